#pragma once
// A tooltip that stays where it appeared while the pointer moves within the item it belongs to,
// as desktop tooltips do: a small move then changes nothing on screen. Over another item, or
// the same one entered again, it appears next to the pointer anew.

namespace zintara::ui {

// In place of ImGui::BeginTooltip(), in a frame in which the item is hovered; end it with
// ImGui::EndTooltip(). The item is told apart from others by the current ID stack.
void begin_still_tooltip();

}  // namespace zintara::ui
