#pragma once
// Routes a probe or decode to the decoder of the file's format.

#include "image_decoders/byte_source.h"
#include "image_decoders/decoded_image.h"
#include "image_decoders/file_type.h"
#include "image_decoders/formats.h"

namespace zintara::image {

// Formats without a decoder (AVIF) fail with ErrorKind::UnsupportedFormat.
Result<ImageSize> probe(Format format, Bytes data);
Result<Decoded> decode(Format format, Bytes data, const DecodeRequest& request);

// True for the formats whose decoder reads its source piece by piece; the others take the
// whole file in memory.
bool reads_in_pieces(Format format);
// The same as above, the bytes taken from `source`: only the parts needed where the format
// reads in pieces, else the whole source.
Result<ImageSize> probe(Format format, const ByteSource& source);
Result<Decoded> decode(Format format, const ByteSource& source, const DecodeRequest& request);

}  // namespace zintara::image
