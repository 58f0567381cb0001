/*
 * Turns a shared zoom and centre into screen rectangles and back, and works out the view that
 * follows a zoom, a drag or a jump to actual pixels. A picture's size on screen is its pixel size
 * times the fitted scale times the zoom. No state is kept here: a view goes in and a result comes
 * out. A picture or half without area gives scale 0, which is tested for before dividing.
 */
#include "review/locked_view.h"

#include <algorithm>

namespace zintara {

namespace {

constexpr float kLeastZoom = 0.1f;
constexpr float kMostPointsPerPixel = 32.0f;

ImVec2 centre_of(const ScreenRect& rect) {
    return ImVec2((rect.min.x + rect.max.x) * 0.5f, (rect.min.y + rect.max.y) * 0.5f);
}

// The picture's size on screen under `zoom`.
ImVec2 shown_size(float zoom, const image::ImageSize& picture, const ScreenRect& half) {
    const float scale = fit_scale(picture, half) * zoom;
    return ImVec2(static_cast<float>(picture.width) * scale,
                  static_cast<float>(picture.height) * scale);
}

float clamped_zoom(float zoom, const image::ImageSize& picture, const ScreenRect& half) {
    const float fit = fit_scale(picture, half);
    // The limit in points per pixel becomes a zoom: at a fit of 0.25 it is 128. A tiny picture
    // fitted at 40 would give 0.8, so 1 is the floor and the fitted view stays reachable.
    const float most = fit > 0.0f ? std::max(kMostPointsPerPixel / fit, 1.0f) : 1.0f;
    return std::clamp(zoom, kLeastZoom, most);
}

}  // namespace

float fit_scale(const image::ImageSize& picture, const ScreenRect& half) {
    if (picture.width == 0 || picture.height == 0) return 0.0f;
    // The smaller ratio lets both sides fit: 4000 × 3000 in 800 × 900 gives min(0.2, 0.3) = 0.2.
    return std::max(0.0f, std::min(half.width() / static_cast<float>(picture.width),
                                   half.height() / static_cast<float>(picture.height)));
}

ScreenRect place_picture(const LockedView& view, const image::ImageSize& picture,
                         const ScreenRect& half) {
    const ImVec2 size = shown_size(view.zoom, picture, half);
    const ImVec2 centre = centre_of(half);
    const ImVec2 min(centre.x - view.centre_x * size.x, centre.y - view.centre_y * size.y);
    return ScreenRect{min, ImVec2(min.x + size.x, min.y + size.y)};
}

ImVec2 picture_point(const LockedView& view, const image::ImageSize& picture,
                     const ScreenRect& half, ImVec2 pointer) {
    const ScreenRect placed = place_picture(view, picture, half);
    if (placed.width() <= 0.0f || placed.height() <= 0.0f) return ImVec2(0.5f, 0.5f);
    return ImVec2((pointer.x - placed.min.x) / placed.width(),
                  (pointer.y - placed.min.y) / placed.height());
}

LockedView zoomed_at(const LockedView& view, float factor, ImVec2 pointer,
                     const image::ImageSize& picture, const ScreenRect& half) {
    LockedView zoomed = view;
    zoomed.zoom = clamped_zoom(view.zoom * factor, picture, half);
    const ImVec2 under = picture_point(view, picture, half, pointer);
    const ImVec2 size = shown_size(zoomed.zoom, picture, half);
    if (size.x <= 0.0f || size.y <= 0.0f) return zoomed;
    // The point under the pointer stays there: the centre moves by the pointer's offset from
    // the half's centre, measured in the new size.
    const ImVec2 centre = centre_of(half);
    // With centre 0.5, width 800 and the pointer 200 right of the middle, `under.x` is 0.75; at
    // width 1600 the centre becomes 0.75 - 0.125 = 0.625.
    zoomed.centre_x = under.x - (pointer.x - centre.x) / size.x;
    zoomed.centre_y = under.y - (pointer.y - centre.y) / size.y;
    return zoomed;
}

LockedView panned(const LockedView& view, ImVec2 delta, const image::ImageSize& picture,
                  const ScreenRect& half) {
    const ImVec2 size = shown_size(view.zoom, picture, half);
    if (size.x <= 0.0f || size.y <= 0.0f) return view;
    LockedView moved = view;
    // The picture follows the drag, so the centre goes the other way: 80 points right over a width
    // of 800 takes off 0.1.
    moved.centre_x = std::clamp(view.centre_x - delta.x / size.x, 0.0f, 1.0f);
    moved.centre_y = std::clamp(view.centre_y - delta.y / size.y, 0.0f, 1.0f);
    return moved;
}

LockedView one_to_one(const LockedView& view, const image::ImageSize& picture,
                      const ScreenRect& half, float display_scale) {
    const float fit = fit_scale(picture, half);
    if (fit <= 0.0f || display_scale <= 0.0f) return view;
    LockedView shown = view;
    // At display scale 2 a screen pixel is half a point; with a fit of 0.25 the zoom is 2, as 0.25
    // × 2 = 0.5.
    shown.zoom = clamped_zoom(1.0f / (display_scale * fit), picture, half);
    return shown;
}

}  // namespace zintara
