#pragma once
// The facts of a JPEG frame header that tell what decoding it will cost, read by our own walk
// over the markers before the library sees the file.

#include <cstdint>
#include <optional>

#include "image_decoders/formats.h"

namespace zintara::image {

struct JpegFrameCost {
    // Whole-picture coefficient buffer (2 bytes per coefficient, padded to whole MCUs) that the
    // library keeps for progressive files and for sequential files scanned a component at a
    // time; 0 when it decodes an MCU row at a time.
    uint64_t coefficient_bytes = 0;
    // The fewest bytes of entropy-coded data the picture can take: Huffman coding spends at
    // least one bit on every block of the first scan. 0 for arithmetic coding, which has no
    // such floor.
    uint64_t least_data_bytes = 0;
};

// nullopt when the walk finds no frame header followed by a scan header; the library then
// reports the fault itself.
std::optional<JpegFrameCost> read_jpeg_frame_cost(Bytes data);

// A decode that only warned still went wrong (cut-off data is padded with grey, a broken
// segment skipped) unless the warning is one of these harmless ones, common in camera files.
// The message is the library's text of the first warning.
bool is_harmless_jpeg_warning(const char* message);

}  // namespace zintara::image
