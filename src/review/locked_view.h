#pragma once
// The one zoom and place both halves of the review share. Zoom counts from each picture fitted
// to its half, and the place is a point of the picture in fractions of its width and height:
// two pictures of different sizes then show the same part of the scene, at the same size on
// screen, and the same point of it stays under the pointer in both halves.

#include <imgui.h>

#include "image_decoders/decoded_image.h"

namespace zintara {

struct LockedView {
    float zoom = 1.0f;      // 1: fitted to the half; 2: twice that
    float centre_x = 0.5f;  // the picture's point at the half's centre, 0..1 across
    float centre_y = 0.5f;  // and 0..1 down
    friend bool operator==(const LockedView&, const LockedView&) = default;
};

// A rectangle on screen, in points.
struct ScreenRect {
    ImVec2 min;
    ImVec2 max;
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
};

// Points on screen per pixel of `picture` when it fits `half` whole, its shape kept.
float fit_scale(const image::ImageSize& picture, const ScreenRect& half);
// Where the whole of `picture` lies on screen under `view` (usually reaching past the half).
ScreenRect place_picture(const LockedView& view, const image::ImageSize& picture,
                         const ScreenRect& half);
// The point of the picture under `pointer`, in fractions of its width and height.
ImVec2 picture_point(const LockedView& view, const image::ImageSize& picture,
                     const ScreenRect& half, ImVec2 pointer);

// Zoomed by `factor` around the pointer: the picture's point under it stays there. The zoom
// stays between a tenth of the fitted size and 32 points per pixel of `picture`.
LockedView zoomed_at(const LockedView& view, float factor, ImVec2 pointer,
                     const image::ImageSize& picture, const ScreenRect& half);
// Moved with a drag of `delta` points over a half showing `picture`; the centre stays on it.
LockedView panned(const LockedView& view, ImVec2 delta, const image::ImageSize& picture,
                  const ScreenRect& half);
// One pixel of `picture` to one pixel of the screen, the place kept.
LockedView one_to_one(const LockedView& view, const image::ImageSize& picture,
                      const ScreenRect& half, float display_scale);

}  // namespace zintara
