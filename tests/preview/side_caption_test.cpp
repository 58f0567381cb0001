// The line under each picture of the tooltip.

#include "preview/side_caption.h"

#include <gtest/gtest.h>

namespace zintara {
namespace {

TEST(SideCaptionTest, PixelsAndBytesAsFarAsKnown) {
    struct Case {
        image::ImageSize size;
        std::optional<int64_t> bytes;
        const char* caption;
    };
    const Case cases[] = {
        {{6000, 4000}, 3412113, "6000 \u00d7 4000 pixels, 3,412,113 bytes"},
        {{1, 1}, 1, "1 \u00d7 1 pixels, 1 byte"},
        {{16, 16}, 0, "16 \u00d7 16 pixels, 0 bytes"},
        {{0, 0}, 999, "999 bytes"},                           // not a picture this program shows
        {{640, 0}, 1000, "1,000 bytes"},                      // a size half known is not shown
        {{640, 480}, std::nullopt, "640 \u00d7 480 pixels"},  // the file not looked at yet
        {{0, 0}, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(side_caption(c.size, c.bytes), c.caption) << c.size.width << "x" << c.size.height;
    }
}

}  // namespace
}  // namespace zintara
