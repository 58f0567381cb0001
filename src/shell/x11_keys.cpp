// The one place that reads X11's raw key events, for the assistive programs' key listeners.

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>

#include "shell/key_snoop.h"

namespace zintara::shell {

std::optional<accessibility::KeyEvent> x11_key_of(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr) return std::nullopt;
    const SDL_SysWMmsg& message = *event.syswm.msg;
    if (message.subsystem != SDL_SYSWM_X11) return std::nullopt;
    XEvent raw = message.msg.x11.event;
    if (raw.type != KeyPress && raw.type != KeyRelease) return std::nullopt;
    XKeyEvent& x_key = raw.xkey;
    std::array<char, 32> typed{};
    KeySym keysym = NoSymbol;
    const int length =
        XLookupString(&x_key, typed.data(), static_cast<int>(typed.size()) - 1, &keysym, nullptr);
    accessibility::KeyEvent key;
    key.press = raw.type == KeyPress;
    key.modifiers = x_key.state;
    key.keysym = static_cast<uint32_t>(keysym);
    key.keycode = x_key.keycode;
    key.time_ms = static_cast<uint32_t>(x_key.time);
    // As toolkits hand keys on: the typed text for a printable key or one with Control held,
    // else the key's name, which is what screen readers match their commands against.
    const bool printable =
        length > 0 && static_cast<unsigned char>(typed[0]) > 0x20 && typed[0] != 0x7f;
    if (length > 0 && (printable || (x_key.state & ControlMask) != 0)) {
        key.text.assign(typed.data(), static_cast<size_t>(length));
    } else if (const char* name = XKeysymToString(keysym)) {
        key.text = name;
    }
    return key;
}

}  // namespace zintara::shell
