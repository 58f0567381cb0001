#pragma once
// Which presses of a Remove button count as the user aiming at it.

namespace zintara {

// What the toolkit knows about the press a button just reported.
struct PressFacts {
    bool from_keyboard = false;  // activated through keyboard focus, not the pointer
    int click_count = 0;         // 1 for a single click, 2 for the second of a double-click, ...
    double down_time = 0.0;      // toolkit time at which the pointer button went down
};

// The facts of the press the last button item reported; read right after the button.
PressFacts facts_of_last_press();

// A keyboard activation acts on the focused button the user sees. A pointer press counts only as
// a single click (the second click of a double-click lands on whatever moved under the pointer
// after the first) that went down after the last removal (rows may have moved up under it).
bool press_was_aimed(const PressFacts& press, double last_removal_time);

}  // namespace zintara
