#include "shell/desktop_display.h"

#include <SDL.h>

namespace zintara::shell {

bool require_desktop_display() {
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    if (chosen != nullptr && *chosen != '\0') return false;
    // SDL tries the names in order, as its own default order would.
    return SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland") == SDL_TRUE;
}

const char* no_display_message() {
    return "no display: neither an X11 server (DISPLAY) nor a Wayland compositor "
           "(WAYLAND_DISPLAY) can be reached";
}

}  // namespace zintara::shell
