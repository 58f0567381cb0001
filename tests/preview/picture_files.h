#pragma once
// Small pictures written by the tests themselves, with known pixels.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace zintara::testing {

// A binary PPM of one colour.
inline void write_ppm(const std::filesystem::path& path, uint32_t width, uint32_t height,
                      uint8_t r = 200, uint8_t g = 100, uint8_t b = 50) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (uint64_t i = 0; i < uint64_t{width} * height; ++i) out << r << g << b;
}

}  // namespace zintara::testing
