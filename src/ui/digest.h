#pragma once
// A fast 64-bit digest of bytes, for telling whether what is drawn changed. Not for security:
// anyone can make two inputs with the same digest.

#include <cstdint>
#include <span>

#include "image_decoders/decoded_image.h"

namespace zintara::ui {

// A 64-bit digest of `bytes`, chained from `seed`.
uint64_t digest(std::span<const uint8_t> bytes, uint64_t seed = 0);

// What a picture shows: its size and every pixel. The same for the same pixels, whatever holds
// them; a texture registry knows its textures by it.
uint64_t pixels_digest(const image::RgbaImage& image);

}  // namespace zintara::ui
