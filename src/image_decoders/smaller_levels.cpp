/*
 * Builds a chain of copies, each averaged from the one before, and separately counts the bytes
 * such a chain needs by walking the same sizes without touching pixels; both use one rounding
 * rule, so count and chain agree.
 */
#include "image_decoders/smaller_levels.h"

#include <algorithm>

namespace zintara::image {

namespace {

uint32_t halved(uint32_t side) { return std::max<uint32_t>(side / 2, 1); }

}  // namespace

RgbaImage half_of(const RgbaImage& image) {
    const uint32_t width = halved(image.width);
    const uint32_t height = halved(image.height);
    // Where a side is 1 its one row or column is read twice.
    const size_t step_x = image.width > 1 ? 4 : 0;
    const size_t row = size_t{image.width} * 4;
    const size_t step_y = image.height > 1 ? row : 0;
    RgbaImage out{width, height, std::vector<uint8_t>(size_t{width} * height * 4)};
    uint8_t* to = out.pixels.data();
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* top = image.pixels.data() + size_t{y} * 2 * step_y;
        const uint8_t* bottom = top + step_y;
        for (uint32_t x = 0; x < width; ++x) {
            const size_t left = size_t{x} * 2 * step_x;
            const size_t right = left + step_x;
            for (size_t c = 0; c < 4; ++c) {
                // Adding 2 before the division rounds to nearest: samples 0, 0, 1, 1 sum to 2 and
                // give 1, where plain division would give 0.
                const unsigned sum =
                    top[left + c] + top[right + c] + bottom[left + c] + bottom[right + c];
                *to++ = static_cast<uint8_t>((sum + 2) / 4);
            }
        }
    }
    return out;
}

std::vector<RgbaImage> smaller_levels(const RgbaImage& image) {
    std::vector<RgbaImage> levels;
    const RgbaImage* last = &image;
    while (last->width > 1 || last->height > 1) {
        levels.push_back(half_of(*last));
        // Taken again after each push, since a growing vector may move its elements and leave the
        // old pointer dangling.
        last = &levels.back();
    }
    return levels;
}

size_t smaller_levels_bytes(ImageSize size) {
    size_t bytes = 0;
    while (size.width > 1 || size.height > 1) {
        // A 5 x 3 picture goes to 2 x 1, then 1 x 1: 8 + 4 = 12 bytes.
        size = ImageSize{halved(size.width), halved(size.height)};
        bytes += size_t{size.width} * size.height * 4;
    }
    return bytes;
}

}  // namespace zintara::image
