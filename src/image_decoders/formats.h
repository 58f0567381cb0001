#pragma once
// One probe and one decode per picture format. A probe reads only the header and reports the
// picture's own size; a decode checks the memory cap from the header before it allocates any
// pixel buffer, then returns 8-bit straight-alpha RGBA. No function here throws.

#include <cstdint>
#include <span>

#include "image_decoders/decoded_image.h"

namespace zintara::image {

using Bytes = std::span<const uint8_t>;
class ByteSource;

// Decoders over reference libraries.
Result<ImageSize> probe_png(Bytes data);
Result<Decoded> decode_png(Bytes data, const DecodeRequest& request);
Result<ImageSize> probe_png(const ByteSource& source);
Result<Decoded> decode_png(const ByteSource& source, const DecodeRequest& request);
Result<ImageSize> probe_jpeg(Bytes data);
Result<Decoded> decode_jpeg(Bytes data, const DecodeRequest& request);
Result<ImageSize> probe_gif(Bytes data);
Result<Decoded> decode_gif(Bytes data, const DecodeRequest& request);  // first frame
Result<ImageSize> probe_webp(Bytes data);
Result<Decoded> decode_webp(Bytes data, const DecodeRequest& request);  // first frame
Result<ImageSize> probe_tiff(Bytes data);
Result<Decoded> decode_tiff(Bytes data, const DecodeRequest& request);
Result<ImageSize> probe_tiff(const ByteSource& source);
Result<Decoded> decode_tiff(const ByteSource& source, const DecodeRequest& request);
// The first directory's Orientation tag (1..8), or 1 when it is missing or unreadable.
unsigned tiff_orientation(Bytes data);
unsigned tiff_orientation(const ByteSource& source);
Result<ImageSize> probe_exr(Bytes data);
Result<Decoded> decode_exr(Bytes data, const DecodeRequest& request);

// Our own decoders, for formats that are simple or a container.
Result<ImageSize> probe_pnm(Bytes data);  // P1-P7
Result<Decoded> decode_pnm(Bytes data, const DecodeRequest& request);
Result<ImageSize> probe_farbfeld(Bytes data);
Result<Decoded> decode_farbfeld(Bytes data, const DecodeRequest& request);
Result<ImageSize> probe_tga(Bytes data);
Result<Decoded> decode_tga(Bytes data, const DecodeRequest& request);
Result<ImageSize> probe_hdr(Bytes data);
Result<Decoded> decode_hdr(Bytes data, const DecodeRequest& request);
Result<ImageSize> probe_bmp(Bytes data);
Result<Decoded> decode_bmp(Bytes data, const DecodeRequest& request);
Result<ImageSize> probe_ico(Bytes data);  // the largest entry
Result<Decoded> decode_ico(Bytes data, const DecodeRequest& request);
Result<ImageSize> probe_dds(Bytes data);
Result<Decoded> decode_dds(Bytes data, const DecodeRequest& request);

}  // namespace zintara::image
