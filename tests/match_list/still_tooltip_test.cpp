// The name's tooltip stays where it appeared while the pointer moves within the name, and
// appears next to the pointer again over another name or when the pointer comes back.

#include <imgui_internal.h>

#include <optional>
#include <string>

#include "match_list/list_fixture.h"

namespace zintara {
namespace {

using WideWindow = testing::ListUi<800, 600>;

class StillTooltip : public WideWindow {
  protected:
    // The top left corner of the tooltip the last frame showed, if it showed one.
    std::optional<ImVec2> tooltip_corner() const {
        for (const auto& widget : ui.last().widgets) {
            if (widget.in_tooltip) return widget.min;
        }
        return std::nullopt;
    }
    // Where the toolkit's tooltip window itself, its background, was in the last frame.
    static std::optional<ImVec2> tooltip_window() {
        const ImGuiWindow* window = ImGui::FindWindowByName("##Tooltip_00");
        if (window == nullptr || !window->Active) return std::nullopt;
        return window->Pos;
    }
    // Rests the pointer at `offset` from the name's top left corner for a few frames.
    std::optional<ImVec2> rest_on(const std::string& name, ImVec2 offset) {
        const auto label = ui.find(name);
        EXPECT_TRUE(label) << name;
        if (!label) return std::nullopt;
        ui.move_pointer(ImVec2(label->min.x + offset.x, label->min.y + offset.y));
        for (int i = 0; i < 3; ++i) ui.frame(app);
        return tooltip_corner();
    }
    void move_off() {
        ui.move_pointer(ImVec2(kWidth - 5.0f, kHeight - 5.0f));
        ui.frame(app);
        ui.frame(app);
    }
};

TEST_F(StillTooltip, StaysWhileThePointerMovesWithinTheNameAndFollowsItToAnother) {
    search_shared({"first-name-of-the-list.png", "second-name-of-the-list.png"});
    const auto appeared = rest_on("first-name-of-the-list.png", ImVec2(3.0f, 3.0f));
    ASSERT_TRUE(appeared);
    const auto background = tooltip_window();
    ASSERT_TRUE(background);

    // Moves within the name, one pixel and across most of it.
    for (const ImVec2 offset : {ImVec2(4.0f, 3.0f), ImVec2(4.0f, 4.0f), ImVec2(60.0f, 5.0f)}) {
        const auto now = rest_on("first-name-of-the-list.png", offset);
        ASSERT_TRUE(now);
        EXPECT_FLOAT_EQ(now->x, appeared->x);
        EXPECT_FLOAT_EQ(now->y, appeared->y);
        ASSERT_TRUE(tooltip_window());
        EXPECT_FLOAT_EQ(tooltip_window()->x, background->x);
        EXPECT_FLOAT_EQ(tooltip_window()->y, background->y);
    }

    // Another name: the tooltip appears next to the pointer there.
    const auto other = rest_on("second-name-of-the-list.png", ImVec2(3.0f, 3.0f));
    ASSERT_TRUE(other);
    EXPECT_GT(other->y, appeared->y);

    // Back to the first name further right, after leaving it: next to the pointer again.
    move_off();
    EXPECT_FALSE(tooltip_corner());
    const auto again = rest_on("first-name-of-the-list.png", ImVec2(60.0f, 3.0f));
    ASSERT_TRUE(again);
    EXPECT_FLOAT_EQ(again->x, appeared->x + 57.0f);
    EXPECT_FLOAT_EQ(again->y, appeared->y);
}

}  // namespace
}  // namespace zintara
