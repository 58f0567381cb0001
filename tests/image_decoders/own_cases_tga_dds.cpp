// TGA and DDS test pictures.

#include "own_cases.h"
#include "own_test_bytes.h"

namespace zintara::image::testing {

// Writes TGA and DDS files field by field and pairs them with the pixels that a decoder must
// return, in RGBA order from the top left. Both functions reuse one writer, which is assigned a
// new header before the next picture is written. Most of the variants differ in only a few header
// bits, so the expected pixels show whether those bits were honoured: row order, alpha, color
// masks, palettes, run-length packets and compressed blocks.
std::vector<Case> tga_cases() {
    const Pixel R = kRed, G = kGreen, B = kBlue, W = kWhite;
    std::vector<Case> cases;
    // Bottom-up rows, BGR, with an image ID to skip.
    auto w = tga_header(2, 2, 2, 24, 0x00, 3).text("abc");
    // The first row stored is the bottom one, blue then white; the second holds red and green and
    // comes out on top.
    w.bytes({255, 0, 0, 255, 255, 255}).bytes({0, 0, 255, 0, 255, 0});
    cases.push_back({"tga_24_bottom_up", kTga, w.take(), 2, 2, 3, {R, G, B, W}});

    // Descriptor 0x28 combines 0x20 for top-down rows with 8 in the low four bits, the count of
    // alpha bits.
    w = tga_header(2, 2, 1, 32, 0x28).bytes({0, 0, 255, 128, 255, 0, 0, 0});
    cases.push_back(
        {"tga_32_top_down_alpha", kTga, w.take(), 2, 1, 4, {{255, 0, 0, 128}, {0, 0, 255, 0}}});

    // The pixel bytes are the same as in the case before, but the descriptor declares no alpha
    // bits, so the fourth byte must be ignored and the pixel counts as 3 bytes.
    w = tga_header(2, 2, 1, 32, 0x20).bytes({0, 0, 255, 128, 255, 0, 0, 0});
    cases.push_back({"tga_32_without_alpha_bits", kTga, w.take(), 2, 1, 3, {R, B}});

    // Bit 0x10 reverses the columns: red is stored first and has to end up on the right.
    w = tga_header(2, 2, 1, 24, 0x30).bytes({0, 0, 255, 0, 255, 0});
    cases.push_back({"tga_right_to_left", kTga, w.take(), 2, 1, 3, {G, R}});

    // One alpha bit is declared, and it is the top bit: 0x7c00 is red with that bit clear, so
    // alpha is 0, while 0x83e0 is green with it set.
    w = tga_header(2, 2, 1, 16, 0x21).u16le(0x7c00).u16le(0x83e0);
    cases.push_back({"tga_16_attribute_alpha", kTga, w.take(), 2, 1, 4, {{255, 0, 0, 0}, G}});

    w = tga_header(2, 2, 1, 15, 0x20).u16le(0x001f).u16le(0x7fff);
    cases.push_back({"tga_15", kTga, w.take(), 2, 1, 3, {B, W}});

    // Color map starting at index 1: index 2 is the second entry.
    w = tga_header(1, 2, 1, 8, 0x20, 0, 1, 1, 2, 24).bytes({0, 0, 255, 255, 0, 0}).bytes({2, 1});
    cases.push_back({"tga_color_mapped", kTga, w.take(), 2, 1, 3, {B, R}});

    w = tga_header(3, 2, 1, 8, 0x20).bytes({0, 200});
    cases.push_back({"tga_gray", kTga, w.take(), 2, 1, 1, {gray(0), gray(200)}});

    // The first byte of a 16-bit gray pixel is the gray value and the second is its alpha.
    w = tga_header(3, 1, 1, 16, 0x28).bytes({77, 33});
    cases.push_back({"tga_gray_alpha", kTga, w.take(), 1, 1, 2, {gray(77, 33)}});

    // A run that crosses from the first row into the second, then a raw packet.
    w = tga_header(10, 3, 2, 24, 0x20).bytes({0x83, 0, 0, 255}).bytes({0x01, 0, 255, 0, 255, 0, 0});
    cases.push_back({"tga_rle_truecolor", kTga, w.take(), 3, 2, 3, {R, R, R, R, G, B}});

    // The color map holds two 32-bit entries, index 0 fully transparent and index 1 opaque white.
    w = tga_header(9, 3, 1, 8, 0x28, 0, 1, 0, 2, 32).bytes({0, 0, 0, 0, 255, 255, 255, 255});
    // A packet byte with the top bit set is a run of its low seven bits plus one: 0x81 repeats
    // index 1 twice, and 0x00 announces one raw index.
    w.bytes({0x81, 1, 0x00, 0});
    cases.push_back({"tga_rle_color_mapped_alpha", kTga, w.take(), 3, 1, 4, {W, W, kClear}});

    // 0x01 announces two raw values, 10 and 20, and 0x81 repeats 30 twice.
    w = tga_header(11, 4, 1, 8, 0x20).bytes({0x01, 10, 20, 0x81, 30});
    cases.push_back(
        {"tga_rle_gray", kTga, w.take(), 4, 1, 1, {gray(10), gray(20), gray(30), gray(30)}});
    return cases;
}

std::vector<Case> dds_cases() {
    // These are the pixel format flags of the DDS header; they tell the decoder which of the mask,
    // bit count and FourCC fields apply.
    constexpr uint32_t kAlphaPixels = 0x1, kFourCc = 0x4, kRgb = 0x40, kLuminance = 0x20000;
    const Pixel R = kRed, G = kGreen, B = kBlue;
    std::vector<Case> cases;
    // The masks apply to a little-endian 32-bit value, so the bytes in the file run B, G, R, A.
    auto w = dds_header(2, 1, kRgb | kAlphaPixels, 0, 32, 0xff0000, 0xff00, 0xff, 0xff000000);
    w.bytes({0, 0, 255, 128, 0, 255, 0, 255});
    cases.push_back({"dds_a8r8g8b8", kDds, w.take(), 2, 1, 4, {{255, 0, 0, 128}, G}});

    // Without an alpha flag and mask the fourth bytes, 128 and 7, must not leak into the result,
    // and both pixels are opaque.
    w = dds_header(2, 1, kRgb, 0, 32, 0xff0000, 0xff00, 0xff, 0);
    w.bytes({0, 0, 255, 128, 0, 255, 0, 7});
    cases.push_back({"dds_x8r8g8b8", kDds, w.take(), 2, 1, 4, {R, G}});

    w = dds_header(1, 1, kRgb, 0, 24, 0xff0000, 0xff00, 0xff, 0).bytes({3, 2, 1});
    cases.push_back({"dds_r8g8b8", kDds, w.take(), 1, 1, 4, {{1, 2, 3, 255}}});

    w = dds_header(2, 1, kRgb, 0, 16, 0xf800, 0x07e0, 0x001f, 0).u16le(0xf800).u16le(0x001f);
    cases.push_back({"dds_r5g6b5", kDds, w.take(), 2, 1, 4, {R, B}});

    w = dds_header(2, 1, kRgb | kAlphaPixels, 0, 16, 0x7c00, 0x03e0, 0x001f, 0x8000);
    w.u16le(0x83e0).u16le(0x7c00);
    cases.push_back({"dds_a1r5g5b5", kDds, w.take(), 2, 1, 4, {G, {255, 0, 0, 0}}});

    // A 4-bit channel widens by a factor of 17, so the alpha 8 in 0x8f00 becomes 136 and 15
    // becomes 255.
    w = dds_header(2, 1, kRgb | kAlphaPixels, 0, 16, 0x0f00, 0x00f0, 0x000f, 0xf000);
    w.u16le(0xf0f0).u16le(0x8f00);
    cases.push_back({"dds_a4r4g4b4", kDds, w.take(), 2, 1, 4, {G, {255, 0, 0, 136}}});

    // Luminance uses the red mask alone, and its value is copied to all three color channels.
    w = dds_header(1, 1, kLuminance, 0, 8, 0xff, 0, 0, 0).bytes({77});
    cases.push_back({"dds_l8", kDds, w.take(), 1, 1, 4, {gray(77)}});

    w = dds_header(1, 1, kLuminance | kAlphaPixels, 0, 16, 0xff, 0, 0, 0xff00).bytes({77, 33});
    cases.push_back({"dds_a8l8", kDds, w.take(), 1, 1, 4, {gray(77, 33)}});

    // One DXT1 block: red and blue end points, indices 0,1,0,1 on every row.
    const std::initializer_list<uint8_t> dxt1_block = {0x00, 0xf8, 0x1f, 0x00,
                                                       0x44, 0x44, 0x44, 0x44};
    std::vector<Pixel> stripes;
    for (int i = 0; i < 16; ++i) stripes.push_back(i % 2 ? B : R);
    w = dds_header(4, 4, kFourCc, fourcc("DXT1"), 0, 0, 0, 0, 0).bytes(dxt1_block);
    cases.push_back({"dds_dxt1", kDds, w.take(), 4, 4, 4, stripes});
    // A picture of 2 x 2 still stores a full 8-byte block; only its top left corner is used, which
    // gives red, blue on both rows.
    w = dds_header(2, 2, kFourCc, fourcc("DXT1"), 0, 0, 0, 0, 0).bytes(dxt1_block);
    cases.push_back({"dds_dxt1_partial_block", kDds, w.take(), 2, 2, 4, {R, B, R, B}});

    // DXT3: explicit 4-bit alpha per pixel (rows F, 0, 8, 0); white color block.
    w = dds_header(4, 4, kFourCc, fourcc("DXT3"), 0, 0, 0, 0, 0);
    w.bytes({0xff, 0xff, 0x00, 0x00, 0x88, 0x88, 0x00, 0x00});
    // The end points are white and black, and the zero indices pick the first one for all 16
    // pixels.
    w.bytes({0xff, 0xff, 0x00, 0x00, 0, 0, 0, 0});
    std::vector<Pixel> dxt3;
    const uint8_t row_alpha[4] = {255, 0, 136, 0};
    for (int i = 0; i < 16; ++i) dxt3.push_back({255, 255, 255, row_alpha[i / 4]});
    cases.push_back({"dds_dxt3", kDds, w.take(), 4, 4, 4, dxt3});

    // DXT5: alpha end points 255 and 0; the top 8 pixels use index 0, the rest index 1.
    w = dds_header(4, 4, kFourCc, fourcc("DXT5"), 0, 0, 0, 0, 0);
    // Indices are 3 bits wide, lowest bits first. Three zero bytes give index 0 to eight pixels,
    // and 0x49 0x92 0x24 read as 0x249249, which is 001 eight times over.
    w.bytes({255, 0, 0, 0, 0, 0x49, 0x92, 0x24});
    // The first color end point is 0x07e0, pure green in 5-6-5, and the zero indices select it
    // everywhere.
    w.bytes({0xe0, 0x07, 0x00, 0x00, 0, 0, 0, 0});
    std::vector<Pixel> dxt5;
    for (int i = 0; i < 16; ++i) dxt5.push_back({0, 255, 0, static_cast<uint8_t>(i < 8 ? 255 : 0)});
    cases.push_back({"dds_dxt5", kDds, w.take(), 4, 4, 4, dxt5});
    return cases;
}

}  // namespace zintara::image::testing
