#pragma once
// Only a desktop display will do: without one SDL falls back to drivers that draw where no one
// sees (an offscreen buffer, a bare console), and the program would run on invisibly.

namespace zintara::shell {

// Call before SDL_Init: limits SDL to X11 and Wayland, unless SDL_VIDEODRIVER names a driver
// (someone chose one on purpose). True when the limit was set.
bool require_desktop_display();

// The line for stderr when SDL_Init failed under that limit.
const char* no_display_message();

}  // namespace zintara::shell
