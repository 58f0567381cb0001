/*
 * Encodes small pictures from known samples, decodes them again and checks the pixels that come
 * back. PNG is lossless, so its cases compare exactly, while the JPEG cases allow a few levels of
 * error per channel. The PNG variants and the scaled JPEG decodes are table-driven: one test body
 * runs once per table row. The scaled cases share a four-colour picture, which quadrant_pixels
 * draws and expect_quadrants looks for again at whatever size the decoder returned.
 */
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "image_decoders/box_shrinker.h"
#include "image_decoders/formats.h"
#include "library_encoders.h"

namespace zintara::image {
namespace {

using test::ByteVec;
using test::pixel_at;
using test::Rgba;

struct PngCase {
    const char* name;
    // Initialised in the order width, height, PNG colour type, bit depth, samples, palette,
    // palette alpha, interlaced. Samples are packed bytes, so four 2-bit pixels take a single byte
    // and a 16-bit sample takes two.
    test::PngSpec layout;
    std::vector<Rgba> expected;  // row-major
};

class PngDecode : public testing::TestWithParam<PngCase> {};

TEST_P(PngDecode, GivesKnownPixels) {
    const PngCase& c = GetParam();
    const ByteVec file = test::encode_png(c.layout);
    const auto probed = probe_png(file);
    ASSERT_TRUE(probed.ok()) << probed.error().message;
    EXPECT_EQ(probed.value().width, c.layout.width);
    EXPECT_EQ(probed.value().height, c.layout.height);
    const auto decoded = decode_png(file, {});
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    const RgbaImage& image = decoded.value().rgba;
    ASSERT_EQ(image.width, c.layout.width);
    ASSERT_EQ(image.height, c.layout.height);
    // The size checks are fatal because the loop below divides by the width and indexes the
    // pixels; going on with a wrong size could read outside the buffer.
    ASSERT_EQ(image.pixels.size(), size_t{image.width} * image.height * 4);
    // Runs over the expected list, so a pixel left out of a table row is not compared. In the 1x2
    // rgb16 picture, i = 1 gives x = 1 % 1 = 0 and y = 1 / 1 = 1.
    for (uint32_t i = 0; i < c.expected.size(); ++i) {
        EXPECT_EQ(pixel_at(image, i % image.width, i / image.width), c.expected[i])
            << "pixel " << i;
    }
}

ByteVec interlaced_samples() {
    ByteVec s;
    // The 81 samples run from 0 to 80 * 3 = 240, so none wraps and no value occurs twice: a pixel
    // that an interlace pass puts in the wrong place shows up.
    for (int i = 0; i < 9 * 9; ++i) s.push_back(static_cast<uint8_t>(i * 3));
    return s;
}

std::vector<Rgba> interlaced_expected() {
    std::vector<Rgba> e;
    for (int i = 0; i < 9 * 9; ++i) {
        // Has to stay the same formula as in interlaced_samples, since the grey value is expected
        // back unchanged in all three colour channels.
        const auto v = static_cast<uint8_t>(i * 3);
        e.push_back({v, v, v, 255});
    }
    return e;
}

// Samples of fewer than 8 bits are stretched to the full range: the gray2 byte 0b00011011 holds 0,
// 1, 2, 3 from the high bits down, and each step is worth 255 / 3 = 85.
INSTANTIATE_TEST_SUITE_P(
    Variants, PngDecode,
    testing::Values(
        PngCase{"rgb8",
                {2, 1, 2, 8, {255, 0, 0, 1, 2, 3}, {}, {}, false},
                {{255, 0, 0, 255}, {1, 2, 3, 255}}},
        PngCase{"rgba8",
                {2, 1, 6, 8, {10, 20, 30, 0, 40, 50, 60, 128}, {}, {}, false},
                {{10, 20, 30, 0}, {40, 50, 60, 128}}},
        PngCase{"gray8",
                {3, 1, 0, 8, {0, 128, 255}, {}, {}, false},
                {{0, 0, 0, 255}, {128, 128, 128, 255}, {255, 255, 255, 255}}},
        PngCase{"gray_alpha8", {1, 1, 4, 8, {77, 33}, {}, {}, false}, {{77, 77, 77, 33}}},
        PngCase{"gray2",
                {4, 1, 0, 2, {0b00011011}, {}, {}, false},
                {{0, 0, 0, 255}, {85, 85, 85, 255}, {170, 170, 170, 255}, {255, 255, 255, 255}}},
        // 16-bit samples of v * 257 are exactly v in 8 bits.
        PngCase{
            "rgb16",
            {1, 2, 2, 16, {0x12, 0x12, 0xAB, 0xAB, 0xFF, 0xFF, 0, 0, 1, 1, 2, 2}, {}, {}, false},
            {{0x12, 0xAB, 0xFF, 255}, {0, 1, 2, 255}}},
        PngCase{"rgba16",
                {1, 1, 6, 16, {0x40, 0x40, 0x80, 0x80, 0xC0, 0xC0, 0x7F, 0x7F}, {}, {}, false},
                {{0x40, 0x80, 0xC0, 0x7F}}},
        PngCase{"gray16",
                {2, 1, 0, 16, {0x99, 0x99, 0x01, 0x01}, {}, {}, false},
                {{0x99, 0x99, 0x99, 255}, {1, 1, 1, 255}}},
        // Other samples keep their high byte, whatever the low one.
        PngCase{"rgb16_high_byte",
                {1, 1, 2, 16, {0x12, 0xFF, 0xAB, 0x80, 0x01, 0x7F}, {}, {}, false},
                {{0x12, 0xAB, 0x01, 255}}},
        PngCase{"rgba16_high_byte",
                {1, 1, 6, 16, {0x12, 0xFF, 0xAB, 0x80, 0x01, 0x7F, 0xFE, 0xFF}, {}, {}, false},
                {{0x12, 0xAB, 0x01, 0xFE}}},
        PngCase{"gray_alpha16_high_byte",
                {1, 1, 4, 16, {0x12, 0xFF, 0xFE, 0xFF}, {}, {}, false},
                {{0x12, 0x12, 0x12, 0xFE}}},
        PngCase{"palette",
                {3, 1, 3, 8, {2, 0, 1}, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {}, false},
                {{0, 0, 255, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}}},
        // tRNS shorter than the palette: later entries stay opaque.
        PngCase{"palette_trns",
                {4,
                 1,
                 3,
                 8,
                 {0, 1, 2, 3},
                 {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}},
                 {0, 128},
                 false},
                {{255, 0, 0, 0}, {0, 255, 0, 128}, {0, 0, 255, 255}, {9, 9, 9, 255}}},
        PngCase{
            "interlaced", {9, 9, 0, 8, interlaced_samples(), {}, {}, true}, interlaced_expected()}),
    [](const testing::TestParamInfo<PngCase>& case_info) {
        // GoogleTest accepts only letters, digits and underscores here and needs each name to be
        // unique within the suite.
        return std::string(case_info.param.name);
    });

// A 16x16 picture of four flat 8x8 quadrants, so every JPEG block is flat.
constexpr Rgba kQuadrants[4] = {
    {200, 30, 40, 255}, {20, 180, 60, 255}, {30, 60, 220, 255}, {240, 240, 240, 255}};

ByteVec quadrant_pixels(int width, int height, int channels) {
    ByteVec pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Doubling before dividing gives 0 for the first half and 1 for the second. With
            // 16x16, x = 8 and y = 7 give (14 / 16) * 2 + 16 / 16 = 1, the top right colour. With
            // three channels the alpha is left out.
            const Rgba& c = kQuadrants[(y * 2 / height) * 2 + x * 2 / width];
            for (int k = 0; k < channels; ++k) pixels.push_back(c[static_cast<size_t>(k)]);
        }
    }
    return pixels;
}

