#pragma once
// Our own walk over an OpenEXR file's first header, done before the library sees the file: the
// library allocates whatever an attribute or tile table claims, so claims larger than the file
// or than any picture we would show are refused here.

#include "image_decoders/decoded_image.h"
#include "image_decoders/formats.h"

namespace zintara::image {

struct ExrHeader {
    ImageSize size;  // of the data window
    bool has_alpha = false;
};

Result<ExrHeader> read_exr_header(Bytes data);

}  // namespace zintara::image
