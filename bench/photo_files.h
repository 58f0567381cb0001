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

void write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> read_bytes(const std::filesystem::path& path);

}  // namespace zintara::bench
