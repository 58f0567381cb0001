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
    key_press_ = 0;
    ImGuiContext& g = *GImGui;
    const ImGuiIO& io = ImGui::GetIO();
    // The toolkit hides the focus in every new frame while its own keyboard navigation is off;
    // it stays shown from a key press until the pointer clicks.
    bool clicked = false;
    for (const bool button_clicked : io.MouseClicked) clicked = clicked || button_clicked;
    if (clicked) shown_ = false;
    g.NavDisableHighlight = !shown_;
    if (io.KeyCtrl || io.KeyAlt || io.KeySuper) return;
    if (ImGui::IsKeyPressedMap(ImGuiKey_Tab)) move_ = io.KeyShift ? -1 : 1;
    // Keys press only a focus the user can see; a button last clicked with the pointer keeps
    // the focus but not the highlight.
    const bool press = pressed_once(ImGuiKey_Enter) || pressed_once(ImGuiKey_KeyPadEnter) ||
                       pressed_once(ImGuiKey_Space);
    // The focused button reports the press itself when it is laid out in this frame. A pointer
    // click in the same frame wins, so a frame never presses two buttons.
    if (press && !clicked && g.NavId != 0 && shown_ && g.ActiveId == 0) key_press_ = g.NavId;
}

bool FocusOrder::add_button(bool clicked) {
    const ImGuiContext& g = *GImGui;
    const ImGuiID id = g.LastItemData.ID;
    last_press_was_key_ = !clicked && id != 0 && id == key_press_;
    const bool pressed = clicked || last_press_was_key_;
    entries_.push_back(Entry{id, g.CurrentWindow, g.LastItemData.Rect, pressed, current_row_});
    if (scroll_to_next_) scroll_into_view(entries_.back());
    scroll_to_next_ = false;
    return pressed;
}

void FocusOrder::before_button(ImGuiID id) {
    if (!request_ || request_->fresh || current_row_ != request_->row) return;
    if (entries_.size() - row_first_entry_ != request_->button) return;
    // Focused before it is drawn, so it shows the focus in this very frame.
    set_focus(id, GImGui->CurrentWindow, request_->show);
    scroll_to_next_ = true;
    focused_row_ = request_->row;
    request_.reset();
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
    set_focus(entry.id, entry.window, show);
    scroll_into_view(entry);
}

void FocusOrder::set_focus(ImGuiID id, ImGuiWindow* window, bool show) {
    ImGuiContext& g = *GImGui;
    ImGui::FocusWindow(window);
    ImGui::SetFocusID(id, window);
    shown_ = show;
    g.NavDisableHighlight = !show;
}

void FocusOrder::scroll_into_view(const Entry& entry) {
    ImGui::ScrollToRect(entry.window, entry.rect,
                        ImGuiScrollFlags_KeepVisibleEdgeX | ImGuiScrollFlags_KeepVisibleEdgeY);
}

}  // namespace zintara::ui
