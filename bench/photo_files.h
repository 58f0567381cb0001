#pragma once
// Photo-like test pictures for the preview benchmark: smooth gradients, shapes and noise, the
// same every run, written with the reference libraries' own encoders.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace zintara::bench {

struct RgbPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;  // RGB, 3 bytes a pixel, rows from the top
};

RgbPicture make_photo(uint32_t width, uint32_t height, uint32_t seed);

std::vector<uint8_t> encode_jpeg(const RgbPicture& picture, int quality);
std::vector<uint8_t> encode_png(const RgbPicture& picture);
std::vector<uint8_t> encode_webp(const RgbPicture& picture, float quality);
// Uncompressed RGB in strips of 16 rows, as scanners and raw converters often write it.
void write_tiff(const std::filesystem::path& path, const RgbPicture& picture);

// A 16-bit RGBA PNG of smooth gradients with an alpha ramp, written row by row so that the
// raw picture (8 bytes a pixel) is never held whole.
void write_deep_png(const std::filesystem::path& path, uint32_t width, uint32_t height);

void write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> read_bytes(const std::filesystem::path& path);

}  // namespace zintara::bench
