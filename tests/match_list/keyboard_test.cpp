// Keys through the real update: Tab order, pressing with Enter and Space, scrolling keys, and
// where the focus goes after a removal.

#include <string>
#include <vector>

#include "match_list/list_fixture.h"

namespace zintara {
namespace {

using testing::exists_no_follow;
using Texts = std::vector<std::string>;
using KeyboardTest = testing::ListUi<320, 240>;  // the window's starting size

bool inside_window(const ui::RecordedWidget& widget, ImVec2 size) {
    return widget.min.x >= 0.0f && widget.min.y >= 0.0f && widget.max.x <= size.x &&
           widget.max.y <= size.y;
}

TEST_F(KeyboardTest, TabVisitsEveryButtonInReadingOrderAndShowsEachInTheWindow) {
    std::vector<std::string> names;
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "n" + std::string.
    for (int i = 0; i < 8; ++i)
        names.push_back(std::string("n").append(std::to_string(i)).append(".png"));
    search_shared(names);
    // The search button, clicked last, holds the (hidden) focus: Tab goes on from it, through
    // the verdicts' toggle above the list (every shorter copy holds the start of the other), the
    // rows (each its name, then its buttons), and round to the panel's buttons.
    Texts cycle = {"Cut short 8"};
    for (const auto& name : names) {
        cycle.push_back("Name @ " + name);
        cycle.push_back("Remove from A @ " + name);
        cycle.push_back("Remove from B @ " + name);
    }
    // The line under the list (named with the last row laid out before it).
    cycle.push_back("Remove copies from A\u2026 @ " + names.back());
    cycle.push_back("Remove copies from B\u2026 @ " + names.back());
    cycle.insert(cycle.end(), {"Open folder A", "Open folder B", "Find matching files"});
    Texts forward;
    for (size_t step = 0; step < cycle.size(); ++step) {
        ui.press_key(app, ImGuiKey_Tab);
        forward.push_back(focused());
        const auto widget = ui.focused();
        ASSERT_TRUE(widget) << "step " << step;
        EXPECT_TRUE(inside_window(*widget, ImVec2(kWidth, kHeight))) << forward.back();
    }
    EXPECT_EQ(forward, cycle);

    // Shift+Tab walks the same cycle backwards.
    Texts backward;
    for (size_t step = 0; step < cycle.size(); ++step) {
        ui.press_key(app, ImGuiKey_Tab, /*shift=*/true);
        backward.push_back(focused());
    }
    Texts expected(cycle.rbegin() + 1, cycle.rend());
    expected.push_back(cycle.back());
    EXPECT_EQ(backward, expected);
}

TEST_F(KeyboardTest, EnterAndSpacePressTheFocusedButton) {
    search_shared({"enter.png", "space.png"});
    ASSERT_EQ(app.files.size(), 2u);
    // Keys press nothing before the focus is shown.
    ui.press_key(app, ImGuiKey_Enter);
    ui.frame(app);
    EXPECT_EQ(app.files.size(), 2u);

    for (int i = 0; i < 4; ++i) ui.press_key(app, ImGuiKey_Tab);  // past the toggle and name
    ASSERT_EQ(focused(), "Remove from B @ enter.png");
    ui.press_key(app, ImGuiKey_Enter);
    ui.frame(app);
    EXPECT_FALSE(exists_no_follow(b / "enter.png"));
    EXPECT_TRUE(exists_no_follow(a / "enter.png"));
    ASSERT_EQ(focused(), "Remove from B @ space.png");
    ui.press_key(app, ImGuiKey_Space);
    ui.frame(app);
    EXPECT_FALSE(exists_no_follow(b / "space.png"));
    EXPECT_TRUE(app.files.empty());
}

// Tall enough that the rows' buttons stay wholly in view under the verdicts' toggles, so the
// focus has a button in view to move to.
using KeyboardTallTest = testing::ListUi<320, 300>;

TEST_F(KeyboardTallTest, FocusAfterARemovalGoesToTheSameButtonOfTheRowInItsPlace) {
    search_shared({"1.png", "2.png", "3.png"});
    for (int i = 0; i < 3; ++i) ui.press_key(app, ImGuiKey_Tab);  // past the toggle and name
    ASSERT_EQ(focused(), "Remove from A @ 1.png");
    // The key's frame removes the pair; the next one draws the row in its place, focused.
    ui.press_key(app, ImGuiKey_Enter);
    EXPECT_FALSE(exists_no_follow(a / "1.png"));
    EXPECT_EQ(focused(), "Remove from A @ 2.png");

    // The last row's button hands the focus to the row that is last now.
    for (int i = 0; i < 4; ++i) ui.press_key(app, ImGuiKey_Tab);
    ASSERT_EQ(focused(), "Remove from B @ 3.png");
    ui.press_key(app, ImGuiKey_Space);
    EXPECT_FALSE(exists_no_follow(b / "3.png"));
    EXPECT_EQ(focused(), "Remove from B @ 2.png");
    // Each press removed exactly one pair.
    EXPECT_EQ(app.files.size(), 1u);
}

TEST_F(KeyboardTest, ScrollingKeysMoveTheListWhereverThePointerAndFocusAre) {
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i) names.push_back("file" + std::to_string(100 + i));
    search_shared(names);
    ui.move_pointer(ImVec2(kWidth - 2.0f, 2.0f));  // over the panel, not the list
    ui.frame(app);
    // The first row the list lays out: the one at the top of its view.
    auto first_row = [&] {
        const Texts shown = ui.row_names();
        return shown.empty() ? std::string() : shown.front();
    };
    ASSERT_EQ(first_row(), "file100");
    ui.press_key(app, ImGuiKey_PageDown);
    const std::string after_page = first_row();
    EXPECT_GT(after_page, "file100");
    ui.press_key(app, ImGuiKey_UpArrow);
    EXPECT_LT(first_row(), after_page);
    ui.press_key(app, ImGuiKey_End);
    const auto last = ui.find("file159");
    ASSERT_TRUE(last);
    EXPECT_LE(last->max.y, kHeight);
    ui.press_key(app, ImGuiKey_Home);
    EXPECT_EQ(first_row(), "file100");
}

}  // namespace
}  // namespace zintara
