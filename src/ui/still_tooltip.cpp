#include "ui/still_tooltip.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace zintara::ui {

namespace {

// Kept in the storage of the window that holds the items, from frame to frame.
struct Anchor {
    ImGuiID owner_key = ImHashStr("still tooltip: owner");
    ImGuiID frame_key = ImHashStr("still tooltip: frame");
    ImGuiID x_key = ImHashStr("still tooltip: x");
    ImGuiID y_key = ImHashStr("still tooltip: y");
};

}  // namespace

void begin_still_tooltip() {
    const Anchor keys;
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const auto owner = static_cast<int>(ImGui::GetID("##still_tooltip"));
    const int frame = ImGui::GetFrameCount();
    // The same item hovered in the frame before: the tooltip is still up.
    const bool still = storage->GetInt(keys.owner_key) == owner &&
                       storage->GetInt(keys.frame_key, -1) == frame - 1;
    if (!still) {
        const ImVec2 pointer = ImGui::GetMousePos();
        storage->SetInt(keys.owner_key, owner);
        storage->SetFloat(keys.x_key, pointer.x);
        storage->SetFloat(keys.y_key, pointer.y);
    }
    storage->SetInt(keys.frame_key, frame);
    const ImVec2 anchor(storage->GetFloat(keys.x_key), storage->GetFloat(keys.y_key));

    // The toolkit's tooltip window, as the last frame left it. Its place is set before it
    // begins, so that its background and its content move together.
    char window_name[16];
    ImFormatString(window_name, IM_ARRAYSIZE(window_name), "##Tooltip_%02d",
                   GImGui->TooltipOverrideCount);
    ImGuiWindow* tooltip = ImGui::FindWindowByName(window_name);
    if (still && tooltip != nullptr && tooltip->WasActive) {
        // Where the toolkit would place a tooltip of this size for a pointer at the anchor: the
        // same rule, so it flips sides near the screen's edges as an ordinary one does.
        const float cursor = ImGui::GetStyle().MouseCursorScale;
        const ImRect avoid(anchor.x - 16.0f, anchor.y - 8.0f, anchor.x + 24.0f * cursor,
                           anchor.y + 24.0f * cursor);
        ImGui::SetNextWindowPos(ImGui::FindBestWindowPosForPopupEx(
            anchor, tooltip->Size, &tooltip->AutoPosLastDirection,
            ImGui::GetPopupAllowedExtentRect(tooltip), avoid, ImGuiPopupPositionPolicy_Tooltip));
    }
    ImGui::BeginTooltip();
}

}  // namespace zintara::ui
