/*
 * Turns a monitor's DPI into a drawing scale, and a window's sizes into points and pixels per
 * point.
 */
#include "shell/display_scale.h"

#include <algorithm>
#include <cmath>

namespace zintara::shell {

namespace {
constexpr float kReferenceDpi = 96.0f;
constexpr float kStep = 0.25f;
constexpr float kMaxScale = 4.0f;
}  // namespace

float scale_from_dpi(float dpi) {
    // Negated so that NaN, which fails every comparison, also gives 1.
    if (!(dpi > 0.0f) || !std::isfinite(dpi)) return 1.0f;
    // At 110 DPI, 4.58 steps round to 5, giving 1.25.
    const float snapped = std::round(dpi / kReferenceDpi / kStep) * kStep;
    return std::clamp(snapped, 1.0f, kMaxScale);
}

WindowMetrics window_metrics(int window_w, int window_h, int drawable_w,
                             float window_units_per_point) {
    WindowMetrics metrics;
    if (window_w <= 0 || window_h <= 0 || drawable_w <= 0 || window_units_per_point <= 0.0f) {
        metrics.size_points = ImVec2(0.0f, 0.0f);
        metrics.pixels_per_point = 0.0f;
        return metrics;
    }
    metrics.size_points = ImVec2(static_cast<float>(window_w) / window_units_per_point,
                                 static_cast<float>(window_h) / window_units_per_point);
    // With 1 unit per point, a window 1000 wide with a drawable 2000 wide gives 2.
    metrics.pixels_per_point = static_cast<float>(drawable_w) / metrics.size_points.x;
    return metrics;
}

}  // namespace zintara::shell
