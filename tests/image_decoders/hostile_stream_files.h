#pragma once
// Small files that announce huge pictures, written byte by byte: each must fail (or finish)
// cheaply when decoded into a preview-sized box.

#include <cstdint>
#include <vector>

namespace zintara::image::test {

// 3 KB of a 1-bit 23170 x 23170 TIFF in one uncompressed strip (the picture needs 67 MB).
std::vector<uint8_t> huge_bilevel_tiff();
// 115 bytes: a grey 23170 x 23170 PNG whose image data stops after a few rows.
std::vector<uint8_t> huge_truncated_grey_png();
// A 16 x 16 RGBA TIFF stored in one 11584 x 11584 tile (just under libtiff's 512 MiB cap).
std::vector<uint8_t> huge_tile_tiff();

}  // namespace zintara::image::test
