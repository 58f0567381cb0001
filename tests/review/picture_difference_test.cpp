// The area that holds every differing pixel, its line in the view and the map drawn from it,
// on small planted pictures.

#include "review/picture_difference.h"

#include <gtest/gtest.h>

#include <string>

namespace zintara {
namespace {

using image::ImageSize;
using image::RgbaImage;

// Plants known differences in pictures of one grey and checks the count, the area and the map that
// picture_difference reports, and the sentence difference_text makes of them. B starts as a copy
// of A with chosen bytes changed, except in the size test, which compares pictures of unequal
// sides. Pixels lie row by row, four bytes each with alpha last, so pixel (x, y) starts at byte (y
// * width + x) * 4.
RgbaImage filled(uint32_t width, uint32_t height, uint8_t value = 100) {
    RgbaImage picture{width, height, {}};
    picture.pixels.assign(size_t{width} * height * 4, value);
    for (size_t i = 3; i < picture.pixels.size(); i += 4) picture.pixels[i] = 255;
    return picture;
}

// Changes red alone and leaves the other channels. Nothing checks the range, so x and y must lie
// within the picture.
void set(RgbaImage& picture, uint32_t x, uint32_t y, uint8_t red) {
    picture.pixels[(size_t{y} * picture.width + x) * 4] = red;
}

TEST(PictureDifferenceTest, TheAreaHoldsEveryDifferingPixelAndNoMore) {
    struct Case {
        const char* name;
        uint32_t width;
        uint32_t height;
        std::vector<std::pair<uint32_t, uint32_t>> changed;
        uint32_t left, top, right, bottom;
        std::string text;
    };
    // Right and bottom are one past the last differing pixel: columns 1 and 198 give 1 to 199, so
    // 198 wide. The percentage is the area's share, not that of the differing pixels: 198 * 96 =
    // 19,008 of 20,000 is 95.04 %, though two pixels changed.
    const Case cases[] = {
        {"one pixel",
         100,
         100,
         {{37, 52}},
         37,
         52,
         38,
         53,
         "pixels differ in a 1 \u00d7 1 area (0.01 % of the picture)"},
        {"a block at the top left corner",
         100,
         50,
         {{0, 0}, {9, 0}, {0, 4}, {9, 4}, {5, 2}},
         0,
         0,
         10,
         5,
         "pixels differ in a 10 \u00d7 5 area (1.00 % of the picture)"},
        {"a block at the bottom right corner",
         100,
         50,
         {{99, 49}, {90, 45}},
         90,
         45,
         100,
         50,
         "pixels differ in a 10 \u00d7 5 area (1.00 % of the picture)"},
        {"two far apart",
         200,
         100,
         {{1, 98}, {198, 3}},
         1,
         3,
         199,
         99,
         "pixels differ in a 198 \u00d7 96 area (95.04 % of the picture)"},
        {"one in a large picture",
         6000,
         4000,
         {{5999, 0}},
         5999,
         0,
         6000,
         1,
         "pixels differ in a 1 \u00d7 1 area (< 0.01 % of the picture)"},
        {"none", 30, 20, {}, 0, 0, 0, 0, "the pixels are the same"},
    };
    for (const Case& c : cases) {
        const RgbaImage a = filled(c.width, c.height);
        RgbaImage b = a;
        // A is 100 everywhere, so 220 always differs. A pixel listed twice would still differ once
        // and break the count below.
        for (const auto& [x, y] : c.changed) set(b, x, y, 220);
        const PictureDifference found = picture_difference(a, b, false);
        ASSERT_TRUE(found.same_size) << c.name;
        EXPECT_EQ(found.differing, c.changed.size()) << c.name;
        EXPECT_EQ(found.left, c.left) << c.name;
        EXPECT_EQ(found.top, c.top) << c.name;
        EXPECT_EQ(found.right, c.right) << c.name;
        EXPECT_EQ(found.bottom, c.bottom) << c.name;
        EXPECT_EQ(difference_text(found, {c.width, c.height}, {c.width, c.height}), c.text)
            << c.name;
    }
}

TEST(PictureDifferenceTest, OnlyTheAlphaOfAPixelDifferingCounts) {
    const RgbaImage a = filled(8, 8);
    RgbaImage b = a;
    // Byte (3 * 8 + 5) * 4 + 3 = 119 is the alpha of the pixel at x 5, y 3; its colours stay
    // equal.
    b.pixels[(3 * 8 + 5) * 4 + 3] = 0;  // transparent now
    const PictureDifference found = picture_difference(a, b);
    EXPECT_EQ(found.differing, 1u);
    EXPECT_EQ(found.left, 5u);
    EXPECT_EQ(found.top, 3u);
}

TEST(PictureDifferenceTest, TheMapBrightensWhatDiffersOverADimmedA) {
    RgbaImage a = filled(4, 2, 200);
    RgbaImage b = a;
    set(b, 2, 1, 10);  // darker in B: still shown bright
    const PictureDifference found = picture_difference(a, b);
    // Asserted before any lookup, because the lambda below indexes the map without a bounds check.
    ASSERT_EQ(found.map.width, 4u);
    ASSERT_EQ(found.map.height, 2u);
    const auto at = [&](uint32_t x, uint32_t y, int channel) {
        return found.map.pixels[(size_t{y} * 4 + x) * 4 + static_cast<size_t>(channel)];
    };
    for (uint32_t y = 0; y < 2; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            const bool differs = x == 2 && y == 1;
            // Every differing pixel is brighter than any dimmed one, whatever the colours.
            if (differs) {
                // B's red is 10 here, so a map that merely copied B would fail.
                EXPECT_GE(at(x, y, 0), 128);
                EXPECT_GE(at(x, y, 1), 128);
            } else {
                EXPECT_EQ(at(x, y, 0), 50);  // A's 200, dimmed
            }
            EXPECT_EQ(at(x, y, 3), 255);
        }
    }
}

TEST(PictureDifferenceTest, PicturesOfDifferentSizesAreSaidSoWithNoMap) {
    struct Case {
        ImageSize a;
        ImageSize b;
        std::string text;
    };
    // Smaller and larger are said when both sides are so; 400 x 600 is narrower but taller than
    // 600 x 400, hence another shape.
    const Case cases[] = {
        {{6000, 4000},
         {1600, 1067},
         "B is 1600 \u00d7 1067, a smaller picture than A's 6000 \u00d7 4000"},
        {{640, 480}, {1280, 960}, "B is 1280 \u00d7 960, a larger picture than A's 640 \u00d7 480"},
        {{600, 400},
         {400, 600},
         "B is 400 \u00d7 600, a picture of another shape than A's 600 \u00d7 400"},
    };
    for (const Case& c : cases) {
        // The compared pictures have a hundredth of the stated sides: 60 x 40 against 16 x 10 in
        // the first case, as 1067 / 100 is cut to 10. They still differ in size.
        const PictureDifference found = picture_difference(
            filled(c.a.width / 100, c.a.height / 100), filled(c.b.width / 100, c.b.height / 100));
        EXPECT_FALSE(found.same_size);
        EXPECT_TRUE(found.map.pixels.empty());
        // The sides named in the sentence come from the full sizes passed here, not from the small
        // pictures.
        EXPECT_EQ(difference_text(found, c.a, c.b), c.text);
    }
}

}  // namespace
}  // namespace zintara
