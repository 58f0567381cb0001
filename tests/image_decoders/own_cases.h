/*
 * Pairs each format's decode and probe functions in a Decoder and sets that beside file bytes,
 * size and expected pixels in a Case, so the same checks can run on any format without knowing
 * which one it is.
 */
#pragma once
// Small pictures in every variant our own decoders read, each with the pixels it must give.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "image_decoders/formats.h"

namespace zintara::image::testing {

using Pixel = std::array<uint8_t, 4>;
using DecodeFn = Result<Decoded> (*)(Bytes, const DecodeRequest&);
using ProbeFn = Result<ImageSize> (*)(Bytes);

struct Decoder {
    DecodeFn decode;
    ProbeFn probe;
};

struct Case {
    std::string name;
    Decoder decoder;
    std::vector<uint8_t> file;
    uint32_t width;
    uint32_t height;
    // In the BMP and ICO lists this is 3 for opaque pictures and 4 where alpha or skipped pixels
    // can occur.
    uint64_t own_bytes_per_pixel;  // what the memory cap counts
    std::vector<Pixel> pixels;     // rows from the top
};

std::vector<Case> pnm_cases();
std::vector<Case> farbfeld_cases();
std::vector<Case> tga_cases();
std::vector<Case> hdr_cases();
std::vector<Case> bmp_cases();
std::vector<Case> ico_cases();
std::vector<Case> dds_cases();

inline const Decoder kPnm{decode_pnm, probe_pnm};
inline const Decoder kFarbfeld{decode_farbfeld, probe_farbfeld};
inline const Decoder kTga{decode_tga, probe_tga};
inline const Decoder kHdr{decode_hdr, probe_hdr};
inline const Decoder kBmp{decode_bmp, probe_bmp};
inline const Decoder kIco{decode_ico, probe_ico};
inline const Decoder kDds{decode_dds, probe_dds};

// kClear has zero color as well as zero alpha; a hidden pixel that keeps its color must be spelled
// out.
inline constexpr Pixel kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255}, kClear{0, 0, 0, 0};

inline Pixel gray(uint8_t v, uint8_t a = 255) { return {v, v, v, a}; }

}  // namespace zintara::image::testing
