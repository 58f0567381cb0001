#include "match_list/press_gate.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace zintara {

PressFacts facts_of_last_press() {
    const ImGuiContext& context = *ImGui::GetCurrentContext();
    const ImGuiIO& io = ImGui::GetIO();
    // A keyboard activation keeps the button active while the key is held; a pointer release
    // has already let it go.
    const bool from_keyboard =
        ImGui::IsItemActive() && context.ActiveIdSource == ImGuiInputSource_Nav;
    return PressFacts{from_keyboard, io.MouseClickedLastCount[ImGuiMouseButton_Left],
                      io.MouseClickedTime[ImGuiMouseButton_Left]};
}

bool press_was_aimed(const PressFacts& press, double last_removal_time) {
    if (press.from_keyboard) return true;
    return press.click_count == 1 && press.down_time > last_removal_time;
}

}  // namespace zintara
