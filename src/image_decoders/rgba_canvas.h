#pragma once
// The output buffer our own decoders fill: a full-size RGBA picture and a pixel setter.
// Callers check the memory cap before creating one.

#include <cstddef>
#include <cstdint>

#include "image_decoders/decoded_image.h"

namespace zintara::image {

inline Decoded make_decoded(uint32_t width, uint32_t height, uint8_t fill_alpha = 255) {
    Decoded out;
    out.size = ImageSize{width, height};
    out.rgba.width = width;
    out.rgba.height = height;
    out.rgba.pixels.assign(static_cast<size_t>(width) * height * 4, 0);
    if (fill_alpha != 0) {
        for (size_t i = 3; i < out.rgba.pixels.size(); i += 4) out.rgba.pixels[i] = fill_alpha;
    }
    return out;
}

inline void set_pixel(RgbaImage& image, uint32_t x, uint32_t y, uint8_t r, uint8_t g, uint8_t b,
                      uint8_t a) {
    uint8_t* p = image.pixels.data() + (static_cast<size_t>(y) * image.width + x) * 4;
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

}  // namespace zintara::image
