/*
 * Decodes GIF and WebP files built in memory and compares the pixels with those they were made
 * from. The GIF tests cover placing the first frame on the logical screen, colour tables, row
 * interlacing and the memory cap. The WebP tests cover exact lossless output, lossy output within
 * a tolerance, shrinking to a requested box and the first frame of an animation. They share a
 * picture of four coloured quadrants, sampled at the middle of each quadrant so that blurred
 * borders do not matter.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "image_decoders/formats.h"
#include "library_encoders.h"

namespace zintara::image {
namespace {

using test::ByteVec;
using test::pixel_at;
using test::Rgba;

// The global colour table of the GIF files here. The tests refer to its entries by index: 1 is the
// green and 3 the dark grey.
const std::vector<test::Rgb> kPalette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {50, 60, 70}};

TEST(GifDecode, FirstFrameOnTheLogicalScreenWithTransparency) {
    // Screen 4x3; the first frame is 2x2 at (1,1) with index 2 transparent; a second frame
    // covers everything in grey and must not show.
    const test::GifFrame first{1, 1, 2, 2, {0, 1, 2, 3}, 2, false, {}};
    // Twelve opaque pixels of index 3. Drawn over the first frame, they would turn the whole
    // screen grey and break most of the expected pixels.
    const test::GifFrame second{0, 0, 4, 3, ByteVec(12, 3), -1, false, {}};
    const ByteVec file = test::encode_gif(4, 3, kPalette, {first, second});
    const auto probed = probe_gif(file);
    ASSERT_TRUE(probed.ok()) << probed.error().message;
    EXPECT_EQ(probed.value().width, 4u);
    EXPECT_EQ(probed.value().height, 3u);
    const auto decoded = decode_gif(file, {});
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    const RgbaImage& image = decoded.value().rgba;
    ASSERT_EQ(image.width, 4u);
    ASSERT_EQ(image.height, 3u);
    const Rgba clear{0, 0, 0, 0};
    // Row by row, four to a row. The frame's pixels land at 5, 6, 9 and 10; number 9 is at (1, 2)
    // and holds the transparent index 2, so it stays clear.
    const std::vector<Rgba> expected = {clear,
                                        clear,
                                        clear,
                                        clear,  //
                                        clear,
                                        {255, 0, 0, 255},
                                        {0, 255, 0, 255},
                                        clear,  //
                                        clear,
                                        clear,
                                        {50, 60, 70, 255},
                                        clear};
    for (uint32_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(pixel_at(image, i % 4, i / 4), expected[i]) << "pixel " << i;
    }
}

TEST(GifDecode, LocalColourTableAndInterlacedRows) {
    // Ten rows are enough to put rows in all four interlace passes, which store them as 0, 8, 4,
    // 2, 6, 1, 3, 5, 7, 9. A decoder that ignored the interlacing would show row 8 in place of row
    // 1.
    test::GifFrame frame{0, 0, 1, 10, {}, -1, true, {}};
    std::vector<test::Rgb> local;
    for (uint8_t y = 0; y < 10; ++y) {
        frame.indices.push_back(y);
        // Gives every row its own red, from 0 to 180, so a misplaced row shows. Ten entries also
        // go past the four colours of the global table, which must not be used here.
        local.push_back({static_cast<uint8_t>(y * 20), 7, 9});
    }
    frame.local_colors = local;
    const ByteVec file = test::encode_gif(1, 10, kPalette, {frame});
    const auto decoded = decode_gif(file, {});
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    for (uint32_t y = 0; y < 10; ++y) {
        EXPECT_EQ(pixel_at(decoded.value().rgba, 0, y),
                  (Rgba{static_cast<uint8_t>(y * 20), 7, 9, 255}))
            << "row " << y;
    }
}

TEST(GifDecode, ScreenSmallerThanTheFrameGrowsToHoldIt) {
    // With a 0 x 0 screen the size has to come from the frame's far edges: 2 + 3 = 5 wide and 1 +
    // 2 = 3 high.
    const test::GifFrame frame{2, 1, 3, 2, ByteVec(6, 1), -1, false, {}};
    const ByteVec file = test::encode_gif(0, 0, kPalette, {frame});
    const auto probed = probe_gif(file);
    ASSERT_TRUE(probed.ok()) << probed.error().message;
    EXPECT_EQ(probed.value().width, 5u);
    EXPECT_EQ(probed.value().height, 3u);
    const auto decoded = decode_gif(file, {});
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    EXPECT_EQ(decoded.value().size.width, 5u);
    // The area the frame does not cover is transparent, and (4, 2) is the frame's last pixel, in
    // palette entry 1.
    EXPECT_EQ(pixel_at(decoded.value().rgba, 0, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(pixel_at(decoded.value().rgba, 4, 2), (Rgba{0, 255, 0, 255}));
}

TEST(GifDecode, HugeScreenFailsOnTheCapBeforeAllocating) {
    const test::GifFrame frame{0, 0, 1, 1, {0}, -1, false, {}};
    // The screen asks for over four billion pixels while the frame is a single one, so the limit
    // has to be applied to the screen size.
    const ByteVec file = test::encode_gif(65535, 65535, kPalette, {frame});
    const auto decoded = decode_gif(file, {});
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().kind, ErrorKind::Limit);
}

// Four distinct regions, so scaling and first-frame errors show.
RgbaImage quadrants(uint32_t width, uint32_t height, uint8_t alpha) {
    const Rgba colours[4] = {
        {220, 20, 30, alpha}, {20, 200, 40, alpha}, {30, 40, 210, alpha}, {230, 230, 230, alpha}};
    RgbaImage image{width, height, {}};
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // y * 2 / height and x * 2 / width each give 0 or 1. In a 6 x 4 picture the pixel (4,
            // 1) gives row 0 and column 1, hence colour 1.
            const Rgba& c = colours[(y * 2 / height) * 2 + x * 2 / width];
            image.pixels.insert(image.pixels.end(), c.begin(), c.end());
        }
    }
    return image;
}

// Compares channel by channel, alpha included. The int conversions also make a failure message
// print numbers instead of characters.
void expect_near(const Rgba& actual, const Rgba& expected, int tolerance) {
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_LE(std::abs(int{actual[k]} - int{expected[k]}), tolerance)
            << "channel " << k << ": " << int{actual[k]} << " vs " << int{expected[k]};
    }
}

// Samples both pictures at one and three quarters of their own width and height, so they may
// differ in size. For a 64 x 32 source and a 16 x 8 result, (48, 24) is compared with (12, 6).
void expect_quadrants(const RgbaImage& image, const RgbaImage& source, int tolerance) {
    for (const auto& [fx, fy] : {std::pair{1, 1}, {3, 1}, {1, 3}, {3, 3}}) {
        const Rgba expected = pixel_at(source, source.width * fx / 4, source.height * fy / 4);
        expect_near(pixel_at(image, image.width * fx / 4, image.height * fy / 4), expected,
                    tolerance);
    }
}

TEST(WebPDecode, LosslessIsExact) {
    RgbaImage source = quadrants(6, 4, 255);
    // Byte 3 is the alpha of the first pixel. The colour under it has to come back unchanged too,
    // so the decoder may not multiply it by the alpha.
    source.pixels[3] = 77;  // one translucent pixel
    const auto decoded = decode_webp(test::encode_webp_lossless(source), {});
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    EXPECT_EQ(decoded.value().rgba.pixels, source.pixels);
}

TEST(WebPDecode, LossyWithAndWithoutAlpha) {
    for (const uint8_t alpha : {uint8_t{255}, uint8_t{128}}) {
        const RgbaImage source = quadrants(32, 32, alpha);
        // The opaque picture is encoded without alpha, and the decoder must then fill in 255
        // itself.
        const ByteVec file = test::encode_webp_lossy(source, alpha != 255);
        const auto probed = probe_webp(file);
        ASSERT_TRUE(probed.ok()) << probed.error().message;
        EXPECT_EQ(probed.value().width, 32u);
        const auto decoded = decode_webp(file, {});
        ASSERT_TRUE(decoded.ok()) << decoded.error().message;
        ASSERT_EQ(decoded.value().rgba.width, 32u);
        expect_quadrants(decoded.value().rgba, source, 12);
        EXPECT_EQ(pixel_at(decoded.value().rgba, 5, 5)[3], alpha);  // alpha is stored losslessly
    }
}

TEST(WebPDecode, ScaledDecodeFitsTheBoxKeepingTheAspect) {
    const RgbaImage source = quadrants(64, 32, 255);
    const ByteVec file = test::encode_webp_lossless(source);
    DecodeRequest request;
    // The tighter side decides: 16 / 64 is smaller than 16 / 32, so the result is 16 x 8. The
    // decoded size field keeps the original 64 x 32 and only the pixels shrink.
    request.target_width = 16;
    request.target_height = 16;
    const auto decoded = decode_webp(file, request);
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    EXPECT_EQ(decoded.value().size.width, 64u);
    EXPECT_EQ(decoded.value().size.height, 32u);
    EXPECT_EQ(decoded.value().rgba.width, 16u);
    EXPECT_EQ(decoded.value().rgba.height, 8u);
    expect_quadrants(decoded.value().rgba, source, 8);
}

TEST(WebPDecode, AnimationGivesTheFirstFrame) {
    RgbaImage first = quadrants(8, 6, 255);
    std::copy_n(Rgba{0, 0, 0, 0}.begin(), 4, first.pixels.begin());  // a transparent corner
    // Opaque and of one colour, so if this frame were returned or drawn over the first, the
    // comparison below would fail.
    const RgbaImage second = test::solid_image(8, 6, {9, 99, 199, 255});
    const ByteVec file = test::encode_webp_animation({first, second});
    const auto probed = probe_webp(file);
    ASSERT_TRUE(probed.ok()) << probed.error().message;
    EXPECT_EQ(probed.value().width, 8u);
    const auto decoded = decode_webp(file, {});
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    ASSERT_EQ(decoded.value().rgba.width, 8u);
    ASSERT_EQ(decoded.value().rgba.height, 6u);
    // Only the alpha of the transparent corner is checked, because its colour cannot be seen; the
    // loop therefore starts at pixel 1.
    EXPECT_EQ(pixel_at(decoded.value().rgba, 0, 0)[3], 0);
    for (uint32_t i = 1; i < 8 * 6; ++i) {
        EXPECT_EQ(pixel_at(decoded.value().rgba, i % 8, i / 8), pixel_at(first, i % 8, i / 8)) << i;
    }
}

}  // namespace
}  // namespace zintara::image
