// Netpbm, Farbfeld and Radiance HDR test pictures.

#include "own_cases.h"
#include "own_test_bytes.h"

namespace zintara::image::testing {

// Builds small pictures byte by byte in memory and pairs each with its decoder, the expected width
// and height, the bytes per pixel that count against the memory cap, and the expected RGBA pixels,
// row by row from the top. The functions share no state and can be called in any order. The bytes
// must end with the last one the decoder needs, because the truncation test expects every shorter
// copy to fail.
std::vector<Case> pnm_cases() {
    const Pixel K = kBlack, W = kWhite;
    // P4 rows of 10 pixels are padded to 2 bytes.
    auto p4 = ByteWriter().text("P4\n10 2\n").bytes({0x80, 0x40, 0x7f, 0xc0}).take();
    // The raster must hold width x height x DEPTH samples, one byte each up to MAXVAL 255 and two
    // bytes, high byte first, above that.
    auto pam = [](const char* header, std::initializer_list<uint8_t> raster) {
        return ByteWriter().text(header).bytes(raster).take();
    };
    // Samples are scaled by 255 / maxval and rounded: 2 of 4 is 127.5 and gives 128, and the bytes
    // 0x01 0xf4 are 500 of 1000, again 128. A 1 is black in P1 and P4 but white in PAM
    // BLACKANDWHITE. The number before the pixels follows the file's own depth, so 16-bit RGB
    // counts 6 and not the 4 of the RGBA result.
    return {
        {"p1_comment_and_packed_bits",
         kPnm,
         ByteWriter().text("P1\n# made by hand\n2 2\n1 0\n01").take(),
         2,
         2,
         1,
         {K, W, W, K}},
        {"p2_maxval_4",
         kPnm,
         ByteWriter().text("P2\n3 1\n4\n0 2 4").take(),
         3,
         1,
         1,
         {gray(0), gray(128), gray(255)}},
        {"p3_rgb",
         kPnm,
         ByteWriter().text("P3 2 1 255\n255 0 0\n# c\n 0 0 9").take(),
         2,
         1,
         3,
         {kRed, {0, 0, 9, 255}}},
        {"p4_padded_rows", kPnm, p4, 10, 2, 1, {K, W, W, W, W, W, W, W, W, K,
                                                W, K, K, K, K, K, K, K, K, K}},
        {"p5_8bit",
         kPnm,
         ByteWriter().text("P5 2 1 255\n").bytes({0x10, 0xfe}).take(),
         2,
         1,
         1,
         {gray(16), gray(254)}},
        {"p5_16bit",
         kPnm,
         ByteWriter().text("P5\n2 1\n65535\n").bytes({0x80, 0x00, 0xff, 0xff}).take(),
         2,
         1,
         2,
         {gray(128), gray(255)}},
        {"p6_8bit",
         kPnm,
         ByteWriter().text("P6\n2 1\n255\n").bytes({255, 0, 0, 0, 0, 255}).take(),
         2,
         1,
         3,
         {kRed, kBlue}},
        {"p6_16bit_maxval_1000",
         kPnm,
         ByteWriter().text("P6\n1 1\n1000\n").bytes({0x01, 0xf4, 0x03, 0xe8, 0, 0}).take(),
         1,
         1,
         6,
         {{128, 255, 0, 255}}},
        {"pam_grayscale_alpha",
         kPnm,
         pam("P7\n# comment\nWIDTH 2\nHEIGHT 1\nDEPTH 2\nMAXVAL 255\nTUPLTYPE "
             "GRAYSCALE_ALPHA\nENDHDR\n",
             {100, 50, 200, 255}),
         2,
         1,
         2,
         {gray(100, 50), gray(200)}},
        {"pam_rgb_alpha_16bit",
         kPnm,
         pam("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 4\nMAXVAL 65535\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
             {0xff, 0xff, 0, 0, 0x80, 0x00, 0x80, 0x00}),
         1,
         1,
         8,
         {{255, 0, 128, 128}}},
        {"pam_blackandwhite",
         kPnm,
         pam("P7\nWIDTH 2\nHEIGHT 1\nDEPTH 1\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE\nENDHDR\n", {0, 1}),
         2,
         1,
         1,
         {K, W}},
        {"pam_blackandwhite_alpha",
         kPnm,
         pam("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 2\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE_ALPHA\nENDHDR\n",
             {1, 0}),
         1,
         1,
         2,
         {gray(255, 0)}},
        {"pam_rgb",
         kPnm,
         pam("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n", {1, 2, 3}),
         1,
         1,
         3,
         {{1, 2, 3, 255}}},
        {"pam_depth_without_tupltype",
         kPnm,
         pam("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nENDHDR\n", {9}),
         1,
         1,
         1,
         {gray(9)}},
    };
}

std::vector<Case> farbfeld_cases() {
    ByteWriter w;
    w.text("farbfeld").u32be(2).u32be(1);
    // Four big-endian 16-bit samples make one pixel, in the order R, G, B, A; this one is opaque
    // red.
    w.u16be(0xffff).u16be(0).u16be(0).u16be(0xffff);
    // 0x8000 is 32768 of 65535, which scales to 127.5 and rounds to 128.
    w.u16be(0).u16be(0x8000).u16be(0).u16be(0x8000);
    return {{"farbfeld_rgba16", kFarbfeld, w.take(), 2, 1, 8, {kRed, {0, 128, 0, 128}}}};
}

std::vector<Case> hdr_cases() {
    // R * 2^(E - 136) is linear light; 0.5 encodes to sRGB 188, 0.0625 to 71.
    ByteWriter flat;
    // The resolution line names the height first, so this picture is 1 wide and 2 high; the blank
    // line before it ends the header.
    flat.text("#?RADIANCE\n# hand made\nFORMAT=32-bit_rle_rgbe\nEXPOSURE=1.0\n\n-Y 2 +X 1\n");
    // With E = 129 the factor is 1/128, so 128 and 64 become 1.0 and 0.5. With E = 128 it is
    // 1/256, so 16, 255 and 128 become 0.0625, 0.996 and 0.5.
    flat.bytes({128, 64, 0, 129, 16, 255, 128, 128});

    // New-style run-length scanline: each channel as runs (count > 128) and literals.
    ByteWriter rle;
    // The bytes 2, 2 mark the run-length form and 0, 8 repeat the width, high byte first; a width
    // of 8 is the smallest that may use it.
    rle.text("#?RGBE\n\n-Y 1 +X 8\n").bytes({2, 2, 0, 8});
    rle.bytes({0x88, 128});                            // red: run of 8
    rle.bytes({8, 0, 16, 128, 255, 0, 16, 128, 255});  // green: literal 8
    rle.bytes({0x84, 0, 0x84, 255});                   // blue: two runs
    rle.bytes({0x88, 128});                            // exponent: run of 8
    std::vector<Pixel> rle_pixels;
    // Green bytes 0, 16, 128 and 255 under the shared exponent 128 are 0, 0.0625, 0.5 and 0.996 in
    // linear light.
    const uint8_t greens[4] = {0, 71, 188, 255};
    for (int i = 0; i < 8; ++i) {
        rle_pixels.push_back({188, greens[i % 4], static_cast<uint8_t>(i < 4 ? 0 : 255), 255});
    }
    return {
        {"hdr_flat", kHdr, flat.take(), 1, 2, 12, {{255, 188, 0, 255}, {71, 255, 188, 255}}},
        {"hdr_rle", kHdr, rle.take(), 8, 1, 12, rle_pixels},
    };
}

}  // namespace zintara::image::testing
