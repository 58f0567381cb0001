#pragma once
// Reading a picture file from disk, its format chosen by the extension alone.

#include <functional>
#include <string>

#include "image_decoders/decoded_image.h"
#include "picture_files/picture_file.h"

namespace zintara {

// Opens, reads and decodes the whole file. With a target box in `request` the pixels fit in
// it; the result's size is always the picture's own.
image::Result<image::Decoded> load_image_from_path(const std::string& path,
                                                   const image::DecodeRequest& request = {});
// The same for a file already open.
image::Result<image::Decoded> load_image(const PictureFile& file,
                                         const image::DecodeRequest& request);
// The same, with the request made from the picture's own size, which its header gives first.
image::Result<image::Decoded> load_image(
    const PictureFile& file,
    const std::function<image::DecodeRequest(const image::ImageSize&)>& request_for);

// The picture's own size, from as little of the file as its header needs.
image::Result<image::ImageSize> load_image_size_from_path(const std::string& path);
image::Result<image::ImageSize> load_image_size(const PictureFile& file);

}  // namespace zintara
