#pragma once
// Small TGA pictures with planted pixels, written by the review's tests.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace zintara::testing {

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
};

// An uncompressed 24-bit TGA, rows top down, each pixel from `pixel(x, y)`. `id` goes in the
// header's ID field: two files that differ only there hold the same picture.
inline void write_tga(const std::filesystem::path& path, uint16_t width, uint16_t height,
                      const std::function<Rgb(uint32_t, uint32_t)>& pixel,
                      const std::string& id = {}) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const uint8_t header[18] = {static_cast<uint8_t>(id.size()),
                                0,
                                2,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                static_cast<uint8_t>(width & 0xff),
                                static_cast<uint8_t>(width >> 8),
                                static_cast<uint8_t>(height & 0xff),
                                static_cast<uint8_t>(height >> 8),
                                24,
                                0x20};
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out << id;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const Rgb colour = pixel(x, y);
            out << colour.b << colour.g << colour.r;
        }
    }
}

// A plain picture of one colour but for a square of another (at `x`, `y`, `side` wide).
inline std::function<Rgb(uint32_t, uint32_t)> with_square(uint32_t x, uint32_t y, uint32_t side,
                                                          Rgb square = {250, 250, 250},
                                                          Rgb rest = {40, 90, 160}) {
    return [=](uint32_t px, uint32_t py) {
        return px >= x && px < x + side && py >= y && py < y + side ? square : rest;
    };
}

inline Rgb plain(uint32_t, uint32_t) { return Rgb{40, 90, 160}; }

}  // namespace zintara::testing
