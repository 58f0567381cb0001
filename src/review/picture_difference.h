#pragma once
// Where two decoded pictures of one size differ: the area that holds every differing pixel,
// and a map of them for the eye. A plain pass over both buffers, made once per pair off the
// window's thread.

#include <cstdint>
#include <string>

#include "image_decoders/decoded_image.h"

namespace zintara {

struct PictureDifference {
    bool same_size = false;  // false: nothing else is filled in
    uint64_t differing = 0;  // pixels whose RGBA differ
    // The smallest rectangle holding every differing pixel, in pixels, right and bottom
    // excluded; empty when none differs.
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t right = 0;
    uint32_t bottom = 0;
    // The pixels that differ (B's, brightened) over a dimmed copy of A; with `same_size` and
    // a map asked for.
    image::RgbaImage map;
};

// Compares `a` and `b` pixel for pixel; draws the map too when `with_map`.
PictureDifference picture_difference(const image::RgbaImage& a, const image::RgbaImage& b,
                                     bool with_map = true);

// The view's line for it: "pixels differ in a 48 × 20 area (0.04 % of the picture)", or, for
// pictures of different sizes, "B is 1600 × 1067, a smaller picture than A's 6000 × 4000".
std::string difference_text(const PictureDifference& difference, const image::ImageSize& a,
                            const image::ImageSize& b);

}  // namespace zintara
