/*
 * Checks downscale_to_fit first on tiny pictures whose averages can be worked out by hand, then on
 * a table of boxes for the output size, and last against reference_pixel, a slow average in
 * doubles, on a noisy picture. The rules being checked are that a fitting picture is left as it
 * is, the aspect is kept with at least one pixel a side, and colours are averaged in proportion to
 * their alpha.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "image_decoders/resize.h"
#include "library_encoders.h"

namespace zintara::image {
namespace {

using test::pixel_at;
using test::Rgba;

// Pixels are listed row by row. Nothing here checks that the list holds width * height entries, so
// each caller must match them itself.
RgbaImage make_image(uint32_t width, uint32_t height, const std::vector<Rgba>& pixels) {
    RgbaImage image{width, height, {}};
    for (const Rgba& p : pixels) image.pixels.insert(image.pixels.end(), p.begin(), p.end());
    return image;
}

// The boxes cover an exact fit, room on both sides and room on one side only; none may enlarge the
// picture or touch a byte.
TEST(Downscale, LeavesAFittingImageAlone) {
    const RgbaImage image = make_image(3, 2,
                                       {{1, 2, 3, 4},
                                        {5, 6, 7, 8},
                                        {9, 10, 11, 12},
                                        {13, 14, 15, 16},
                                        {17, 18, 19, 20},
                                        {21, 22, 23, 24}});
    for (const auto& [mw, mh] : {std::pair{3u, 2u}, {100u, 100u}, {3u, 1000u}}) {
        const RgbaImage out = downscale_to_fit(image, mw, mh);
        EXPECT_EQ(out.width, 3u);
        EXPECT_EQ(out.height, 2u);
        EXPECT_EQ(out.pixels, image.pixels);
    }
}

TEST(Downscale, AveragesWholeBlocksWithCorrectRounding) {
    // 4x2 to 2x1: each output pixel is the mean of a 2x2 block; 25.25 -> 25, 127.5 -> 128.
    const RgbaImage image = make_image(4, 2,
                                       {{10, 0, 0, 255},
                                        {20, 0, 0, 255},
                                        {0, 0, 100, 255},
                                        {0, 0, 100, 255},
                                        {30, 3, 0, 255},
                                        {41, 0, 0, 255},
                                        {255, 0, 101, 255},
                                        {255, 0, 101, 255}});
    // The width decides: 4 to 2 halves the picture, so the height becomes 1 although the box
    // allows 2.
    const RgbaImage out = downscale_to_fit(image, 2, 2);
    ASSERT_EQ(out.width, 2u);
    ASSERT_EQ(out.height, 1u);
    // Red is (10 + 20 + 30 + 41) / 4 = 25.25 and green 3 / 4 = 0.75, which truncation would turn
    // into 0.
    EXPECT_EQ(pixel_at(out, 0, 0), (Rgba{25, 1, 0, 255}));
    EXPECT_EQ(pixel_at(out, 1, 0), (Rgba{128, 0, 101, 255}));
}

TEST(Downscale, SplitsPixelsAcrossOutputBorders) {
    // 3 to 2: the middle source pixel gives half of itself to each output pixel.
    const RgbaImage image =
        make_image(3, 1, {{0, 0, 0, 255}, {90, 90, 90, 255}, {180, 180, 180, 255}});
    // Each output pixel covers 1.5 source pixels: (0 + 90 / 2) / 1.5 = 30 and (90 / 2 + 180) / 1.5
    // = 150.
    const RgbaImage out = downscale_to_fit(image, 2, 5);
    ASSERT_EQ(out.width, 2u);
    ASSERT_EQ(out.height, 1u);
    EXPECT_EQ(pixel_at(out, 0, 0), (Rgba{30, 30, 30, 255}));
    EXPECT_EQ(pixel_at(out, 1, 0), (Rgba{150, 150, 150, 255}));
}

TEST(Downscale, WeightsColourByAlpha) {
    // A transparent neighbour lends no colour: red stays red, at half coverage.
    const RgbaImage edge =
        downscale_to_fit(make_image(2, 1, {{255, 0, 0, 255}, {0, 255, 0, 0}}), 1, 1);
    // Red is 255 * 255 / (255 + 0) = 255, while alpha is a plain mean, 255 / 2 = 127.5, rounded
    // up.
    EXPECT_EQ(pixel_at(edge, 0, 0), (Rgba{255, 0, 0, 128}));
    const RgbaImage mixed =
        downscale_to_fit(make_image(2, 1, {{200, 0, 0, 200}, {0, 100, 0, 50}}), 1, 1);
    // The alphas sum to 250, so red is 200 * 200 / 250 = 160, green 100 * 50 / 250 = 20 and alpha
    // 250 / 2 = 125.
    EXPECT_EQ(pixel_at(mixed, 0, 0), (Rgba{160, 20, 0, 125}));
    const RgbaImage clear = downscale_to_fit(make_image(2, 1, {{9, 9, 9, 0}, {7, 7, 7, 0}}), 1, 1);
    // With no alpha at all there is nothing to weight by, and the colour comes out as 0 rather
    // than 9 or 7.
    EXPECT_EQ(pixel_at(clear, 0, 0), (Rgba{0, 0, 0, 0}));
}

struct FitCase {
    uint32_t width, height, max_width, max_height, expected_width, expected_height;
};

class DownscaleFit : public testing::TestWithParam<FitCase> {};

TEST_P(DownscaleFit, KeepsAspectAndAtLeastOnePixel) {
    const FitCase& c = GetParam();
    const RgbaImage out = downscale_to_fit(test::solid_image(c.width, c.height, {10, 20, 30, 255}),
                                           c.max_width, c.max_height);
    EXPECT_EQ(out.width, c.expected_width);
    EXPECT_EQ(out.height, c.expected_height);
    ASSERT_EQ(out.pixels.size(), size_t{out.width} * out.height * 4);
    // The last pixel is the one most exposed to an error at the far edges; a flat colour must
    // reach it unchanged.
    EXPECT_EQ(pixel_at(out, out.width - 1, out.height - 1), (Rgba{10, 20, 30, 255}));
}

// The side that needs the stronger shrink sets the scale. For 120x100 in 1000x50 that is the
// height, so the width is 120 * 50 / 100 = 60.
INSTANTIATE_TEST_SUITE_P(Boxes, DownscaleFit,
                         testing::Values(FitCase{600, 400, 80, 80, 80, 53},  // 53.3
                                         FitCase{400, 600, 80, 80, 53, 80},
                                         FitCase{300, 200, 100, 1000, 100, 67},  // 66.7
                                         FitCase{1000, 10, 100, 100, 100, 1},
                                         FitCase{5000, 2, 100, 100, 100, 1},  // 0.04 rounds up to 1
                                         FitCase{2, 5000, 100, 100, 1, 100},
                                         FitCase{50, 50, 0, 0, 1, 1},  // a 0 box counts as 1
                                         FitCase{120, 100, 1000, 50, 60, 50}));

// Exact area average, premultiplied, in doubles: the reference for any size pair.
Rgba reference_pixel(const RgbaImage& src, uint32_t w, uint32_t h, uint32_t ox, uint32_t oy) {
    const double sx = double(src.width) / w, sy = double(src.height) / h;
    double sum[4] = {0, 0, 0, 0}, area = 0;
    for (uint32_t y = 0; y < src.height; ++y) {
        // The overlap of source row y with the span of output row oy, in source rows. At 3 to 2
        // the span of output 0 is 0 to 1.5, so source 1 counts min(2, 1.5) - max(1, 0) = 0.5.
        const double cover_y =
            std::max(0.0, std::min(y + 1.0, (oy + 1) * sy) - std::max(double(y), oy * sy));
        if (cover_y <= 0) continue;
        for (uint32_t x = 0; x < src.width; ++x) {
            const double cover_x =
                std::max(0.0, std::min(x + 1.0, (ox + 1) * sx) - std::max(double(x), ox * sx));
            if (cover_x <= 0) continue;
            const Rgba p = pixel_at(src, x, y);
            const double weight = cover_x * cover_y;
            for (int c = 0; c < 3; ++c) sum[c] += weight * p[c] * p[3];
            sum[3] += weight * p[3];
            area += weight;
        }
    }
    Rgba out{};
    // Dividing by the summed alpha undoes the weighting. A fully transparent area has a sum of 0
    // and must skip the division.
    for (int c = 0; c < 3; ++c) out[c] = sum[3] == 0 ? 0 : uint8_t(std::lround(sum[c] / sum[3]));
    out[3] = uint8_t(std::lround(sum[3] / area));
    return out;
}

TEST(Downscale, MatchesAnExactAreaAverage) {
    RgbaImage src{97, 61, {}};
    uint32_t seed = 7;
    for (size_t i = 0; i < size_t{97} * 61 * 4; ++i) {
        // Unsigned overflow wraps by definition, so the noise is the same on every run. The bytes
        // come from the higher bits because the low bits of such a generator repeat quickly.
        seed = seed * 1103515245u + 12345u;
        src.pixels.push_back(static_cast<uint8_t>(seed >> 16));
    }
    const RgbaImage out = downscale_to_fit(src, 13, 13);
    ASSERT_EQ(out.width, 13u);
    ASSERT_EQ(out.height, 8u);  // 61 * 13 / 97 = 8.2
    for (uint32_t y = 0; y < out.height; ++y) {
        for (uint32_t x = 0; x < out.width; ++x) {
            const Rgba expected = reference_pixel(src, out.width, out.height, x, y);
            const Rgba actual = pixel_at(out, x, y);
            for (size_t c = 0; c < 4; ++c) {
                // One level of difference is allowed, so the code under test need not round
                // exactly as the doubles do.
                EXPECT_LE(std::abs(int{actual[c]} - int{expected[c]}), 1)
                    << x << "," << y << " channel " << c;
            }
        }
    }
}

}  // namespace
}  // namespace zintara::image
