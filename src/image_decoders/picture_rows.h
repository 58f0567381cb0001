#pragma once
// The full-size rows of a picture file in the samples it stores, whatever its format, and the
// orientation it asks for. PNG and JPEG are decoded a row at a time; the other formats are
// decoded whole to 8-bit RGBA (all they store) and their rows handed over from that.

#include <memory>

#include "image_decoders/byte_source.h"
#include "image_decoders/decoded_image.h"
#include "image_decoders/file_type.h"
#include "image_decoders/orientation.h"
#include "image_decoders/row_reader.h"

namespace zintara::image {

struct PictureRows {
    std::unique_ptr<RowReader> rows;
    Orientation orientation = Orientation::Normal;
};

// True for the formats whose rows come one at a time as they are decoded.
bool decodes_row_by_row(Format format);

// Fails with ErrorKind::Limit when the picture in its stored form exceeds request.memory_cap.
Result<PictureRows> open_rows(Format format, const ByteSource& source,
                              const DecodeRequest& request);

}  // namespace zintara::image
