#pragma once
// Whether two copies whose bytes differ still hold the same picture: both decoded at full size,
// turned upright as the preview turns them, and compared pixel for pixel in the samples the files
// store. No tolerance, no downscaling, no hashing. The form the pixels are stored in counts too:
// a picture with an alpha channel is not the same as one without, a grey one as a colour one, nor
// a 16-bit one as its 8-bit reduction.
//
// Both sides are decoded a row at a time, in step, and the comparison stops at the first row that
// differs. When the two files ask for different orientations, their rows no longer line up, so
// both are decoded whole and turned upright first.

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "image_decoders/decoded_image.h"
#include "matching/file_state.h"

namespace zintara {

enum class PictureMatch {
    Same,
    Different,  // other dimensions, form or pixels
    NotJudged,  // no picture extension, undecodable, or changed since read
    TooLarge,   // a side's pixels would need more than the memory cap
    Stopped,
};

// True when the name's extension is one of the formats judged as pictures.
bool judged_as_picture(const std::string& name);

// How many rows of each side a comparison decoded.
struct PictureRowsRead {
    uint32_t a = 0;
    uint32_t b = 0;
};

// Compares the pictures of the files at `path_a` and `path_b`, only while each is still in the
// state the byte comparison read (`a`, `b`). `gate` runs before each side is opened and every
// few hundred rows (it waits while the preview decodes). A side whose pixels, in their stored
// form, would take more than `memory_cap` bytes is too large. `rows_read`, when given, is told
// how far each side was decoded.
PictureMatch compare_pictures(const std::string& path_a, const FileState& a,
                              const std::string& path_b, const FileState& b, std::stop_token stop,
                              const std::function<void()>& gate = {},
                              uint64_t memory_cap = image::kMemoryCap,
                              PictureRowsRead* rows_read = nullptr);

// The reasons a row shows on hover.
inline constexpr const char* kSamePictureReason =
    "Same pixels; the files differ in metadata or encoding";
inline constexpr const char* kTooLargePictureReason =
    "Too large to compare as pictures: the pixels would need more than 512 MiB";

}  // namespace zintara
