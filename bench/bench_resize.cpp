// Prints how long downscale_to_fit takes on camera-sized pictures, opaque and with alpha.

#include <cstdint>
#include <cstdio>

#include "bench_util.h"
#include "image_decoders/resize.h"

namespace {

// The generator starts from the same seed and steps on alpha bytes too, so the opaque and alpha
// pictures of one size have identical colours and differ only in alpha.
zintara::image::RgbaImage noise(uint32_t width, uint32_t height, bool opaque) {
    zintara::image::RgbaImage image{width, height, {}};
    // Widening the first factor keeps the whole product in size_t; 6000x4000 needs 96,000,000
    // bytes.
    image.pixels.resize(size_t{width} * height * 4);
    uint32_t seed = 1;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat quickly: the
        // lowest merely alternates.
        image.pixels[i] = (opaque && i % 4 == 3) ? 255 : static_cast<uint8_t>(seed >> 24);
    }
    return image;
}

}  // namespace

int main() {
    std::printf("%-28s %10s\n", "case", "median ms");
    struct Case {
        const char* name;
        uint32_t width, height, box_width, box_height;
        bool opaque;
    };
    for (const Case c : {Case{"6000x4000 -> 800 wide", 6000, 4000, 800, 800, true},
                         Case{"6000x4000 alpha -> 800 wide", 6000, 4000, 800, 800, false},
                         Case{"6000x4000 -> 3000 wide", 6000, 4000, 3000, 3000, true},
                         Case{"16384x1024 -> 256 wide", 16384, 1024, 256, 256, true}}) {
        // Made outside the timed call, so filling the source is not counted.
        const zintara::image::RgbaImage source = noise(c.width, c.height, c.opaque);
        const double seconds = zintara::bench::median_wall(5, [&] {
            const auto out = zintara::image::downscale_to_fit(source, c.box_width, c.box_height);
            if (out.width == 0) std::puts("empty");
        });
        std::printf("%-28s %10.1f\n", c.name, seconds * 1000);
    }
}