void expect_near(const Rgba& actual, const Rgba& expected, int tolerance) {
    // Alpha is held to the same tolerance as the colours. The int conversions also make the
    // failure message print numbers; a uint8_t would be streamed as a character.
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_LE(std::abs(int{actual[k]} - int{expected[k]}), tolerance)
            << "channel " << k << ": " << int{actual[k]} << " vs " << int{expected[k]};
    }
}

// Samples near the middle of each quadrant, away from the borders where averaging mixes colours.
// It works down to tiny outputs: at 3x2 it reads columns 0 and 2 and rows 0 and 1, and skips the
// mixed middle column. Below 2x2 the four positions would coincide.
void expect_quadrants(const RgbaImage& image) {
    const uint32_t w = image.width, h = image.height;
    expect_near(pixel_at(image, w / 4, h / 4), kQuadrants[0], 4);
    expect_near(pixel_at(image, 3 * w / 4, h / 4), kQuadrants[1], 4);
    expect_near(pixel_at(image, w / 4, 3 * h / 4), kQuadrants[2], 4);
    expect_near(pixel_at(image, 3 * w / 4, 3 * h / 4), kQuadrants[3], 4);
}

TEST(JpegDecode, BaselineAndProgressiveGiveTheColours) {
    for (const bool progressive : {false, true}) {
        // 4:4:4 keeps chroma at full resolution. With 4:2:0 a single chroma block would span all
        // four quadrants of the 16x16 picture and no longer be flat.
        const ByteVec file = test::encode_jpeg(quadrant_pixels(16, 16, 3), 16, 16, TJPF_RGB,
                                               TJSAMP_444, progressive);
        const auto decoded = decode_jpeg(file, {});
        ASSERT_TRUE(decoded.ok()) << decoded.error().message;
        EXPECT_EQ(decoded.value().size.width, 16u);
        EXPECT_EQ(decoded.value().rgba.width, 16u);
        EXPECT_EQ(decoded.value().rgba.height, 16u);
        expect_quadrants(decoded.value().rgba);
    }
}

