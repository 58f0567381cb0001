#pragma once
// Cameras and phones store pixels as the sensor saw them, plus an EXIF orientation that says
// how to turn the picture upright. Viewers apply it; so do we.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "image_decoders/decoded_image.h"
#include "image_decoders/file_type.h"
#include "image_decoders/formats.h"

namespace zintara::image {

// The eight EXIF orientations, by their tag values.
enum class Orientation : uint8_t {
    Normal = 1,
    MirrorHorizontal = 2,
    Rotate180 = 3,
    MirrorVertical = 4,
    Transpose = 5,   // mirrored along the top-left to bottom-right diagonal
    Rotate90 = 6,    // clockwise, to be upright
    Transverse = 7,  // mirrored along the top-right to bottom-left diagonal
    Rotate270 = 8,   // clockwise, to be upright
};

// True when turning upright swaps width and height.
bool swaps_axes(Orientation orientation);

// The orientation a picture file asks for: JPEG's APP1 Exif segment, PNG's eXIf chunk (before
// the image data, where the format puts it), WebP's EXIF chunk, TIFF's Orientation tag. Normal for
// other formats and whenever the block is missing, corrupt or holds a value outside 1..8.
Orientation read_orientation(Format format, Bytes data);
// The same for a picture read from its source: only the parts that hold the orientation are
// read for PNG and TIFF, the whole source for the others.
Orientation read_orientation(Format format, const ByteSource& source);

// The Orientation tag of an EXIF block (TIFF structure, with or without the "Exif\0\0" prefix
// JPEG puts before it). Normal when there is none.
Orientation orientation_from_exif(Bytes exif);

// The same picture, turned upright.
RgbaImage apply_orientation(RgbaImage image, Orientation orientation);
// The same for pixels of any size, packed in rows of `width` from the top.
std::vector<uint8_t> apply_orientation(std::span<const uint8_t> pixels, uint32_t width,
                                       uint32_t height, size_t pixel_bytes,
                                       Orientation orientation);

}  // namespace zintara::image
