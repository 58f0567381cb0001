#pragma once
// Keyboard focus over the window's buttons in reading order, across the panel and the list:
// Tab / Shift+Tab move it, Enter and Space press the focused button. Buttons report themselves
// as they are laid out; a move lands at the end of the frame, once every button is known.
//
// A key presses only a button the user sees focused: wholly inside its scroll area and under no
// tooltip or popup, in the frame on screen when the key came and in the frame that presses it.
// While a modal dialog is open, only its own buttons take the focus and keys.
// A button that scrolling takes out of view loses the focus (and its highlight); Tab then
// starts again from the first button in view of that scroll area.

#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <string>
#include <vector>

namespace zintara::ui {

// A press an assistive program asked for: a button by its identity, or a list row's button by
// the row's key and the button's caption.
struct RemotePress {
    ImGuiID button = 0;
    std::string row_key;
    std::string caption;
};

class FocusOrder {
  public:
    // Reads this frame's keys. Called after the toolkit's new frame, before any button.
    void begin_frame();
    // Moves the focus when Tab asked for it. Called after the last button of the frame.
    void end_frame();

    // Called right before each button with the identity and the size it is going to have.
    void before_button(ImGuiID id, ImVec2 size);
    // Called right after each button with whether the pointer clicked it; returns whether the
    // button is pressed in this frame, by the pointer or by Enter / Space on the focus.
    bool add_button(bool clicked);
    // Whether the last button added was pressed by Enter / Space on the focus, not the pointer.
    bool last_press_was_key() const { return last_press_was_key_; }
    // Puts the focus, shown, on the button with this identity when it is next laid out, and
    // scrolls it into view: a dialog's safe choice as the dialog opens, so Enter presses that.
    void focus_next_time(ImGuiID id) { wanted_ = id; }

    // Presses a button as Enter on its focus would, with every check a key press has, once it
    // is laid out wholly in view and uncovered; scrolls it into view first. Dropped when no
    // such button comes within a few frames.
    void press_next_time(RemotePress press);
    // The key of the list row whose button a remote press waits for: the list lays that row
    // out and names the button with aim_remote_press.
    const std::string* remote_press_row() const;
    const std::string& remote_press_caption() const { return remote_->caption; }
    void aim_remote_press(ImGuiID id);

    // -1 (Shift+Tab), +1 (Tab) or 0: a list keeps the focused row's neighbours laid out then.
    int pending_move() const { return move_; }

    // A list's rows: the buttons laid out between row_begin(i) and row_end(i) belong to row i.
    void row_begin(int row);
    // `removed`: the row's entry left the list in this frame. When one of its buttons was pressed
    // then, the same button of the row that takes its place gets the focus.
    void row_end(int row, bool removed);
    // The row whose button has the focus (or last had it), if any.
    std::optional<int> focused_row() const { return focused_row_; }
    // The row a focus request waits for, clamped into a list of `row_count` rows.
    std::optional<int> requested_row(int row_count);

  private:
    struct Entry {
        ImGuiID id = 0;
        ImGuiWindow* window = nullptr;
        ImRect rect;
        bool pressed = false;
        std::optional<int> row;     // the list row it belongs to
        bool in_view = false;       // wholly inside its window's scroll area
        bool covered = false;       // under a tooltip or popup, wholly or in part
        bool behind_modal = false;  // a modal dialog is open and this is not one of its buttons
    };
    void focus(const Entry& entry, bool show);
    void set_focus(ImGuiID id, ImGuiWindow* window, bool show);
    void drop_focus(ImGuiWindow* window);
    std::optional<size_t> move_target() const;
    static void scroll_into_view(const Entry& entry);

    std::vector<Entry> entries_;  // this frame's buttons, in layout order
    int move_ = 0;
    ImGuiID key_press_ = 0;  // the focused button, when Enter or Space pressed it this frame
    ImGuiID wanted_ = 0;     // to be focused as soon as it is laid out, until it shows
    bool last_press_was_key_ = false;
    bool shown_ = false;        // the focus is highlighted: keys press the focused button
    bool seen_ = false;         // the focused button was in view and uncovered in the last frame
    ImGuiID dropped_from_ = 0;  // the window whose button lost the focus by scrolling
    std::optional<int> focused_row_;
    size_t row_first_entry_ = 0;
    std::optional<int> current_row_;
    struct Request {
        int row = 0;
        size_t button = 0;  // within the row
        bool show = false;  // the focus was shown when the press came
        bool fresh = true;  // made in this frame: the row is laid out in the next one
    };
    std::optional<Request> request_;
    std::optional<RemotePress> remote_;
    int remote_frames_left_ = 0;
};

}  // namespace zintara::ui
