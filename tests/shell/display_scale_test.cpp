/*
 * Checks, with tables of plain numbers and no real window, how a monitor's DPI becomes an
 * interface scale and how a window's size and drawable width become a size in points and a pixel
 * density.
 */
#include "shell/display_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zintara::shell {
namespace {

TEST(ScaleFromDpi, SnapsToQuarterStepsWithinSaneBounds) {
    struct Case {
        float dpi;
        float scale;
    };
    // The expected scale is dpi / 96 rounded to the nearest 0.25, then held within 1 to 4: 100 /
    // 96 is about 1.04 and gives 1, while 72 / 96 is 0.75 and is raised to 1. Zero, negative, NaN
    // and infinite readings give 1, so infinity does not reach the cap of 4.
    const Case cases[] = {
        {96.0f, 1.0f},
        {100.0f, 1.0f},  // Xvfb and many monitors: exactly one pixel per point
        {90.0f, 1.0f},
        {72.0f, 1.0f},  // never shrinks below the toolkit's design size
        {120.0f, 1.25f},
        {144.0f, 1.5f},
        {168.0f, 1.75f},
        {192.0f, 2.0f},
        {288.0f, 3.0f},
        {5000.0f, 4.0f},  // broken monitor data is capped
        {0.0f, 1.0f},
        {-10.0f, 1.0f},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f},
        {std::numeric_limits<float>::infinity(), 1.0f},
    };
    for (const Case& c : cases) {
        // Exact comparison works because quarter steps have exact float values.
        EXPECT_EQ(scale_from_dpi(c.dpi), c.scale) << "dpi " << c.dpi;
    }
}

TEST(WindowMetrics, ConvertsWindowUnitsToPoints) {
    struct Case {
        const char* system;
        int window_w, window_h, drawable_w;
        float units_per_point;
        float points_w, points_h, pixels_per_point;
    };
    // Points are window units / units_per_point, and density is drawable_w / points_w: 400 / 1.25
    // = 320 points, then 400 / 320 = 1.25. On Wayland the density comes from the larger drawable
    // instead, 640 / 320 = 2.
    const Case cases[] = {
        {"X11 at 96 DPI", 320, 240, 320, 1.0f, 320.0f, 240.0f, 1.0f},
        {"X11 at 192 DPI", 640, 480, 640, 2.0f, 320.0f, 240.0f, 2.0f},
        {"X11 at 120 DPI", 400, 300, 400, 1.25f, 320.0f, 240.0f, 1.25f},
        {"Wayland, scale 2", 320, 240, 640, 1.0f, 320.0f, 240.0f, 2.0f},
        {"Wayland, scale 1", 500, 400, 500, 1.0f, 500.0f, 400.0f, 1.0f},
    };
    for (const Case& c : cases) {
        const WindowMetrics m =
            window_metrics(c.window_w, c.window_h, c.drawable_w, c.units_per_point);
        EXPECT_FLOAT_EQ(m.size_points.x, c.points_w) << c.system;
        EXPECT_FLOAT_EQ(m.size_points.y, c.points_h) << c.system;
        EXPECT_FLOAT_EQ(m.pixels_per_point, c.pixels_per_point) << c.system;
    }
}

TEST(WindowMetrics, MinimisedWindowHasNoSizeAndNoScale) {
    // Zero width would make the density 0 / 0, and a NaN would fail the comparison with 0 below.
    const WindowMetrics m = window_metrics(0, 0, 0, 2.0f);
    EXPECT_EQ(m.size_points.x, 0.0f);
    EXPECT_EQ(m.size_points.y, 0.0f);
    EXPECT_EQ(m.pixels_per_point, 0.0f);
}

}  // namespace
}  // namespace zintara::shell
