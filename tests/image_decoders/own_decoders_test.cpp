// Every variant decodes to its known pixels; every shorter copy of it fails cleanly; the memory
// cap counts each variant's own pixel type.

#include <gtest/gtest.h>

#include "image_decoders/box_shrinker.h"
#include "own_cases.h"

namespace zintara::image::testing {
namespace {

// Collects the hand-made pictures of seven builder functions into one list and runs the same five
// tests on each of them. The tests cover the exact pixels, the size found by probing, decoding
// into a small box, truncated input and the memory cap. They rely only on the fields of the case,
// so a picture added to a builder is covered by all five without further code.
std::vector<Case> all_cases() {
    std::vector<Case> all;
    for (auto part :
         {pnm_cases, farbfeld_cases, tga_cases, hdr_cases, bmp_cases, ico_cases, dds_cases}) {
        // The vector returned by the builder lives until the loop ends, so its cases can be moved
        // out instead of copied.
        for (Case& c : part()) all.push_back(std::move(c));
    }
    return all;
}

// Lays the pixels out as consecutive R, G, B, A bytes, the layout of the decoded buffer, so that
// both can be compared as plain vectors.
std::vector<uint8_t> flatten(const std::vector<Pixel>& pixels) {
    std::vector<uint8_t> out;
    for (const Pixel& p : pixels) out.insert(out.end(), p.begin(), p.end());
    return out;
}

class OwnDecoderCase : public ::testing::TestWithParam<Case> {};

TEST_P(OwnDecoderCase, DecodesKnownPixels) {
    const Case& c = GetParam();
    // This checks the table and not the decoder: a wrong width or a forgotten pixel stops here
    // with its own message. The width is widened first so that the product is computed in size_t.
    ASSERT_EQ(c.pixels.size(), size_t{c.width} * c.height) << "fixture table is inconsistent";
    auto decoded = c.decoder.decode(c.file, DecodeRequest{});
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    const Decoded& d = decoded.value();
    EXPECT_EQ(d.size.width, c.width);
    EXPECT_EQ(d.size.height, c.height);
    EXPECT_EQ(d.rgba.width, c.width);
    EXPECT_EQ(d.rgba.height, c.height);
    EXPECT_EQ(d.rgba.pixels, flatten(c.pixels));
}

TEST_P(OwnDecoderCase, ProbeReportsOwnSize) {
    const Case& c = GetParam();
    auto size = c.decoder.probe(c.file);
    ASSERT_TRUE(size.ok()) << size.error().message;
    EXPECT_EQ(size.value().width, c.width);
    EXPECT_EQ(size.value().height, c.height);
}

// Decoders that shrink while they decode return the picture fitted to the box; the others
// return it whole (the caller shrinks it). Either way the size reported is the picture's own.
TEST_P(OwnDecoderCase, BoxGivesTheShrunkOrTheWholePicture) {
    const Case& c = GetParam();
    // The box is smaller than some of the pictures, such as the 8 x 1 HDR one, and leaves those
    // within 2 x 2 at their full size.
    const DecodeRequest request{2, 2};
    auto decoded = c.decoder.decode(c.file, request);
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    EXPECT_EQ(decoded.value().size.width, c.width);
    EXPECT_EQ(decoded.value().size.height, c.height);
    auto whole = c.decoder.decode(c.file, DecodeRequest{});
    ASSERT_TRUE(whole.ok()) << whole.error().message;
    const RgbaImage& got = decoded.value().rgba;
    // The dimensions alone tell whether the decoder shrank; an unshrunk picture has to match the
    // plain decode byte for byte.
    if (got.width == c.width && got.height == c.height) {
        EXPECT_EQ(got.pixels, whole.value().rgba.pixels);
        return;
    }
    const ImageSize fit =
        fit_in_box({c.width, c.height}, request.target_width, request.target_height);
    // The pixels are moved out of the full decode here, so it must not be read after this line.
    const RgbaImage expected = shrink_to(std::move(whole.value().rgba), fit);
    ASSERT_EQ(got.width, expected.width);
    ASSERT_EQ(got.height, expected.height);
    for (size_t i = 0; i < got.pixels.size(); ++i) {
        // Shrinking during decoding may round differently from shrinking the finished picture,
        // hence the tolerance of 1.
        EXPECT_NEAR(got.pixels[i], expected.pixels[i], 1) << "byte " << i;
    }
}

// Fixtures carry no slack, so every proper prefix is a truncated file.
TEST_P(OwnDecoderCase, EveryTruncationFails) {
    const Case& c = GetParam();
    // Starts with the empty file and stops one byte short of the full one.
    for (size_t length = 0; length < c.file.size(); ++length) {
        // Copying the prefix into its own vector keeps the removed bytes out of the decoder's
        // input.
        const std::vector<uint8_t> cut(c.file.begin(), c.file.begin() + static_cast<long>(length));
        auto decoded = c.decoder.decode(cut, DecodeRequest{});
        ASSERT_FALSE(decoded.ok()) << "decoded a file cut to " << length << " bytes";
        EXPECT_EQ(decoded.error().kind, ErrorKind::InvalidData) << decoded.error().message;
    }
}

TEST_P(OwnDecoderCase, MemoryCapCountsOwnPixelType) {
    const Case& c = GetParam();
    // The 8 x 1 HDR picture at 12 bytes per pixel gives 96: a cap of 96 must pass and 95 must
    // fail. Widening to 64 bits comes before the first multiplication.
    const uint64_t exact = uint64_t{c.width} * c.height * c.own_bytes_per_pixel;
    DecodeRequest request;
    request.memory_cap = exact;
    auto at_cap = c.decoder.decode(c.file, request);
    EXPECT_TRUE(at_cap.ok()) << (at_cap.ok() ? "" : at_cap.error().message);
    request.memory_cap = exact - 1;
    auto over = c.decoder.decode(c.file, request);
    ASSERT_FALSE(over.ok());
    // The kind matters here: a refusal for size must be distinguishable from a damaged file.
    EXPECT_EQ(over.error().kind, ErrorKind::Limit) << over.error().message;
}

INSTANTIATE_TEST_SUITE_P(Own, OwnDecoderCase, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             // The case name becomes part of the test name, so it has to be unique
                             // and made of letters, digits and underscores.
                             return param.param.name;
                         });

}  // namespace
}  // namespace zintara::image::testing
