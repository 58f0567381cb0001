#include "ui/focus_order.h"

#include <algorithm>

namespace zintara::ui {

namespace {

bool pressed_once(ImGuiKey key) { return ImGui::IsKeyPressedMap(key, false); }

// Keys that scroll the list, and the wheel. A press that comes in the same frame as one of them
// may have come after it, aimed at a button the scroll is taking away.
bool scrolled_this_frame() {
    const ImGuiIO& io = ImGui::GetIO();
    if (io.MouseWheel != 0.0f || io.MouseWheelH != 0.0f) return true;
    for (const ImGuiKey key :
         {ImGuiKey_PageUp, ImGuiKey_PageDown, ImGuiKey_Home, ImGuiKey_End, ImGuiKey_UpArrow,
          ImGuiKey_DownArrow, ImGuiKey_LeftArrow, ImGuiKey_RightArrow}) {
        if (ImGui::IsKeyPressedMap(key)) return true;
    }
    return false;
}

// Wholly inside the part of its window that shows (the scroll area, without the scroll bars).
bool in_view(const ImGuiWindow& window, const ImRect& rect) {
    return window.ClipRect.Contains(rect);
}

// Under a tooltip or popup shown in this frame or the last one, other than the button's own.
bool covered(const ImGuiWindow& window, const ImRect& rect) {
    for (const ImGuiWindow* other : GImGui->Windows) {
        if ((other->Flags & (ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_Popup)) == 0) continue;
        if (other == window.RootWindow || !(other->Active || other->WasActive)) continue;
        if (other->Rect().Overlaps(rect)) return true;
    }
    return false;
}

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
    if (press && !clicked && g.NavId != 0 && shown_ && seen_ && g.ActiveId == 0 &&
        !scrolled_this_frame()) {
        key_press_ = g.NavId;
    }
}

bool FocusOrder::add_button(bool clicked) {
    const ImGuiContext& g = *GImGui;
    const ImGuiID id = g.LastItemData.ID;
    Entry entry{id, g.CurrentWindow, g.LastItemData.Rect, false, current_row_};
    entry.in_view = in_view(*entry.window, entry.rect);
    const ImGuiWindow* modal = ImGui::GetTopMostPopupModal();
    entry.behind_modal = modal != nullptr && entry.window->RootWindow != modal;
    entry.covered = entry.behind_modal || covered(*entry.window, entry.rect);
    // A button to be focused keeps the request until it shows (a new window's first frame is
    // laid out unseen), scrolled into view meanwhile.
    if (id != 0 && id == wanted_) {
        if (entry.in_view) {
            wanted_ = 0;
        } else {
            scroll_into_view(entry);
        }
    }
    // Where the button is now counts too: it may have moved since the frame the user saw.
    last_press_was_key_ =
        !clicked && id != 0 && id == key_press_ && entry.in_view && !entry.covered;
    if (remote_ && id != 0 && id == remote_->button) {
        if (entry.in_view && !entry.covered) {
            last_press_was_key_ = !clicked;
            remote_.reset();
        } else if (!entry.in_view) {
            scroll_into_view(entry);
        }
    }
    entry.pressed = clicked || last_press_was_key_;
    entries_.push_back(entry);
    return entry.pressed;
}

void FocusOrder::before_button(ImGuiID id, ImVec2 size) {
    if (wanted_ != 0 && id == wanted_) {
        set_focus(id, GImGui->CurrentWindow, true);
        return;
    }
    if (!request_ || request_->fresh || current_row_ != request_->row) return;
    if (entries_.size() - row_first_entry_ != request_->button) return;
    ImGuiWindow* window = GImGui->CurrentWindow;
    const ImVec2 at = window->DC.CursorPos;
    const ImRect rect(at, ImVec2(at.x + size.x, at.y + size.y));
    const bool show = request_->show;
    request_.reset();
    // The focus follows a removal only to a button in view: a highlight the user cannot see
    // would let the next key press a copy unseen.
    if (!in_view(*window, rect)) return;
    // Focused before it is drawn, so it shows the focus in this very frame.
    set_focus(id, window, show);
    focused_row_ = current_row_;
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

void FocusOrder::press_next_time(RemotePress press) {
    remote_ = std::move(press);
    // Time to scroll the button into view and press it there.
    remote_frames_left_ = 6;
}

const std::string* FocusOrder::remote_press_row() const {
    return remote_ && !remote_->row_key.empty() ? &remote_->row_key : nullptr;
}

void FocusOrder::aim_remote_press(ImGuiID id) {
    if (!remote_) return;
    remote_->button = id;
    remote_->row_key.clear();
}

void FocusOrder::end_frame() {
    if (remote_ && --remote_frames_left_ <= 0) remote_.reset();
    // A request waits one frame for its row; a list that is gone by then drops it.
    if (request_) {
        if (request_->fresh) {
            request_->fresh = false;
        } else {
            request_.reset();
        }
    }
    const ImGuiContext& g = *GImGui;
    const auto current = std::find_if(entries_.begin(), entries_.end(),
                                      [&](const Entry& entry) { return entry.id == g.NavId; });
    // A focused button that scrolled out of view, or whose row is no longer laid out, loses
    // the focus.
    if (g.NavId != 0 && (current == entries_.end() || !current->in_view)) {
        drop_focus(current != entries_.end() ? current->window : g.NavWindow);
    }
    seen_ = g.NavId != 0 && current != entries_.end() && current->in_view && !current->covered;
    if (move_ == 0) return;
    const auto target = move_target();
    if (!target) return;
    const Entry& entry = entries_[*target];
    focus(entry, true);
    focused_row_ = entry.row;
    seen_ = entry.in_view && !entry.covered;
}

std::optional<size_t> FocusOrder::move_target() const {
    // The buttons Tab goes round: those of an open modal dialog alone, else all of them.
    std::vector<size_t> order;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].behind_modal) order.push_back(i);
    }
    if (order.empty()) return std::nullopt;
    const long count = static_cast<long>(order.size());
    const auto at = [&](long position) { return order[static_cast<size_t>(position)]; };
    const ImGuiContext& g = *GImGui;
    for (long position = 0; g.NavId != 0 && position < count; ++position) {
        if (entries_[at(position)].id == g.NavId) return at((position + move_ + count) % count);
    }
    // The focus scrolled away: the first (or, going back, the last) button in view where it was.
    if (dropped_from_ != 0) {
        for (long step = 0; step < count; ++step) {
            const long position = move_ > 0 ? step : count - 1 - step;
            const Entry& entry = entries_[at(position)];
            if (entry.window->ID == dropped_from_ && entry.in_view) return at(position);
        }
    }
    return move_ > 0 ? order.front() : order.back();  // no focus yet: the first or the last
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
    dropped_from_ = 0;
}

void FocusOrder::drop_focus(ImGuiWindow* window) {
    ImGuiContext& g = *GImGui;
    g.NavId = 0;
    // The window would hand the same button back when it is focused again.
    if (window != nullptr) window->NavLastIds[0] = 0;
    g.NavDisableHighlight = true;
    shown_ = false;
    seen_ = false;
    focused_row_.reset();
    dropped_from_ = window != nullptr ? window->ID : 0;
}

void FocusOrder::scroll_into_view(const Entry& entry) {
    // The toolkit scrolls a rect into its window's inner rect, but draws (and we count as in
    // view) only what lies inside the clip rect a little within it: take that margin along.
    const ImGuiWindow& window = *entry.window;
    ImRect rect = entry.rect;
    rect.Expand(ImVec2(window.InnerClipRect.Min.x - window.InnerRect.Min.x + 1.0f,
                       window.InnerClipRect.Min.y - window.InnerRect.Min.y + 1.0f));
    ImGui::ScrollToRect(entry.window, rect,
                        ImGuiScrollFlags_KeepVisibleEdgeX | ImGuiScrollFlags_KeepVisibleEdgeY);
}

}  // namespace zintara::ui
