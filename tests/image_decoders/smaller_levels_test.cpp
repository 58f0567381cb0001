/*
 * Checks how a picture is halved and how the chain of ever smaller levels is built from it. The
 * inputs are grey, so one number stands for a pixel and results can be compared as short lists of
 * red values. A table of tiny pictures covers rounding and odd or one-pixel sides; a larger
 * picture then checks the sizes of the chain and the byte count computed from the size alone.
 */
#include "image_decoders/smaller_levels.h"

#include <gtest/gtest.h>

#include <vector>

namespace zintara::image {
namespace {

// A grey picture whose pixel at (x, y) is `values[y * width + x]`, alpha 255.
RgbaImage grey(uint32_t width, uint32_t height, const std::vector<uint8_t>& values) {
    RgbaImage image{width, height, {}};
    for (uint8_t v : values) image.pixels.insert(image.pixels.end(), {v, v, v, 255});
    return image;
}

std::vector<uint8_t> reds(const RgbaImage& image) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < image.pixels.size(); i += 4) out.push_back(image.pixels[i]);
    return out;
}

struct HalfCase {
    const char* what;
    uint32_t width, height;
    std::vector<uint8_t> values;
    uint32_t half_width, half_height;
    std::vector<uint8_t> half;
};

TEST(SmallerLevels, EachPixelAveragesTheTwoByTwoItCovers) {
    // In the first case the left block holds 0, 4, 8 and 12, so 24 / 4 = 6; the right one gives
    // 100 / 4 = 25. In the second, 2 / 4 = 0.5 becomes 1.
    const std::vector<HalfCase> cases = {
        {"even sides", 4, 2, {0, 4, 10, 20, 8, 12, 30, 40}, 2, 1, {6, 25}},
        {"rounded to nearest", 2, 2, {0, 1, 1, 0}, 1, 1, {1}},
        {"odd sides drop the last row and column",
         3,
         3,
         {4, 4, 99, 8, 8, 99, 99, 99, 99},
         1,
         1,
         {6}},
        {"a single column stays one wide", 1, 4, {10, 20, 30, 50}, 1, 2, {15, 40}},
        {"a single row stays one high", 4, 1, {10, 20, 30, 50}, 2, 1, {15, 40}},
    };
    for (const HalfCase& c : cases) {
        const RgbaImage half = half_of(grey(c.width, c.height, c.values));
        EXPECT_EQ(half.width, c.half_width) << c.what;
        EXPECT_EQ(half.height, c.half_height) << c.what;
        EXPECT_EQ(reds(half), c.half) << c.what;
        // Fatal on a mismatch, because the next line reads pixels[3].
        ASSERT_EQ(half.pixels.size(), size_t{half.width} * half.height * 4) << c.what;
        EXPECT_EQ(half.pixels[3], 255) << c.what;
    }
}

TEST(SmallerLevels, GoDownToOnePixelAndTheirBytesAreKnownBeforehand) {
    const RgbaImage image = grey(13, 6, std::vector<uint8_t>(13 * 6, 77));
    const std::vector<RgbaImage> levels = smaller_levels(image);
    // Sides halve rounding down but stop at 1; the 13 by 6 picture itself is not a level.
    const std::vector<ImageSize> expected = {{6, 3}, {3, 1}, {1, 1}};
    ASSERT_EQ(levels.size(), expected.size());
    size_t bytes = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(levels[i].width, expected[i].width) << i;
        EXPECT_EQ(levels[i].height, expected[i].height) << i;
        EXPECT_EQ(reds(levels[i]), std::vector<uint8_t>(levels[i].pixels.size() / 4, 77)) << i;
        bytes += levels[i].pixels.size();
    }
    // Here that is (18 + 3 + 1) pixels of 4 bytes, 88 in all.
    EXPECT_EQ(smaller_levels_bytes(ImageSize{13, 6}), bytes);
    EXPECT_TRUE(smaller_levels(grey(1, 1, {5})).empty());
}

}  // namespace
}  // namespace zintara::image
