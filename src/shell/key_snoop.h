#pragma once
// Keys go to the assistive programs before the window acts on them, as in any toolkit: a
// screen reader's own commands (keypad keys, Insert or Caps Lock with another key) are its
// alone. The window system's raw key events come first, each followed by the SDL events made
// from it; when a raw key is consumed, its SDL events are dropped.

#include <SDL.h>

#include <functional>
#include <optional>

#include "accessibility/key_event.h"

namespace zintara::shell {

class KeySnoop {
  public:
    // `raw_key` reads a raw window-system event (SDL_SYSWMEVENT) as a key, if it is one;
    // `consumed` asks the assistive programs about it.
    using RawKey = std::function<std::optional<accessibility::KeyEvent>(const SDL_Event&)>;
    using Consumed = std::function<bool(const accessibility::KeyEvent&)>;
    KeySnoop(RawKey raw_key, Consumed consumed)
        : raw_key_(std::move(raw_key)), consumed_(std::move(consumed)) {}

    // Whether `event` goes on to the window: false for raw key events, and for the key and
    // text events of a consumed key.
    bool passes(const SDL_Event& event);

  private:
    RawKey raw_key_;
    Consumed consumed_;
    bool dropping_ = false;  // the last raw key was consumed
};

// The raw X11 key event inside an SDL_SYSWMEVENT, read as the window system's keyboard map
// says; none for other events and other window systems.
std::optional<accessibility::KeyEvent> x11_key_of(const SDL_Event& event);

}  // namespace zintara::shell
