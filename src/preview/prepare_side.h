#pragma once
// Turns an open picture file into what one side of the tooltip shows. Touches neither the
// toolkit nor the GPU, so it may run on any thread.

#include <cstdint>
#include <stop_token>
#include <vector>

#include "background/work_room.h"
#include "image_decoders/decoded_image.h"
#include "picture_files/picture_file.h"

namespace zintara {

// One side of the tooltip, ready to be shown.
struct PreparedSide {
    bool loads = false;       // false: shown as "Unknown type"
    image::ImageSize size;    // the picture's own, which sets the height in points
    image::RgbaImage pixels;  // at most as large as the pixels shown
    // A full-size picture larger than ui::kSmallerLevelsAbove: its smaller levels, for the
    // renderer to shrink it well without making them on the window's thread.
    std::vector<image::RgbaImage> smaller;
    uint64_t content = 0;  // ui::pixels_digest(pixels), made once with them
};

// What the prepared pixels depend on besides the file.
struct PreviewSettings {
    float display_scale = 1.0f;
    uint32_t max_texture_size = 0;
    friend bool operator==(const PreviewSettings&, const PreviewSettings&) = default;
};

// How closely a side is prepared: fitted to the tooltip's width, or every pixel the picture
// has (up to the largest texture), for looking at it up close.
enum class Fidelity { Preview, Full };

// How far a preparation is, in percent of `Progress::total`: the decode is nearly all of the
// work, the scaling after it little.
inline constexpr uint64_t kPrepareSteps = 100;
inline constexpr uint64_t kDecodedStep = 90;

// Device pixels for a length in points: at least one.
uint32_t to_pixels(float points, float display_scale);

// Reads and decodes the file into pixels no larger than its preview shows: 400 points wide at
// the display scale, and no side beyond the largest texture; with Fidelity::Full, at its own
// size within the largest texture, with its smaller levels when it is large. A stop requested
// before the decode gives an empty side (not kept: the caller drops it); `progress`, when given,
// says how far it is.
PreparedSide prepare_side(const PictureFile& file, const PreviewSettings& settings,
                          std::stop_token stop = {}, background::Progress* progress = nullptr,
                          Fidelity fidelity = Fidelity::Preview);

}  // namespace zintara
