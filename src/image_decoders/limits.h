#pragma once
// The memory cap, checked from header fields with overflow-safe arithmetic.

#include <cstdint>
#include <optional>

#include "image_decoders/decoded_image.h"

namespace zintara::image {

// Fails with ErrorKind::Limit when width * height * bytes_per_pixel exceeds the cap (exactly
// the cap passes), or when the product overflows.
inline std::optional<Error> check_memory_cap(uint64_t width, uint64_t height,
                                             uint64_t bytes_per_pixel, uint64_t cap) {
    uint64_t pixels = 0;
    uint64_t total = 0;
    if (__builtin_mul_overflow(width, height, &pixels) ||
        __builtin_mul_overflow(pixels, bytes_per_pixel, &total) || total > cap) {
        return Error{ErrorKind::Limit, "decoded image exceeds the memory cap"};
    }
    return std::nullopt;
}

}  // namespace zintara::image
