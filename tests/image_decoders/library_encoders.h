#pragma once
// Writes small test pictures with the same libraries' encoders, so every fixture has pixel
// values the test knows.

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "image_decoders/decoded_image.h"

namespace zintara::image::test {

using ByteVec = std::vector<uint8_t>;
using Rgb = std::array<uint8_t, 3>;
using Rgba = std::array<uint8_t, 4>;

ByteVec read_file(const std::filesystem::path& path);
Rgba pixel_at(const RgbaImage& image, uint32_t x, uint32_t y);
RgbaImage solid_image(uint32_t width, uint32_t height, Rgba colour);
// The picture's colour without its alpha: 3 bytes a pixel, as encoders of RGB take it.
ByteVec rgb_bytes(const RgbaImage& image);

// samples: rows as the PNG stores them (16-bit samples big-endian, sub-byte depths packed).
struct PngSpec {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t color_type = 2;
    uint8_t bit_depth = 8;
    ByteVec samples;
    std::vector<Rgb> palette;
    ByteVec palette_alpha;  // tRNS for a palette; empty for none
    bool interlaced = false;
    int compression_level = -1;  // zlib's 0..9; -1 the encoder's default
    ByteVec exif{};              // an eXIf chunk's body; empty for none
};
ByteVec encode_png(const PngSpec& layout);

// pixel_format and subsampling are TurboJPEG's TJPF_* and TJSAMP_* values.
ByteVec encode_jpeg(const ByteVec& pixels, int width, int height, int pixel_format, int subsampling,
                    bool progressive);

struct GifFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    ByteVec indices;
    int transparent = -1;
    bool interlaced = false;
    std::vector<Rgb> local_colors;  // empty: use the global table
};
ByteVec encode_gif(int screen_width, int screen_height, const std::vector<Rgb>& global_colors,
                   const std::vector<GifFrame>& frames);

ByteVec encode_webp_lossless(const RgbaImage& image);
ByteVec encode_webp_lossy(const RgbaImage& image, bool keep_alpha);
ByteVec encode_webp_animation(const std::vector<RgbaImage>& frames);

// samples: interleaved, host-endian for 16-bit; extra_sample is 0 or an EXTRASAMPLE_* value.
struct TiffSpec {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t samples_per_pixel = 3;
    uint16_t bits = 8;
    uint16_t photometric = 2;
    uint16_t extra_sample = 0;
    uint16_t compression = 1;
    ByteVec samples;
};
// `orientation` is written as the Orientation tag when it is not the usual 1 (rows top down).
ByteVec encode_tiff(const TiffSpec& layout, const std::filesystem::path& folder,
                    uint16_t orientation = 1);

// Linear float pixels for the data window [x0, x0 + width) x [y0, y0 + height).
struct ExrPixel {
    float r, g, b, a;
};
ByteVec encode_exr(int x0, int y0, int width, int height, const std::vector<ExrPixel>& pixels,
                   bool with_alpha, const std::filesystem::path& folder);

// Writes `v` in `count` bytes, most significant first when `big`.
void put_bytes(ByteVec& out, uint32_t v, int count, bool big);
void put_16(ByteVec& out, uint16_t v, bool big);
void put_32(ByteVec& out, uint32_t v, bool big);
// An EXIF block (TIFF structure, no "Exif" prefix) whose first directory holds one entry: the
// Orientation tag (0x0112) with `value`, of TIFF type `type`.
ByteVec exif_block(uint16_t value, bool big_endian = false, uint16_t type = 3);
// `block` after the "Exif\0\0" prefix JPEG puts before an EXIF block.
ByteVec with_prefix(const ByteVec& block);
// `jpeg` with an APP1 segment holding `exif` (with its "Exif" prefix) right after SOI.
ByteVec jpeg_with_exif_segment(ByteVec jpeg, const ByteVec& exif);

}  // namespace zintara::image::test
