#pragma once
// The smaller copies of a picture a renderer samples when it shows the picture shrunk: each
// half the one before on both sides (rounded down, at least 1), down to 1 x 1. Made off the
// window's thread, so that a large picture's first frame costs an upload, not a filter.

#include <vector>

#include "image_decoders/decoded_image.h"

namespace zintara::image {

// One level down: every output pixel the average of the 2 x 2 source pixels it covers (a
// source side of odd length drops its last row or column; a side of 1 stays 1).
RgbaImage half_of(const RgbaImage& image);

// Every level below `image`, largest first; none for a 1 x 1 picture.
std::vector<RgbaImage> smaller_levels(const RgbaImage& image);

// The bytes those levels take, without making them.
size_t smaller_levels_bytes(ImageSize size);

}  // namespace zintara::image
