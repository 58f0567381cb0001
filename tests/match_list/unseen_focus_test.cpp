// Enter and Space press only a focused button the user can see: never one that scrolling took
// out of the list, nor one under the preview tooltip. Through the real update, files on disk.

#include <imgui_internal.h>

#include <optional>
#include <string>
#include <vector>

#include "match_list/list_fixture.h"
#include "preview/picture_files.h"

namespace zintara {
namespace {

using testing::exists_no_follow;
using UnseenFocusTest = testing::ListUi<800, 600>;

std::vector<std::string> numbered_names(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(std::string("f").append(std::to_string(100 + i)));
    return names;
}

// The part of the list window that shows.
ImRect list_view() {
    const ImGuiWindow* list = nullptr;
    for (const ImGuiWindow* window : GImGui->Windows) {
        if (std::string(window->Name).find("##matches") != std::string::npos) list = window;
    }
    return list != nullptr ? list->InnerClipRect : ImRect();
}

// The rect of the tooltip shown in the last frame, if any.
std::optional<ImRect> tooltip_rect() {
    for (const ImGuiWindow* window : GImGui->Windows) {
        if ((window->Flags & ImGuiWindowFlags_Tooltip) != 0 && window->Active && !window->Hidden) {
            return window->Rect();
        }
    }
    return std::nullopt;
}

class UnseenFocus : public UnseenFocusTest {
  protected:
    // Both copies of every listed name are still on disk, and still listed.
    void expect_nothing_removed(const std::vector<std::string>& names) {
        EXPECT_EQ(app.files.size(), names.size());
        for (const auto& name : names) {
            EXPECT_TRUE(exists_no_follow(a / name)) << name;
            EXPECT_TRUE(exists_no_follow(b / name)) << name;
        }
    }
    void press_enter_and_space() {
        ui.press_key(app, ImGuiKey_Enter);
        ui.press_key(app, ImGuiKey_Space);
        ui.frame(app);
    }
    bool focused_in_list_view() {
        const auto widget = ui.focused();
        return widget && list_view().Contains(ImRect(widget->min, widget->max));
    }
};

TEST_F(UnseenFocus, ScrollingTheFocusedButtonAwayTakesTheFocusAndItsPressesAway) {
    struct Case {
        const char* what;
        // From the search button, clicked last: 0 means Tab instead, past the verdicts' toggle
        // and the first row's name to its first button.
        int shift_tabs;
        std::string focused;
        ImGuiKey scroll;
    };
    const std::vector<Case> cases = {
        {"End", 0, "Remove from A @ f100", ImGuiKey_End},
        {"Page Down", 0, "Remove from A @ f100", ImGuiKey_PageDown},
        {"Home", 5, "Remove from B @ f159", ImGuiKey_Home},  // past the line under the list
    };
    const auto names = numbered_names(60);
    search_shared(names);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ui.click(app, "Find matching files"));  // the focus back on the search button
        ui.frame(app);
        if (c.shift_tabs == 0) {
            for (int i = 0; i < 3; ++i) ui.press_key(app, ImGuiKey_Tab);
        }
        for (int i = 0; i < c.shift_tabs; ++i) ui.press_key(app, ImGuiKey_Tab, /*shift=*/true);
        ASSERT_EQ(focused(), c.focused);
        ASSERT_TRUE(focused_in_list_view());

        ui.press_key(app, c.scroll);
        EXPECT_EQ(focused(), "(none)");
        press_enter_and_space();
        expect_nothing_removed(names);

        // Tab starts again from the first button wholly in view, not from the panel's.
        ui.press_key(app, ImGuiKey_Tab);
        EXPECT_TRUE(focused_in_list_view()) << focused();
        const auto focused_button = ui.focused();
        ASSERT_TRUE(focused_button);
        for (const auto& widget : ui.last().widgets) {
            if (widget.kind != ui::WidgetKind::Button || widget.id == focused_button->id) break;
            EXPECT_FALSE(list_view().Contains(ImRect(widget.min, widget.max)))
                << describe(widget) << " comes first";
        }
    }
}

TEST_F(UnseenFocus, AfterAKeyboardRemovalEndLeavesNothingToPress) {
    const auto names = numbered_names(60);
    search_shared(names);
    for (int i = 0; i < 3; ++i) ui.press_key(app, ImGuiKey_Tab);  // past the toggle and name
    ASSERT_EQ(focused(), "Remove from A @ f100");
    ui.press_key(app, ImGuiKey_Enter);
    ASSERT_FALSE(exists_no_follow(a / "f100"));
    ASSERT_EQ(focused(), "Remove from A @ f101");

    ui.press_key(app, ImGuiKey_End);
    EXPECT_EQ(focused(), "(none)");
    press_enter_and_space();
    expect_nothing_removed(std::vector<std::string>(names.begin() + 1, names.end()));
}

TEST_F(UnseenFocus, APressInTheFrameOfAScrollPressesNothing) {
    // Which of the two came first is not known within one frame.
    const auto names = numbered_names(60);
    search_shared(names);
    for (int i = 0; i < 3; ++i) ui.press_key(app, ImGuiKey_Tab);  // past the toggle and name
    ASSERT_EQ(focused(), "Remove from A @ f100");
    ui.frame_fed(app, [](ImGuiIO& io) {
        io.KeysDown[ImGuiKey_End] = true;
        io.KeysDown[ImGuiKey_Enter] = true;
    });
    ui.frame(app);
    ui.frame(app);
    expect_nothing_removed(names);
}

TEST_F(UnseenFocus, TheTooltipOverTheFocusedButtonStopsItsPressesUntilItCloses) {
    // Pictures, so the tooltip is as wide as a real preview.
    const std::vector<std::string> names = {"p1.ppm", "p2.ppm", "p3.ppm", "p4.ppm"};
    for (const auto& name : names) {
        testing::write_ppm(a / name, 64, 64);
        testing::write_ppm(b / name, 64, 64, 10, 200, 10);
    }
    choose("Open folder A", a.str());
    choose("Open folder B", b.str());
    ASSERT_TRUE(ui.click(app, "Find matching files"));
    ui.frame(app);
    // Past the verdicts' toggle, the first row and the second row's name.
    for (int i = 0; i < 6; ++i) ui.press_key(app, ImGuiKey_Tab);
    ASSERT_EQ(focused(), "Remove from A @ p2.ppm");
    const auto button = ui.focused();
    ASSERT_TRUE(button);

    // Rest the pointer on the first name; its preview opens below it, over the next rows.
    const auto name = ui.find("p1.ppm");
    ASSERT_TRUE(name);
    ui.move_pointer(ImVec2(name->min.x + 2.0f, name->min.y + 2.0f));
    for (int i = 0; i < 4; ++i) ui.frame(app);
    const auto tooltip = tooltip_rect();
    ASSERT_TRUE(tooltip);
    ASSERT_TRUE(tooltip->Overlaps(ImRect(button->min, button->max)));

    press_enter_and_space();
    expect_nothing_removed(names);

    // With the tooltip gone, the same focused button is pressed again as usual.
    ui.move_pointer(ImVec2(kWidth - 2.0f, 2.0f));
    ui.frame(app);
    ui.frame(app);
    ASSERT_FALSE(tooltip_rect());
    ASSERT_EQ(focused(), "Remove from A @ p2.ppm");
    ui.press_key(app, ImGuiKey_Enter);
    EXPECT_FALSE(exists_no_follow(a / "p2.ppm"));
    EXPECT_TRUE(exists_no_follow(b / "p2.ppm"));
    EXPECT_EQ(app.files.size(), names.size() - 1);
}

}  // namespace
}  // namespace zintara
