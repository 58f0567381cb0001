#pragma once
// Turns an open picture file into what one side of the tooltip shows. Touches neither the
// toolkit nor the GPU, so it may run on any thread.

#include <cstdint>

#include "preview/picture_file.h"
#include "preview/preview_cache.h"

namespace zintara {

// Device pixels for a length in points: at least one.
uint32_t to_pixels(float points, float display_scale);

// Reads and decodes the file into pixels no larger than its preview shows: 400 points wide at
// the display scale, and no side beyond the largest texture.
PreparedSide prepare_side(const PictureFile& file, const PreviewSettings& settings);

}  // namespace zintara
