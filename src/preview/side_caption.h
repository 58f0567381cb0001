#pragma once
// The line under each side's picture: how large the picture is and how large its file, the two
// figures that most often tell two copies apart at a glance.

#include <cstdint>
#include <optional>
#include <string>

#include "image_decoders/decoded_image.h"

namespace zintara {

// "6000 × 4000 pixels, 3,412,113 bytes"; without a known picture size (0 × 0) only the bytes;
// without a file (`bytes` none) only the pixels; empty when neither is known.
std::string side_caption(const image::ImageSize& size, std::optional<int64_t> bytes);

}  // namespace zintara
