#pragma once
// Whether two copies whose bytes differ still hold the same picture: both decoded at full size,
// turned upright as the preview turns them, and compared pixel for pixel. No tolerance, no
// downscaling, no hashing. The form the pixels are stored in counts too: a picture with an alpha
// channel is not the same as one without, nor a grey one as a colour one. Pictures stored with
// more than 8 bits a channel (or in CMYK) are not judged, since the 8-bit form the decoders give
// would hide a difference.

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
    NotJudged,  // no picture extension, a form not judged, undecodable, or changed since read
    TooLarge,   // a side's pixels would need more than the memory cap
    Stopped,
};

// True when the name's extension is one of the formats judged as pictures.
bool judged_as_picture(const std::string& name);

// Compares the pictures of the files at `path_a` and `path_b`, only while each is still in the
// state the byte comparison read (`a`, `b`). `gate` runs before each decode (it waits while
// the preview decodes). Each side may take up to `memory_cap` bytes of decoded pixels.
PictureMatch compare_pictures(const std::string& path_a, const FileState& a,
                              const std::string& path_b, const FileState& b, std::stop_token stop,
                              const std::function<void()>& gate = {},
                              uint64_t memory_cap = image::kMemoryCap);

// The reasons a row shows on hover.
inline constexpr const char* kSamePictureReason =
    "Same pixels; the files differ in metadata or encoding";
inline constexpr const char* kTooLargePictureReason =
    "Too large to compare as pictures: the pixels would need more than 512 MiB";

}  // namespace zintara
