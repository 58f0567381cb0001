#pragma once
// Points versus pixels. The application lays out in points; the toolkit works in points too,
// and only the renderer sees pixels. These rules are pure so they can be tested without a window.

#include <imgui.h>

namespace zintara::shell {

// The pixels per point a desktop asks for through its DPI (96 DPI is one pixel per point).
// Snapped to quarter steps so a display that reports 100 DPI still draws at exactly 1,
// never below 1, and capped against nonsense values from broken monitor data.
float scale_from_dpi(float dpi);

// How the window system's sizes relate to points. Window and pointer coordinates come in
// "window units": pixels on X11, points on Wayland (where the drawable is larger instead).
struct WindowMetrics {
    ImVec2 size_points;             // what the toolkit sees as the display size
    float pixels_per_point = 1.0f;  // for the renderer and the font rasteriser
};

// `window_units_per_point` is the DPI scale on X11 and 1 where the system already counts points.
// A minimised (empty) window gives an empty size and a scale of 0: keep the previous scale.
WindowMetrics window_metrics(int window_w, int window_h, int drawable_w,
                             float window_units_per_point);

}  // namespace zintara::shell