TEST(JpegDecode, GrayBecomesOpaqueGrey) {
    ByteVec gray(16 * 16);
    // Columns 0 to 7 are 40 and the rest 210, so each 8x8 block is flat and loses next to nothing.
    // The checks below read one pixel from either side, x = 3 and x = 12.
    for (size_t i = 0; i < gray.size(); ++i) gray[i] = (i % 16) < 8 ? 40 : 210;
    const ByteVec file = test::encode_jpeg(gray, 16, 16, TJPF_GRAY, TJSAMP_GRAY, false);
    const auto decoded = decode_jpeg(file, {});
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    expect_near(pixel_at(decoded.value().rgba, 3, 5), {40, 40, 40, 255}, 2);
    expect_near(pixel_at(decoded.value().rgba, 12, 5), {210, 210, 210, 255}, 2);
}

TEST(JpegDecode, CmykIsConverted) {
    // TurboJPEG keeps CMYK inverted, Adobe style: 255 is no ink, so this is magenta.
    ByteVec cmyk;
    for (int i = 0; i < 16 * 16; ++i) cmyk.insert(cmyk.end(), {255, 0, 255, 255});
    const ByteVec file = test::encode_jpeg(cmyk, 16, 16, TJPF_CMYK, TJSAMP_444, false);
    const auto decoded = decode_jpeg(file, {});
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    expect_near(pixel_at(decoded.value().rgba, 8, 8), {255, 0, 255, 255}, 4);
}

struct ScaleCase {
    // A target of 0 leaves that side unbounded; both 0 ask for the full size.
    uint32_t target_width, target_height;
    uint32_t expected_width, expected_height;
};

class JpegScaledDecode : public testing::TestWithParam<ScaleCase> {};

// The output fits the box with the aspect kept: decoded at the smallest DCT scale that covers
// that size, then averaged down to it.
TEST_P(JpegScaledDecode, FitsTheBoxKeepingTheAspect) {
    const ScaleCase& c = GetParam();
    // The quadrants are 32x24 here, whole multiples of 8, so their borders fall on block borders
    // and the blocks stay flat at reduced DCT scales too.
    const ByteVec file =
        test::encode_jpeg(quadrant_pixels(64, 48, 3), 64, 48, TJPF_RGB, TJSAMP_444, false);
    DecodeRequest request;
    request.target_width = c.target_width;
    request.target_height = c.target_height;
    const auto decoded = decode_jpeg(file, request);
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    // The reported size stays that of the stored picture, however small the pixels returned with
    // it.
    EXPECT_EQ(decoded.value().size.width, 64u);
    EXPECT_EQ(decoded.value().size.height, 48u);
    const RgbaImage& image = decoded.value().rgba;
    EXPECT_EQ(image.width, c.expected_width);
    EXPECT_EQ(image.height, c.expected_height);
    ASSERT_EQ(image.pixels.size(), size_t{image.width} * image.height * 4);
    expect_quadrants(image);
}

// For the 10x10 box the width decides: 48 * 10 / 64 = 7.5 rounds to 8. A scale of 1/8 would give
// 8x6, too small, so 1/4 gives 16x12 to average down. For 9x2 the height decides: 64 * 2 / 48 =
// 2.67 rounds to 3.
INSTANTIATE_TEST_SUITE_P(Targets, JpegScaledDecode,
                         testing::Values(ScaleCase{0, 0, 64, 48},      // full size
                                         ScaleCase{8, 6, 8, 6},        // 1/8 exactly
                                         ScaleCase{10, 10, 10, 8},     // 1/4, then averaged
                                         ScaleCase{9, 2, 3, 2},        // height decides
                                         ScaleCase{2, 40, 2, 2},       // width decides
                                         ScaleCase{40, 0, 40, 30},     // height unbounded
                                         ScaleCase{64, 48, 64, 48},    // no smaller scale fits
                                         ScaleCase{500, 500, 64, 48})  // box beyond the picture
);

}  // namespace
}  // namespace zintara::image
