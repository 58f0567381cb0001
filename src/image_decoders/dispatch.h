#pragma once
// Routes a probe or decode to the decoder of the file's format.

#include "image_decoders/decoded_image.h"
#include "image_decoders/file_type.h"
#include "image_decoders/formats.h"

namespace zintara::image {

// Formats without a decoder (AVIF) fail with ErrorKind::UnsupportedFormat.
Result<ImageSize> probe(Format format, Bytes data);
Result<Decoded> decode(Format format, Bytes data, const DecodeRequest& request);

}  // namespace zintara::image
