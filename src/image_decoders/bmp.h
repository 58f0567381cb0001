#pragma once
// The device-independent bitmap inside an ICO entry: a BMP without its file header, whose
// height counts the color rows and the 1-bit AND mask rows that follow them.

#include "image_decoders/decoded_image.h"
#include "image_decoders/formats.h"

namespace zintara::image {

Result<ImageSize> probe_icon_dib(Bytes dib);
Result<Decoded> decode_icon_dib(Bytes dib, const DecodeRequest& request);

}  // namespace zintara::image
