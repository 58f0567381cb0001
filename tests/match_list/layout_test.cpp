// Where the list puts things: every button within reach at the smallest window, and rows whose
// side lines, sizes and buttons line up whatever the names.

#include <string>
#include <vector>

#include "match_list/list_fixture.h"
#include "ui/elide.h"

namespace zintara {
namespace {

using testing::exists_no_follow;
using SmallWindow = testing::ListUi<320, 240>;
using WideWindow = testing::ListUi<800, 600>;

bool ends_with(const std::string& text, const std::string& end) { return text.ends_with(end); }

TEST_F(SmallWindow, ARemoveButtonOutOfViewIsScrolledIntoViewWithTheBarAndPressed) {
    search_shared({"holiday-photo.jpg", "z.png"});
    const auto before = ui.find("Remove from A");
    ASSERT_TRUE(before);
    ASSERT_GT(before->min.x, kWidth);  // the rows are wider than the window
    const auto bar = ui.scrollbar("##matches", ImGuiAxis_X);
    ASSERT_TRUE(bar) << "no horizontal scroll bar";
    // Drag the bar's grab from its left end to the far right.
    const float y = (bar->Min.y + bar->Max.y) * 0.5f;
    ui.drag(app, ImVec2(bar->Min.x + 3.0f, y), ImVec2(bar->Max.x + 50.0f, y));
    const auto after = ui.find("Remove from A");
    ASSERT_TRUE(after);
    EXPECT_GE(after->min.x, 0.0f);
    EXPECT_LE(after->max.x, kWidth);
    ASSERT_TRUE(ui.click(app, "Remove from A"));
    EXPECT_FALSE(exists_no_follow(a / "holiday-photo.jpg"));
    EXPECT_TRUE(exists_no_follow(b / "holiday-photo.jpg"));
}

TEST_F(SmallWindow, TheWheelScrollsTheListSideways) {
    search_shared({"x.png"});
    const auto before = ui.find("Remove from B");
    ASSERT_TRUE(before);
    ui.move_pointer(ImVec2(before->min.x > kWidth ? 20.0f : before->min.x, before->min.y));
    ui.frame(app);
    for (int i = 0; i < 20; ++i) {
        ui.scroll_sideways(-1.0f);
        ui.frame(app);
    }
    ui.frame(app);
    const auto after = ui.find("Remove from B");
    ASSERT_TRUE(after);
    EXPECT_LT(after->min.x, before->min.x);
    EXPECT_LE(after->max.x, kWidth);
}

// Smaller than the controls above the list: the panel itself scrolls.
using TinyWindow = testing::ListUi<240, 120>;

TEST_F(TinyWindow, TabBringsEveryRemoveButtonIntoTheWindowToBeClicked) {
    search_shared({"p.png", "q.png"});
    for (const char* button : {"Remove from A", "Remove from B"}) {
        SCOPED_TRACE(button);
        // Tab from the search button to the button: the list and the panel scroll to it.
        for (int i = 0; i < 6 && focused() != std::string(button) + " @ p.png"; ++i) {
            ui.press_key(app, ImGuiKey_Tab);
        }
        const auto target = ui.focused();
        ASSERT_TRUE(target);
        EXPECT_GE(target->min.x, 0.0f);
        EXPECT_GE(target->min.y, 0.0f);
        EXPECT_LE(target->max.x, kWidth);
        EXPECT_LE(target->max.y, kHeight);
    }
    ASSERT_TRUE(ui.click(app, "Remove from B"));
    EXPECT_FALSE(exists_no_follow(b / "p.png"));
    // The pointer has the panel's own scroll bar for what lies below.
    EXPECT_TRUE(ui.scrollbar("##central_panel", ImGuiAxis_Y));
}

const std::string kLongName =
    "a-very-long-name-from-a-camera-export-with-many-words-in-it-and-then-some-more-words-"
    "so-that-it-is-wider-than-half-the-window-IMG_20240101_final.png";

TEST_F(WideWindow, SideLinesSizesAndButtonsLineUpForShortAndLongNames) {
    search_shared({"a.png", "medium-length-name.png", kLongName}, {1, 12345, 300});
    std::vector<float> label_x, size_right, date_x, button_x;
    for (size_t row = 0; row < 3; ++row) {
        for (const char* side : {"A:", "B:"}) {
            label_x.push_back(ui.find(side, row)->min.x);
        }
        button_x.push_back(ui.find("Remove from A", row)->min.x);
        button_x.push_back(ui.find("Remove from B", row)->min.x);
    }
    for (const char* size : {"1 Kb", "12345 Kb", "300 Kb"}) {
        const auto widget = ui.find(size);
        ASSERT_TRUE(widget) << size;
        size_right.push_back(widget->max.x);
    }
    for (const auto* xs : {&label_x, &size_right, &button_x}) {
        for (const float x : *xs) EXPECT_FLOAT_EQ(x, xs->front());
    }
    // The long name is capped at 45 % of the window, cut in its middle; its verdict follows.
    const auto verdict = ui.find("B cut short");
    ASSERT_TRUE(verdict);
    EXPECT_LT(verdict->min.x, 0.45f * kWidth + 40.0f);
    EXPECT_LT(verdict->max.x, label_x.front());
    std::string shown;
    for (const std::string& name : ui.row_names()) {
        if (name.starts_with("a-very")) shown = name;
    }
    EXPECT_NE(shown.find(ui::kEllipsis), std::string::npos) << shown;
    EXPECT_TRUE(ends_with(shown, "final.png")) << shown;
    EXPECT_TRUE(ui.find("a.png") && ui.find("medium-length-name.png"));  // short names whole
}

TEST_F(WideWindow, AShortenedNameShowsInFullAboveThePreview) {
    search_shared({kLongName, "b.png"});
    std::string shown;
    for (const std::string& name : ui.row_names()) {
        if (name.starts_with("a-very")) shown = name;
    }
    ASSERT_FALSE(shown.empty());
    const auto label = ui.find(shown);
    ui.move_pointer(ImVec2(label->min.x + 5.0f, (label->min.y + label->max.y) * 0.5f));
    ui.frame(app);
    ui.frame(app);
    const auto tooltip = ui.tooltip_texts();
    ASSERT_FALSE(tooltip.empty());
    EXPECT_EQ(tooltip.front(), kLongName);
    EXPECT_GT(tooltip.size(), 1u);  // the preview follows

    // A name that fits shows no extra line.
    const auto whole = ui.find("b.png");
    ui.move_pointer(ImVec2(whole->min.x + 2.0f, (whole->min.y + whole->max.y) * 0.5f));
    ui.frame(app);
    ui.frame(app);
    ASSERT_FALSE(ui.tooltip_texts().empty());
    EXPECT_NE(ui.tooltip_texts().front(), "b.png");
}

TEST_F(WideWindow, ColumnsFollowTheListAfterARemovalAndANewSearch) {
    search_shared({"short.png", "a-longer-name.png"});
    const float wide = ui.find("A:")->min.x;
    ASSERT_TRUE(ui.click(app, "Remove from A"));  // the long name sorts first
    ui.frame(app);
    const float narrow = ui.find("A:")->min.x;
    EXPECT_LT(narrow, wide);

    // A new search with as many pairs (one) but a longer name widens the column again.
    b.write("an-even-longer-name.png", 1);
    a.write("an-even-longer-name.png", 1);
    std::filesystem::remove(b / "short.png");
    ASSERT_TRUE(ui.click(app, "Find matching files"));
    ui.frame(app);
    ASSERT_EQ(app.files.size(), 1u);
    EXPECT_GT(ui.find("A:")->min.x, wide);
}

TEST_F(WideWindow, TheColumnStaysWhileAnotherNameAsWideIsLeft) {
    // Two names of one width (the test font's letters all have the same advance), one short.
    search_shared({"long-name-one.png", "long-name-two.png", "s.png"});
    const float wide = ui.find("A:")->min.x;
    ASSERT_TRUE(ui.click(app, "Remove from A"));  // long-name-one.png
    ui.frame(app);
    EXPECT_FLOAT_EQ(ui.find("A:")->min.x, wide);
    // Half a second later: a second click, not the second half of a double-click.
    for (int i = 0; i < 30; ++i) ui.frame(app);
    ASSERT_TRUE(ui.click(app, "Remove from A"));  // long-name-two.png
    ui.frame(app);
    ASSERT_EQ(app.files.size(), 1u);
    EXPECT_LT(ui.find("A:")->min.x, wide);
}

}  // namespace
}  // namespace zintara
