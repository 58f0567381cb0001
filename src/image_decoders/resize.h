#pragma once
// Shrinking a decoded picture to fit a box, e.g. a preview pane or the GPU's texture limit.

#include <cstdint>

#include "image_decoders/decoded_image.h"

namespace zintara::image {

// Returns `image` untouched when it already fits in max_width x max_height. Otherwise scales it
// down with its aspect ratio kept, averaging every source pixel's area into the output pixel it
// falls in (weighted by alpha, so transparent pixels lend no colour). Output sides are at
// least 1; a max of 0 counts as 1.
RgbaImage downscale_to_fit(RgbaImage image, uint32_t max_width, uint32_t max_height);

}  // namespace zintara::image
