#pragma once
// How tall a preview is: every picture is shown 400 points wide with its aspect ratio kept.

#include <cstdint>

namespace zintara {

inline constexpr float kPreviewWidth = 400.0f;

// (height * 400) / width in unsigned 64-bit integers, truncated. `width` must not be 0.
inline float preview_height(uint64_t width, uint64_t height) {
    return static_cast<float>(height * 400 / width);
}

}  // namespace zintara
