// The locked zoom: one transform for both halves, whatever the two pictures' sizes.

#include "review/locked_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace zintara {
namespace {

using image::ImageSize;

constexpr float kNear = 0.01f;

// Two halves of 400 x 300 points side by side, 8 points apart.
const ScreenRect kLeft{ImVec2(0, 100), ImVec2(400, 400)};
const ScreenRect kRight{ImVec2(408, 100), ImVec2(808, 400)};

// The same point on the right half as `pointer` is on the left.
ImVec2 across(ImVec2 pointer) { return ImVec2(pointer.x + 408, pointer.y); }

TEST(LockedViewTest, FittedPicturesFillTheirHalfKeepingTheirShape) {
    struct Case {
        ImageSize picture;
        ScreenRect expected;
    };
    const Case cases[] = {
        {{800, 600}, {ImVec2(0, 100), ImVec2(400, 400)}},            // the half's own shape
        {{6000, 4000}, {ImVec2(0, 116.67f), ImVec2(400, 383.33f)}},  // wider: bands above, below
        {{300, 600}, {ImVec2(125, 100), ImVec2(275, 400)}},          // taller: bands left, right
        {{4, 3}, {ImVec2(0, 100), ImVec2(400, 400)}},                // small: scaled up to fit
    };
    for (const Case& c : cases) {
        const ScreenRect placed = place_picture(LockedView{}, c.picture, kLeft);
        const std::string label =
            std::to_string(c.picture.width) + "x" + std::to_string(c.picture.height);
        EXPECT_NEAR(placed.min.x, c.expected.min.x, kNear) << label;
        EXPECT_NEAR(placed.min.y, c.expected.min.y, kNear) << label;
        EXPECT_NEAR(placed.max.x, c.expected.max.x, kNear) << label;
        EXPECT_NEAR(placed.max.y, c.expected.max.y, kNear) << label;
    }
}

// The wheel over either half: the picture's point under the pointer stays under it, in the
// half zoomed over and at the same place of the other half, for pictures of one size and of
// two sizes of one shape.
TEST(LockedViewTest, ZoomKeepsThePointUnderThePointerInBothHalves) {
    struct Case {
        const char* name;
        ImageSize a;
        ImageSize b;
        bool over_b;  // the wheel turned over B's half
        LockedView start;
        float factor;
        ImVec2 pointer;  // on the left half; across() for the right
    };
    const Case cases[] = {
        {"equal, from fit", {800, 600}, {800, 600}, false, {}, 2.0f, ImVec2(100, 150)},
        {"equal, over B", {800, 600}, {800, 600}, true, {}, 1.25f, ImVec2(350, 380)},
        {"equal, zooming out",
         {800, 600},
         {800, 600},
         false,
         {4.0f, 0.3f, 0.7f},
         0.5f,
         ImVec2(20, 300)},
        {"B smaller", {6000, 4000}, {1600, 1067}, false, {}, 3.0f, ImVec2(300, 200)},
        {"B smaller, over B",
         {6000, 4000},
         {1600, 1067},
         true,
         {2.0f, 0.4f, 0.6f},
         1.5f,
         ImVec2(50, 250)},
        {"B larger", {640, 480}, {1280, 960}, false, {1.5f, 0.5f, 0.5f}, 2.0f, ImVec2(399, 101)},
    };
    for (const Case& c : cases) {
        const ImageSize& under = c.over_b ? c.b : c.a;
        const ScreenRect& half = c.over_b ? kRight : kLeft;
        const ImVec2 pointer = c.over_b ? across(c.pointer) : c.pointer;
        const ImVec2 before = picture_point(c.start, under, half, pointer);
        const LockedView zoomed = zoomed_at(c.start, c.factor, pointer, under, half);
        EXPECT_NEAR(zoomed.zoom, c.start.zoom * c.factor, 1e-4f) << c.name;
        const ImVec2 after_a = picture_point(zoomed, c.a, kLeft, c.pointer);
        const ImVec2 after_b = picture_point(zoomed, c.b, kRight, across(c.pointer));
        EXPECT_NEAR(after_a.x, before.x, 1e-4f) << c.name;
        EXPECT_NEAR(after_a.y, before.y, 1e-4f) << c.name;
        // Same shape: the other picture shows the same place of the scene there too.
        EXPECT_NEAR(after_b.x, before.x, 2e-3f) << c.name;
        EXPECT_NEAR(after_b.y, before.y, 2e-3f) << c.name;
    }
}

TEST(LockedViewTest, ZoomStopsAtATenthOfFitAndAt32PointsPerPixel) {
    const ImageSize picture{800, 600};  // fitted at 0.5 points per pixel
    const LockedView least = zoomed_at(LockedView{}, 0.001f, ImVec2(200, 250), picture, kLeft);
    EXPECT_FLOAT_EQ(least.zoom, 0.1f);
    const LockedView most = zoomed_at(LockedView{}, 1e6f, ImVec2(200, 250), picture, kLeft);
    EXPECT_FLOAT_EQ(most.zoom, 64.0f);
}

TEST(LockedViewTest, ADragMovesBothPicturesByTheSameShareOfThemselves) {
    struct Case {
        const char* name;
        ImageSize a;
        ImageSize b;
        LockedView start;
        ImVec2 delta;
        LockedView expected;
    };
    const Case cases[] = {
        // 800 x 600 at zoom 2 is 800 x 600 points: 80 points right is a tenth of its width.
        {"equal", {800, 600}, {800, 600}, {2.0f, 0.5f, 0.5f}, ImVec2(80, -60), {2.0f, 0.4f, 0.6f}},
        {"B smaller",
         {800, 600},
         {400, 300},
         {2.0f, 0.5f, 0.5f},
         ImVec2(80, 0),
         {2.0f, 0.4f, 0.5f}},
        // The centre stays on the picture.
        {"past the edge",
         {800, 600},
         {800, 600},
         {2.0f, 0.1f, 0.5f},
         ImVec2(400, 0),
         {2.0f, 0.0f, 0.5f}},
    };
    for (const Case& c : cases) {
        const LockedView moved = panned(c.start, c.delta, c.a, kLeft);
        EXPECT_NEAR(moved.centre_x, c.expected.centre_x, 1e-5f) << c.name;
        EXPECT_NEAR(moved.centre_y, c.expected.centre_y, 1e-5f) << c.name;
        // Both halves move their picture by the same distance relative to its size.
        const ScreenRect a_before = place_picture(c.start, c.a, kLeft);
        const ScreenRect a_after = place_picture(moved, c.a, kLeft);
        const ScreenRect b_before = place_picture(c.start, c.b, kRight);
        const ScreenRect b_after = place_picture(moved, c.b, kRight);
        EXPECT_NEAR((a_after.min.x - a_before.min.x) / a_before.width(),
                    (b_after.min.x - b_before.min.x) / b_before.width(), 1e-5f)
            << c.name;
    }
}

TEST(LockedViewTest, OneToOneShowsEachPixelOfThePictureOnOnePixelOfTheScreen) {
    struct Case {
        ImageSize picture;
        float display_scale;
        float points_wide;  // the picture's width on screen
    };
    const Case cases[] = {
        {{800, 600}, 1.0f, 800.0f},
        {{800, 600}, 2.0f, 400.0f},
        {{64, 48}, 1.0f, 64.0f},  // smaller than the half: shown smaller than fitted
        {{6000, 4000}, 1.0f, 6000.0f},
    };
    for (const Case& c : cases) {
        const LockedView view =
            one_to_one(LockedView{1.0f, 0.3f, 0.8f}, c.picture, kLeft, c.display_scale);
        EXPECT_NEAR(place_picture(view, c.picture, kLeft).width(), c.points_wide, 0.01f)
            << c.picture.width << " at " << c.display_scale;
        EXPECT_FLOAT_EQ(view.centre_x, 0.3f);  // the place is kept
        EXPECT_FLOAT_EQ(view.centre_y, 0.8f);
    }
}

}  // namespace
}  // namespace zintara
