#pragma once
// A key press or release as the window system reported it, in the terms assistive programs'
// key listeners use: X keysyms, hardware key codes and the modifier mask.

#include <cstdint>
#include <string>

namespace zintara::accessibility {

struct KeyEvent {
    bool press = true;       // false: released
    uint32_t modifiers = 0;  // the modifier mask as the key went down or up (Shift = 1, ...)
    uint32_t keysym = 0;     // e.g. 0xff8d for the keypad's Enter
    uint32_t keycode = 0;    // the hardware key code
    std::string text;        // what the key types, or else the keysym's name ("KP_Enter")
    uint32_t time_ms = 0;    // the window system's time stamp
};

}  // namespace zintara::accessibility
