/*
 * Shrinks a picture already in memory to fit a box by feeding its rows, top to bottom, through
 * BoxShrinker.
 */
#include "image_decoders/resize.h"

#include <algorithm>

#include "image_decoders/box_shrinker.h"

namespace zintara::image {

// The same shrinker the streaming decoders use, fed from a picture already in memory.
RgbaImage downscale_to_fit(RgbaImage image, uint32_t max_width, uint32_t max_height) {
    max_width = std::max<uint32_t>(max_width, 1);
    max_height = std::max<uint32_t>(max_height, 1);
    // The loop below reads exactly this many bytes, so a picture whose buffer has another size is
    // handed back unchanged instead.
    const size_t expected = size_t{image.width} * image.height * 4;
    if ((image.width <= max_width && image.height <= max_height) ||
        image.pixels.size() != expected) {
        return image;
    }
    BoxShrinker shrinker({image.width, image.height}, max_width, max_height);
    const size_t stride = size_t{image.width} * 4;
    for (uint32_t y = 0; y < image.height; ++y) {
        shrinker.fold_row(image.pixels.data() + y * stride);
    }
    return shrinker.finish();
}

}  // namespace zintara::image
