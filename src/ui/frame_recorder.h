#pragma once
// A log of the widgets a frame laid out, with their texts and rectangles. Tests install one to
// read what the window shows and aim simulated clicks at a widget; the accessibility bridge
// installs one to describe the window to assistive programs.

#include <imgui.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zintara::ui {

enum class WidgetKind { Label, MonoLabel, Button, Image, Separator };

struct RecordedWidget {
    WidgetKind kind;
    std::string text;  // caption or label text; for an image, "image"
    ImVec2 min;        // screen rectangle, in points
    ImVec2 max;
    bool in_tooltip = false;
    ImGuiID id = 0;          // the toolkit's identity, for widgets that have one (buttons)
    ImGuiID window = 0;      // the toolkit window it was laid out in
    bool disabled = false;   // shown but not pressable
    bool focused = false;    // holds the keyboard focus
    int row = -1;            // the list row it belongs to, or -1
    bool in_modal = false;   // inside a modal dialog
    bool checkable = false;  // a check box: a button that keeps a state
    bool checked = false;    // with `checkable`
    // A label in the focus order that Enter / Space or a click acts on (a pair's name).
    bool activatable = false;
    // What this text tells that is news, to be read out to who cannot see it when it changes
    // (a count, a result, an error); empty for text that is only there to be read.
    std::string news{};
};

// The identity a list row's name takes within its row, which a remote press aims at.
inline constexpr const char* kRowNameId = "##name";

// One pair of the list as its row shows it, whether or not the row is laid out.
struct RecordedRow {
    std::string key;  // identifies the pair while it is listed
    // Name, verdict, then per side (A, then B) the size and the date.
    std::array<std::string, 6> texts;
};

// The scrolling list: its rows can be read by index without laying them out.
struct RecordedTable {
    ImVec2 min;  // the list's frame, in points
    ImVec2 max;
    int row_count = 0;
    bool buttons_enabled = true;                                     // the rows' Remove buttons
    std::function<std::optional<RecordedRow>(int)> row;              // by index; none past the end
    std::function<std::optional<int>(const std::string&)> index_of;  // a key's row, if listed
    std::vector<int> removed_rows;  // rows whose pair left the list in this frame
    // Changes when the rows were rearranged other than by the removals above (pairs hidden
    // or shown again): what was read of them before no longer holds.
    uint64_t arrangement = 0;
    size_t widgets_before = 0;  // where the list lies among the frame's widgets
};

// A modal dialog open in this frame.
struct RecordedDialog {
    std::string title;
    ImVec2 min;
    ImVec2 max;
};

struct FrameRecorder {
    std::vector<RecordedWidget> widgets;
    int current_row = -1;  // set by the list around each row it lays out
    std::optional<RecordedTable> table;
    std::optional<RecordedDialog> dialog;

    void clear() {
        widgets.clear();
        current_row = -1;
        table.reset();
        dialog.reset();
    }
};

}  // namespace zintara::ui
