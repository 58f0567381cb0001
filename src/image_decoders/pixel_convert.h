#pragma once
// Conversions of samples of every depth to 8 bits, shared by all decoders.

#include <cmath>
#include <cstdint>

namespace zintara::image {

// A sample in [0, maxval] to [0, 255], rounded to nearest. maxval must be at least 1.
inline uint8_t scale_to_8bit(uint32_t value, uint32_t maxval) {
    if (value >= maxval) return 255;
    return static_cast<uint8_t>((static_cast<uint64_t>(value) * 255 + maxval / 2) / maxval);
}

inline uint8_t from_16bit(uint16_t value) { return scale_to_8bit(value, 65535); }

// A linear-light float (as HDR formats store it) to an 8-bit sRGB-encoded value, so it looks
// right on screen. Values outside [0, 1] are clamped; NaN becomes 0.
inline uint8_t linear_to_srgb8(float value) {
    if (!(value > 0.0f)) return 0;  // also catches NaN
    if (value >= 1.0f) return 255;
    const float encoded =
        value <= 0.0031308f ? value * 12.92f : 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
    return static_cast<uint8_t>(encoded * 255.0f + 0.5f);
}

// Alpha is not gamma-encoded: a float alpha maps linearly, clamped.
inline uint8_t unit_float_to_8bit(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 1.0f) return 255;
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}

}  // namespace zintara::image
