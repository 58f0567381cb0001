/*
 * Encodes known samples as TIFF and OpenEXR bytes with the help of a temporary folder, runs the
 * probe and decode functions on those bytes, and compares the resulting 8-bit RGBA pixels. The
 * TIFF variants are entries of one table driven through a single parameterised test, while the EXR
 * behaviours each have a test of their own. A result is checked for success before its value is
 * read, so a failed decode ends the test with the decoder's message.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image_decoders/formats.h"
#include "image_decoders/pixel_convert.h"
#include "library_encoders.h"
#include "support/temp_folder.h"

namespace zintara::image {
namespace {

using test::ByteVec;
using test::pixel_at;
using test::Rgba;

// Each value takes two bytes, so the single 0x4242 of gray16 gives two bytes and the six values of
// rgb16 give twelve.
ByteVec samples16(std::initializer_list<uint16_t> values) {
    ByteVec bytes(values.size() * 2);
    std::memcpy(bytes.data(), std::data(values), bytes.size());  // host order, as libtiff wants
    return bytes;
}

// The layout comes last. With a vector member built after it, GCC 12 at -O3 warns, wrongly, that
// cleaning up a half-built case (that vector's allocation throwing) reads the layout's samples
// uninitialised; -O2 and builds without exceptions do not.
struct TiffCase {
    const char* name;
    // Row by row from the top left, alpha last. The test walks only as far as this list goes, so a
    // case needs width times height entries to cover its whole picture.
    std::vector<Rgba> expected;
    // Largest difference allowed per channel, in 8-bit steps; 0 demands an exact match.
    int tolerance;  // premultiplying on the way in loses a little
    test::TiffSpec layout;
};

class TiffDecode : public ::testing::TestWithParam<TiffCase> {};

TEST_P(TiffDecode, GivesKnownPixels) {
    const TiffCase& c = GetParam();
    zintara::testing::TempFolder dir;
    const ByteVec file = test::encode_tiff(c.layout, dir.path());
    const auto probed = probe_tiff(file);
    ASSERT_TRUE(probed.ok()) << probed.error().message;
    EXPECT_EQ(probed.value().width, c.layout.width);
    EXPECT_EQ(probed.value().height, c.layout.height);
    const auto decoded = decode_tiff(file, {});
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    const RgbaImage& image = decoded.value().rgba;
    // A wrong size has to stop the test here, because the loop below divides by image.width and
    // reads pixels at the outcome.
    ASSERT_EQ(image.width, c.layout.width);
    ASSERT_EQ(image.height, c.layout.height);
    for (uint32_t i = 0; i < c.expected.size(); ++i) {
        // In the 1 x 3 rgb8 case, i = 2 gives x = 2 % 1 = 0 and y = 2 / 1 = 2, the bottom row.
        const Rgba actual = pixel_at(image, i % image.width, i / image.width);
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_LE(std::abs(int{actual[k]} - int{c.expected[i][k]}), c.tolerance)
                << "pixel " << i << " channel " << k;
        }
    }
}

// Each layout starts with width, height, channels and bits per channel. In rgba8_premultiplied the
// stored 100, 50, 25 are divided by alpha 128: 100 * 255 / 128 = 199.2, then 99.6 and 49.8, hence
// 199, 100, 50. The second rgba8_straight pixel has alpha 0 yet must keep its 9s, which a trip
// through premultiplied values would wipe out. The 16-bit samples repeat one byte, so 0xABAB gives
// 0xAB whether the low byte is dropped or the value is divided by 257.
INSTANTIATE_TEST_SUITE_P(
    Variants, TiffDecode,
    ::testing::Values(
        // Three rows with two rows per strip: top-down order across strips.
        TiffCase{"rgb8",
                 {{1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255}},
                 0,
                 {1, 3, 3, 8, PHOTOMETRIC_RGB, 0, COMPRESSION_NONE, {1, 2, 3, 4, 5, 6, 7, 8, 9}}},
        TiffCase{"rgb8_lzw",
                 {{9, 8, 7, 255}, {6, 5, 4, 255}},
                 0,
                 {2, 1, 3, 8, PHOTOMETRIC_RGB, 0, COMPRESSION_LZW, {9, 8, 7, 6, 5, 4}}},
        TiffCase{"rgba8_straight",
                 {{200, 100, 50, 128}, {9, 9, 9, 0}},  // straight alpha comes back exact
                 0,
                 {2,
                  1,
                  4,
                  8,
                  PHOTOMETRIC_RGB,
                  EXTRASAMPLE_UNASSALPHA,
                  COMPRESSION_NONE,
                  {200, 100, 50, 128, 9, 9, 9, 0}}},
        TiffCase{"rgba8_premultiplied",
                 {{199, 100, 50, 128}},
                 1,
                 {1,
                  1,
                  4,
                  8,
                  PHOTOMETRIC_RGB,
                  EXTRASAMPLE_ASSOCALPHA,
                  COMPRESSION_NONE,
                  {100, 50, 25, 128}}},
        TiffCase{"rgb16",
                 {{0x12, 0xAB, 0xFF, 255}, {0, 1, 0x80, 255}},
                 0,
                 {2, 1, 3, 16, PHOTOMETRIC_RGB, 0, COMPRESSION_NONE,
                  samples16({0x1212, 0xABAB, 0xFFFF, 0, 0x0101, 0x8080})}},
        TiffCase{"gray8",
                 {{0, 0, 0, 255}, {100, 100, 100, 255}, {255, 255, 255, 255}},
                 0,
                 {3, 1, 1, 8, PHOTOMETRIC_MINISBLACK, 0, COMPRESSION_NONE, {0, 100, 255}}},
        TiffCase{"gray16",
                 {{0x42, 0x42, 0x42, 255}},
                 0,
                 {1, 1, 1, 16, PHOTOMETRIC_MINISBLACK, 0, COMPRESSION_NONE, samples16({0x4242})}},
        TiffCase{"gray_alpha8",
                 {{90, 90, 90, 60}},
                 1,
                 {1,
                  1,
                  2,
                  8,
                  PHOTOMETRIC_MINISBLACK,
                  EXTRASAMPLE_UNASSALPHA,
                  COMPRESSION_NONE,
                  {90, 60}}}),
    [](const ::testing::TestParamInfo<TiffCase>& case_info) {
        // GoogleTest adds this to the test's name, so case names must be unique and hold just
        // letters, digits and underscores.
        return std::string(case_info.param.name);
    });

TEST(ExrDecode, ConvertsLinearHalfToSrgbWithAlpha) {
    // 3 x 40 so the rows come in more than one read; the data window is offset.
    const int width = 3, height = 40;
    std::vector<test::ExrPixel> pixels;
    for (int y = 0; y < height; ++y) {
        pixels.push_back({0.0f, 0.5f, 1.0f, 1.0f});
        pixels.push_back({0.25f, 2.0f, -1.0f, 0.5f});
        // Red changes with the row, so rows put in the wrong place show up. Alpha 0 must not wipe
        // the color.
        pixels.push_back({static_cast<float>(y) / 64.0f, 0.0f, 0.0f, 0.0f});
    }
    zintara::testing::TempFolder dir;
    // The window's corner at (10, -5) must land on pixel (0, 0) of the decoded picture.
    const ByteVec file = test::encode_exr(10, -5, width, height, pixels, true, dir.path());
    const auto probed = probe_exr(file);
    ASSERT_TRUE(probed.ok()) << probed.error().message;
    EXPECT_EQ(probed.value().width, 3u);
    EXPECT_EQ(probed.value().height, 40u);
    const auto decoded = decode_exr(file, {});
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    const RgbaImage& image = decoded.value().rgba;
    ASSERT_EQ(image.width, 3u);
    ASSERT_EQ(image.height, 40u);
    // Visits rows 0, 13, 26 and 39, which takes in both the first and the last.
    for (uint32_t y = 0; y < 40; y += 13) {
        EXPECT_EQ(pixel_at(image, 0, y), (Rgba{0, linear_to_srgb8(0.5f), 255, 255}));
        // Out-of-range light is clamped, 2.0 to 255 and -1.0 to 0. Alpha skips the sRGB curve: 0.5
        // becomes 128, not 188.
        EXPECT_EQ(pixel_at(image, 1, y), (Rgba{linear_to_srgb8(0.25f), 255, 0, 128}));
        // y / 64 is exact in half precision.
        EXPECT_EQ(pixel_at(image, 2, y)[0], linear_to_srgb8(static_cast<float>(y) / 64.0f)) << y;
        EXPECT_EQ(pixel_at(image, 2, y)[3], 0);
    }
    // The checks above use linear_to_srgb8 for their expected values too, so this ties it to a
    // known number: 0.5 maps to about 0.7354, times 255 is 187.5, rounded to 188.
    EXPECT_EQ(linear_to_srgb8(0.5f), 188);
}

// The pixels handed to the encoder have alpha 0, but the file is written without that channel, so
// the decoder has to fill in 255 itself.
TEST(ExrDecode, RgbWithoutAlphaIsOpaque) {
    zintara::testing::TempFolder dir;
    const ByteVec file =
        test::encode_exr(0, 0, 2, 1, {{1, 0, 0, 0}, {0, 0, 0.5f, 0}}, false, dir.path());
    const auto decoded = decode_exr(file, {});
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    EXPECT_EQ(pixel_at(decoded.value().rgba, 0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixel_at(decoded.value().rgba, 1, 0), (Rgba{0, 0, 188, 255}));
}

TEST(ExrDecode, CapCountsFloatPixels) {
    // 4 x 4 RGBA is 256 bytes as 32-bit floats: a cap of 255 refuses it, 256 lets it through.
    zintara::testing::TempFolder dir;
    const ByteVec file = test::encode_exr(0, 0, 4, 4, std::vector<test::ExrPixel>(16, {1, 1, 1, 1}),
                                          true, dir.path());
    DecodeRequest request;
    // The 8-bit result needs only 4 * 4 * 4 = 64 bytes, so a refusal at 255 shows that the float
    // pixels are what is counted.
    request.memory_cap = 255;
    const auto refused = decode_exr(file, request);
    ASSERT_FALSE(refused.ok());
    // Checking the kind tells a refusal by the cap from a file that failed to parse.
    EXPECT_EQ(refused.error().kind, ErrorKind::Limit);
    request.memory_cap = 256;
    EXPECT_TRUE(decode_exr(file, request).ok());
}

}  // namespace
}  // namespace zintara::image
