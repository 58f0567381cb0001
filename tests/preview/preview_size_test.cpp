#include "preview/preview_size.h"

#include <gtest/gtest.h>

namespace zintara {
namespace {

TEST(PreviewHeightTest, IsTruncatedIntegerArithmeticAtFourHundredWide) {
    const struct {
        uint64_t width, height;
        float expected;
    } cases[] = {
        {1920, 1080, 225.0f},
        {1080, 1920, 711.0f},
        {1000, 333, 133.0f},
        {3, 2, 266.0f},
        {400, 300, 300.0f},
        {100, 1000, 4000.0f},
        {1, 1, 400.0f},
        {401, 1, 0.0f},
        // Multiplication before division, in 64 bits: no overflow for the largest sides.
        {4294967295, 4294967295, 400.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(preview_height(c.width, c.height), c.expected) << c.width << "x" << c.height;
    }
}

}  // namespace
}  // namespace zintara
