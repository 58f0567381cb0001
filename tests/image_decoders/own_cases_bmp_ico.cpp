// BMP and ICO test pictures.

#include "own_cases.h"
#include "own_test_bytes.h"

namespace zintara::image::testing {
namespace {

// The header is taken by value, so the palette or pixel bytes are appended to this function's own
// copy.
std::vector<uint8_t> cat(ByteWriter header, std::initializer_list<uint8_t> rest) {
    return header.bytes(rest).take();
}

}  // namespace

// File bytes hold colors as blue, green, red, while expected pixels are red first and start at the
// top row. A positive height means the file starts with the bottom row, a negative one with the
// top.
std::vector<Case> bmp_cases() {
    const Pixel R = kRed, G = kGreen, B = kBlue, W = kWhite, K = kBlack, T = kClear;
    std::vector<Case> cases;
    // Bottom-up rows of 9 bytes padded to 12.
    cases.push_back({"bmp_24_padded_rows",
                     kBmp,
                     bmp_file(bmp_info_header(3, 2, 24).take(),
                              {255, 0, 0,   255, 255, 255, 0, 0, 0, 0, 0, 0,  //
                               0,   0, 255, 0,   255, 0,   3, 2, 1, 0, 0, 0}),
                     3,
                     2,
                     3,
                     {R, G, {1, 2, 3, 255}, B, W, K}});

    // The four masks follow the first 40 header bytes and end at byte 56, so 124 - 56 = 68 zeros
    // fill up the V5 header. The second pixel keeps its blue under alpha 0.
    auto v5 = bmp_info_header(2, -1, 32, 3, 0, 124);
    v5.u32le(0xff0000).u32le(0xff00).u32le(0xff).u32le(0xff000000).zeros(124 - 56);
    cases.push_back({"bmp_32_v5_alpha_top_down",
                     kBmp,
                     bmp_file(v5.take(), {0, 0, 255, 128, 255, 0, 0, 0}),
                     2,
                     1,
                     4,
                     {{255, 0, 0, 128}, {0, 0, 255, 0}}});

    // With no masks given the fourth byte is filler: reading its 0 as alpha would make the pixel
    // vanish.
    cases.push_back({"bmp_32_rgb_ignores_fourth_byte",
                     kBmp,
                     bmp_file(bmp_info_header(1, 1, 32).take(), {1, 2, 3, 0}),
                     1,
                     1,
                     3,
                     {{3, 2, 1, 255}}});

    // Stored low byte first, 00 f8 is 0xf800: red is 31 of 31 and must widen to 255, not 248.
    // Green has six bits, 63 of 63.
    auto masks565 = bmp_info_header(2, 1, 16, 3).u32le(0xf800).u32le(0x07e0).u32le(0x001f);
    cases.push_back({"bmp_16_bitfields_565",
                     kBmp,
                     bmp_file(masks565.take(), {0x00, 0xf8, 0xe0, 0x07}),
                     2,
                     1,
                     3,
                     {R, G}});
    // Without masks 16-bit means five bits per color, so 0x7c00 is full red. Read as 565 it would
    // be red 15 and green 32.
    cases.push_back({"bmp_16_default_555",
                     kBmp,
                     bmp_file(bmp_info_header(2, 1, 16).take(), {0x00, 0x7c, 0x1f, 0x00}),
                     2,
                     1,
                     3,
                     {R, B}});

    // Palette entries take four bytes, so 0, 0, 255, 0 is red. Each row of three indexes is padded
    // to four bytes.
    cases.push_back(
        {"bmp_8_palette_top_down",
         kBmp,
         bmp_file(cat(bmp_info_header(3, -2, 8, 0, 3), {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0}),
                  {0, 1, 2, 0, 2, 1, 0, 0}),
         3,
         2,
         3,
         {R, G, B, B, G, R}});
    // The high half of a byte is the left pixel: 0x01 0x00 gives 0, 1, 0 and one unused half.
    cases.push_back({"bmp_4_palette",
                     kBmp,
                     bmp_file(cat(bmp_info_header(3, 1, 4, 0, 2), {0, 0, 0, 0, 255, 255, 255, 0}),
                              {0x01, 0x00, 0, 0}),
                     3,
                     1,
                     3,
                     {K, W, K}});
    // Ten pixels spill into a second byte: 0x80 sets pixel 0 and 0x40 sets pixel 9, the highest
    // bit being leftmost.
    cases.push_back({"bmp_1_palette",
                     kBmp,
                     bmp_file(cat(bmp_info_header(10, 1, 1, 0, 2), {0, 0, 255, 0, 255, 0, 0, 0}),
                              {0x80, 0x40, 0, 0}),
                     10,
                     1,
                     3,
                     {B, R, R, R, R, R, R, R, R, B}});

    // RLE8, bottom-up: a run, end of line, a literal stretch (padded), end of line, a skip,
    // a run of one, end of bitmap. Skipped pixels stay transparent.
    cases.push_back(
        {"bmp_rle8",
         kBmp,
         bmp_file(cat(bmp_info_header(4, 3, 8, 1, 3), {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0}),
                  {3, 0, 0, 0, 0, 3, 1, 2, 1, 0, 0, 0, 0, 2, 1, 0, 1, 2, 0, 1}),
         4,
         3,
         4,
         {T, B, T, T, G, B, G, T, R, R, R, T}});
    // The run 2, 0x01 alternates its two halves, giving 0, 1. The literal stretch of three then
    // reads 1, 0, 1 from 0x10 0x10, two bytes that need no padding.
    cases.push_back({"bmp_rle4",
                     kBmp,
                     bmp_file(cat(bmp_info_header(5, 1, 4, 2, 2), {0, 0, 0, 0, 255, 255, 255, 0}),
                              {2, 0x01, 0, 3, 0x10, 0x10, 0, 1}),
                     5,
                     1,
                     4,
                     {K, W, W, K, W}});

    // The core header is 12 bytes, with width and height in 16 bits each: 4 + 4 * 2 = 12.
    ByteWriter core;
    core.u32le(12).u16le(1).u16le(1).u16le(1).u16le(24);
    cases.push_back(
        {"bmp_core_24", kBmp, bmp_file(core.take(), {1, 2, 3, 0}), 1, 1, 3, {{3, 2, 1, 255}}});
    // The same writer is filled again, which relies on take() having left it empty. Palette
    // entries here are three bytes, without the filler of the later headers.
    core.u32le(12).u16le(2).u16le(1).u16le(1).u16le(1).bytes({0, 0, 0, 255, 255, 255});
    cases.push_back(
        {"bmp_core_palette", kBmp, bmp_file(core.take(), {0x40, 0, 0, 0}), 2, 1, 3, {K, W}});
    return cases;
}

namespace {

// 2x2, 32-bit with alpha; the AND mask is all zero.
std::vector<uint8_t> icon_32_alpha() {
    // Height 4 stands for two color rows plus two mask rows. As the mask hides nothing, the clear
    // pixel can come only from its own alpha.
    return cat(bmp_info_header(2, 4, 32),
               {255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 128, 0, 255, 0, 255,  //
                0,   0, 0, 0,   0, 0, 0, 0});
}

// 2x2, 1-bit black/white; the AND mask hides the bottom-left pixel.
std::vector<uint8_t> icon_1bit() {
    // Rows of both bit planes are padded to four bytes. The bottom row 0x40 is black, white, and
    // mask 0x80 hides the black one.
    return cat(bmp_info_header(2, 4, 1, 0, 2),
               {0,    0, 0, 0, 255,  255, 255, 0,    // palette
                0x40, 0, 0, 0, 0x80, 0,   0,   0,    // colors, bottom row first
                0x80, 0, 0, 0, 0x00, 0,   0,   0});  // AND mask
}

}  // namespace

// A pixel hidden by the mask keeps its color: in the zero-alpha case blue comes back as {0, 0,
// 255, 0}.
std::vector<Case> ico_cases() {
    const Pixel G = kGreen, B = kBlue, W = kWhite, K = kBlack, T = kClear;
    const std::vector<Pixel> alpha_pixels = {{255, 0, 0, 128}, G, B, T};
    const std::vector<Pixel> masked_pixels = {W, K, T, W};
    std::vector<Case> cases;
    cases.push_back(
        {"ico_32_alpha", kIco, ico_file({{2, 2, 32, icon_32_alpha()}}), 2, 2, 4, alpha_pixels});
    cases.push_back(
        {"ico_1bit_and_mask", kIco, ico_file({{2, 2, 1, icon_1bit()}}), 2, 2, 4, masked_pixels});
    // Old 32-bit icons leave alpha at zero and rely on the AND mask.
    cases.push_back(
        {"ico_32_zero_alpha_uses_mask",
         kIco,
         ico_file(
             {{2, 2, 32, cat(bmp_info_header(2, 4, 32), {255,  0, 0,   0, 0,   255, 0,   0,
                                                         0,    0, 255, 0, 255, 255, 255, 0,  //
                                                         0x80, 0, 0,   0, 0,   0,   0,   0})}}),
         2,
         2,
         4,
         {kRed, W, {0, 0, 255, 0}, G}});
    const std::vector<uint8_t> tiny =
        cat(bmp_info_header(1, 2, 32), {0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0});
    // The small icon is both first and deeper, so taking the first entry or ranking by depth would
    // fail; size has to decide before depth.
    cases.push_back({"ico_picks_largest", kIco,
                     ico_file({{1, 1, 32, tiny}, {2, 2, 1, icon_1bit()}}), 2, 2, 4, masked_pixels});
    // Sizes are equal and the 32-bit icon comes second, so keeping the first of the two would
    // fail.
    cases.push_back({"ico_tie_picks_deeper", kIco,
                     ico_file({{2, 2, 1, icon_1bit()}, {2, 2, 32, icon_32_alpha()}}), 2, 2, 4,
                     alpha_pixels});
    return cases;
}

}  // namespace zintara::image::testing
