#include "ui/focus_order.h"

#include <algorithm>

namespace zintara::ui {

namespace {

bool pressed_once(ImGuiKey key) { return ImGui::IsKeyPressedMap(key, false); }

}  // namespace

void FocusOrder::begin_frame() {
    entries_.clear();
    current_row_.reset();
    move_ = 0;
    ImGuiContext& g = *GImGui;
    const ImGuiIO& io = ImGui::GetIO();
    // The toolkit hides the focus in every new frame while its own keyboard navigation is off;
    // it stays shown from a key press until the pointer clicks.
    for (const bool clicked : io.MouseClicked) {
        if (clicked) shown_ = false;
    }
    g.NavDisableHighlight = !shown_;
    if (io.KeyCtrl || io.KeyAlt || io.KeySuper) return;
    if (ImGui::IsKeyPressedMap(ImGuiKey_Tab)) move_ = io.KeyShift ? -1 : 1;
    // Keys press only a focus the user can see; a button last clicked with the pointer keeps
    // the focus but not the highlight.
    const bool press = pressed_once(ImGuiKey_Enter) || pressed_once(ImGuiKey_KeyPadEnter) ||
                       pressed_once(ImGuiKey_Space);
    // The toolkit acts on the activation in the next frame, where the button reports it.
    if (press && g.NavId != 0 && !g.NavDisableHighlight && g.ActiveId == 0) {
        ImGui::ActivateItem(g.NavId);
    }
}

void FocusOrder::add_button(bool pressed) {
    const ImGuiContext& g = *GImGui;
    entries_.push_back(
        Entry{g.LastItemData.ID, g.CurrentWindow, g.LastItemData.Rect, pressed, current_row_});
}

void FocusOrder::row_begin(int row) {
    row_first_entry_ = entries_.size();
    current_row_ = row;
}

void FocusOrder::row_end(int row, bool removed) {
    const ImGuiContext& g = *GImGui;
    current_row_.reset();
    const size_t first = std::min(row_first_entry_, entries_.size());
    for (size_t i = first; i < entries_.size(); ++i) {
        if (entries_[i].id == g.NavId) focused_row_ = row;
    }
    if (request_ && !request_->fresh && request_->row == row &&
        first + request_->button < entries_.size()) {
        focus(entries_[first + request_->button], request_->show);
        focused_row_ = row;
        request_.reset();
    }
    if (!removed) return;
    for (size_t i = first; i < entries_.size(); ++i) {
        if (entries_[i].pressed) request_ = Request{row, i - first, !g.NavDisableHighlight};
    }
}

std::optional<int> FocusOrder::requested_row(int row_count) {
    if (!request_ || request_->fresh) return std::nullopt;
    if (row_count <= 0) {
        request_.reset();
        return std::nullopt;
    }
    request_->row = std::min(request_->row, row_count - 1);
    return request_->row;
}

void FocusOrder::end_frame() {
    // A request waits one frame for its row; a list that is gone by then drops it.
    if (request_) {
        if (request_->fresh) {
            request_->fresh = false;
        } else {
            request_.reset();
        }
    }
    if (move_ == 0 || entries_.empty()) return;
    const ImGuiContext& g = *GImGui;
    const auto count = static_cast<long>(entries_.size());
    const auto current = std::find_if(entries_.begin(), entries_.end(),
                                      [&](const Entry& entry) { return entry.id == g.NavId; });
    long target = move_ > 0 ? 0 : count - 1;  // no focus yet: the first or the last button
    if (g.NavId != 0 && current != entries_.end()) {
        target = ((current - entries_.begin()) + move_ + count) % count;
    }
    const Entry& entry = entries_[static_cast<size_t>(target)];
    focus(entry, true);
    focused_row_ = entry.row;
}

void FocusOrder::focus(const Entry& entry, bool show) {
    ImGuiContext& g = *GImGui;
    ImGui::FocusWindow(entry.window);
    ImGui::SetFocusID(entry.id, entry.window);
    shown_ = show;
    g.NavDisableHighlight = !show;
    ImGui::ScrollToRect(entry.window, entry.rect,
                        ImGuiScrollFlags_KeepVisibleEdgeX | ImGuiScrollFlags_KeepVisibleEdgeY);
}

}  // namespace zintara::ui
