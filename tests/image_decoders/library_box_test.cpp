// Decoding into a small box without the full-size picture: the row-by-row shrinking must give
// what a full decode followed by downscale_to_fit gives, and the buffers a library would keep
// for itself are counted before it is asked.

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image_decoders/box_shrinker.h"
#include "image_decoders/formats.h"
#include "image_decoders/resize.h"
#include "library_encoders.h"

namespace zintara::image {
namespace {

using test::ByteVec;

// Colours that change in every pixel, with some translucent and transparent ones.
RgbaImage busy_picture(uint32_t width, uint32_t height) {
    RgbaImage image{width, height, {}};
    uint32_t state = width * 7919 + height;
    for (size_t i = 0; i < size_t{width} * height; ++i) {
        state = state * 1103515245 + 12345;
        const uint8_t alpha = (state >> 8) % 4 == 0 ? 0 : static_cast<uint8_t>(state >> 16);
        image.pixels.insert(image.pixels.end(), {static_cast<uint8_t>(state >> 24),
                                                 static_cast<uint8_t>(i * 3), 200, alpha});
    }
    return image;
}

void expect_within_one(const RgbaImage& actual, const RgbaImage& expected) {
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    ASSERT_EQ(actual.pixels.size(), expected.pixels.size());
    int worst = 0;
    for (size_t i = 0; i < actual.pixels.size(); ++i) {
        worst = std::max(worst, std::abs(int{actual.pixels[i]} - int{expected.pixels[i]}));
    }
    EXPECT_LE(worst, 1);
}

struct ShrinkCase {
    uint32_t width, height, box_width, box_height;
};

class ShrinkerRowOrder : public testing::TestWithParam<ShrinkCase> {};

// downscale_to_fit feeds the shrinker top to bottom; rows that arrive bottom first (BMP, TGA)
// must give the same picture, whether the shrinker is given the box or the fitted size.
TEST_P(ShrinkerRowOrder, BottomUpAgreesWithTheWholePictureDownscale) {
    const ShrinkCase& c = GetParam();
    const RgbaImage source = busy_picture(c.width, c.height);
    const RgbaImage expected = downscale_to_fit(source, c.box_width, c.box_height);
    const ImageSize fit = fit_in_box({c.width, c.height}, c.box_width, c.box_height);
    ASSERT_EQ(fit.width, expected.width);
    ASSERT_EQ(fit.height, expected.height);
    const size_t stride = size_t{c.width} * 4;

    BoxShrinker into_box({c.width, c.height}, c.box_width, c.box_height, RowOrder::BottomUp);
    for (uint32_t y = c.height; y-- > 0;) into_box.fold_row(source.pixels.data() + y * stride);
    expect_within_one(into_box.finish(), expected);

    BoxShrinker to_size({c.width, c.height}, fit, RowOrder::BottomUp);
    for (uint32_t y = c.height; y-- > 0;) {
        std::memcpy(to_size.next_row(), source.pixels.data() + y * stride, stride);
        to_size.fold_row();
    }
    expect_within_one(to_size.finish(), expected);
}

// The seven passes of an interlaced picture, each a row at a time with every step-th pixel,
// must add up to what the whole picture shrinks to.
TEST_P(ShrinkerRowOrder, InterlacedPassesAgreeWithTheWholePictureDownscale) {
    const ShrinkCase& c = GetParam();
    const RgbaImage source = busy_picture(c.width, c.height);
    struct Pass {
        uint32_t x, y, dx, dy;
    };
    const Pass passes[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                           {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    PassShrinker shrinker({c.width, c.height}, c.box_width, c.box_height);
    std::vector<uint8_t> packed;
    for (const Pass& pass : passes) {
        for (uint32_t y = pass.y; y < c.height; y += pass.dy) {
            packed.clear();
            uint32_t count = 0;
            for (uint32_t x = pass.x; x < c.width; x += pass.dx, ++count) {
                const uint8_t* pixel = source.pixels.data() + (size_t{y} * c.width + x) * 4;
                packed.insert(packed.end(), pixel, pixel + 4);
            }
            shrinker.fold_pixels(y, pass.x, pass.dx, packed.data(), count);
        }
    }
    RgbaImage expected = downscale_to_fit(source, c.box_width, c.box_height);
    // Sums carry colour weighted by alpha, so a fully transparent pixel comes back black; a
    // picture that already fits is copied by downscale_to_fit, colour and all.
    for (size_t i = 0; expected.width == c.width && i < expected.pixels.size(); i += 4) {
        if (expected.pixels[i + 3] == 0) std::fill_n(&expected.pixels[i], 3, 0);
    }
    expect_within_one(shrinker.finish(), expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShrinkerRowOrder,
                         testing::Values(ShrinkCase{37, 23, 10, 10},     // odd ratio
                                         ShrinkCase{500, 20, 400, 100},  // width decides
                                         ShrinkCase{20, 500, 400, 40},   // height decides
                                         ShrinkCase{9, 9, 1, 1},         // one pixel
                                         ShrinkCase{16, 8, 16, 8}));     // already fits

TEST(BoxShrinker, EmptyRowsAndUnsentRowsAreTransparent) {
    const RgbaImage source = busy_picture(30, 17);
    const size_t stride = size_t{source.width} * 4;
    RgbaImage blanked = source;  // rows 0-4 and 12-16 cleared
    std::memset(blanked.pixels.data(), 0, 5 * stride);
    std::memset(blanked.pixels.data() + 12 * stride, 0, 5 * stride);

    BoxShrinker canvas({30, 17}, ImageSize{7, 4});
    canvas.fold_empty_rows(5);
    for (uint32_t y = 5; y < 12; ++y) canvas.fold_row(source.pixels.data() + y * stride);
    EXPECT_EQ(canvas.finish().pixels, downscale_to_fit(blanked, 7, 4).pixels);
}

TEST(FitInBox, ZeroIsUnboundedAndPicturesInsideStayTheirSize) {
    EXPECT_EQ(fit_in_box({100, 50}, 0, 0).width, 100u);
    EXPECT_EQ(fit_in_box({100, 50}, 400, 16384).height, 50u);
    const ImageSize wide = fit_in_box({6000, 4000}, 400, 0);
    EXPECT_EQ(wide.width, 400u);
    EXPECT_EQ(wide.height, 267u);
    const ImageSize tall = fit_in_box({100, 90000}, 400, 16384);
    EXPECT_EQ(tall.width, 18u);
    EXPECT_EQ(tall.height, 16384u);
}

// A GIF's first frame, shrunk while decoded, equals the full canvas shrunk afterwards, with the
// frame away from the corner, a transparent index, and interlaced or not.
TEST(GifDecode, ShrunkWhileDecodedMatchesTheFullCanvasShrunk) {
    for (const bool interlaced : {false, true}) {
        ByteVec indices(31 * 21);
        for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(i * 7 % 5);
        const ByteVec file = test::encode_gif(53, 41,
                                              {{255, 0, 0},
                                               {0, 255, 0},
                                               {0, 0, 255},
                                               {9, 9, 9},
                                               {200, 100, 50},
                                               {1, 2, 3},
                                               {4, 5, 6},
                                               {7, 8, 9}},
                                              {{7, 5, 31, 21, indices, 3, interlaced, {}}});
        const auto full = decode_gif(file, {});
        ASSERT_TRUE(full.ok()) << full.error().message;
        const auto boxed = decode_gif(file, {12, 12});
        ASSERT_TRUE(boxed.ok()) << boxed.error().message;
        EXPECT_EQ(boxed.value().size.width, 53u);
        EXPECT_EQ(boxed.value().size.height, 41u);
        expect_within_one(boxed.value().rgba, downscale_to_fit(full.value().rgba, 12, 12));
    }
}

// RLE8, bottom-up: four stored rows of runs in four colours, one skipped by a delta escape.
TEST(BmpDecode, RunLengthPictureShrunkWhileDecoded) {
    const ByteVec rle = {8, 0, 0, 0,        // stored row 0: colour 0, end of line
                         4, 1, 4, 2, 0, 0,  // stored row 1: colours 1 and 2
                         0, 2, 0, 1,        // delta: one row down (row 2 stays transparent)
                         8, 3, 0, 1};       // stored row 3 from the delta's column, end of bitmap
    const ByteVec palette = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 50, 100, 150, 0};
    const uint32_t offset = 14 + 40 + static_cast<uint32_t>(palette.size());
    ByteVec file = {'B', 'M'};
    auto u32 = [&file](uint32_t v) {
        for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    u32(offset + static_cast<uint32_t>(rle.size()));
    u32(0);
    u32(offset);
    for (const uint32_t v : {40u, 8u, 4u}) u32(v);
    u32(1 | (8 << 16));  // planes, bits
    for (const uint32_t v : {1u, static_cast<uint32_t>(rle.size()), 0u, 0u, 4u, 0u}) u32(v);
    file.insert(file.end(), palette.begin(), palette.end());
    file.insert(file.end(), rle.begin(), rle.end());

    const auto full = decode_bmp(file, {});
    ASSERT_TRUE(full.ok()) << full.error().message;
    EXPECT_EQ(test::pixel_at(full.value().rgba, 0, 1)[3], 0);  // the skipped row
    const auto boxed = decode_bmp(file, {4, 4});
    ASSERT_TRUE(boxed.ok()) << boxed.error().message;
    expect_within_one(boxed.value().rgba, downscale_to_fit(full.value().rgba, 4, 4));
}

TEST(WebPDecode, AnimationFirstFrameFitsTheBox) {
    const RgbaImage first = test::solid_image(40, 30, {10, 200, 30, 255});
    const ByteVec file = test::encode_webp_animation({first, test::solid_image(40, 30, {})});
    const auto decoded = decode_webp(file, {8, 8});
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    EXPECT_EQ(decoded.value().size.width, 40u);
    EXPECT_EQ(decoded.value().rgba.width, 8u);
    EXPECT_EQ(decoded.value().rgba.height, 6u);
    const test::Rgba centre = test::pixel_at(decoded.value().rgba, 4, 3);
    EXPECT_NEAR(centre[1], 200, 4);
    EXPECT_EQ(centre[3], 255);
}

// A progressive JPEG keeps every coefficient (128 bytes per 8x8 block and component) until its
// last scan; a sequential one does not. A cap between the two tells them apart.
TEST(JpegDecode, ProgressiveCoefficientsCountAgainstTheCap) {
    ByteVec cmyk(64 * 64 * 4, 128);
    DecodeRequest request;
    request.memory_cap = 16 * 1024;  // own pixels: 12 KiB; coefficients: 32 KiB
    const auto sequential =
        decode_jpeg(test::encode_jpeg(cmyk, 64, 64, TJPF_CMYK, TJSAMP_444, false), request);
    EXPECT_TRUE(sequential.ok()) << sequential.error().message;
    const auto progressive =
        decode_jpeg(test::encode_jpeg(cmyk, 64, 64, TJPF_CMYK, TJSAMP_444, true), request);
    ASSERT_FALSE(progressive.ok());
    EXPECT_EQ(progressive.error().kind, ErrorKind::Limit);
}

}  // namespace
}  // namespace zintara::image
