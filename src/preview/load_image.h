#pragma once
// Reading a picture file from disk, its format chosen by the extension alone.

#include <string>

#include "image_decoders/decoded_image.h"

namespace zintara {

// Reads and decodes the whole file. `request` may ask for reduced-scale pixels; the result's
// size is always the picture's own.
image::Result<image::Decoded> load_image_from_path(const std::string& path,
                                                   const image::DecodeRequest& request = {});

// Reads the file but decodes only its header: the picture's own size.
image::Result<image::ImageSize> load_image_size_from_path(const std::string& path);

}  // namespace zintara
