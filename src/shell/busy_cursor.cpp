#include "shell/busy_cursor.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace zintara::shell {

BusyCursor::~BusyCursor() {
    if (wait_ != nullptr) SDL_FreeCursor(wait_);
}

void BusyCursor::begin() {
    if (depth_++ > 0) return;
    if (wait_ == nullptr) wait_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
    if (wait_ == nullptr) return;  // no such cursor here: the work still runs
    before_ = SDL_GetCursor();
    SDL_SetCursor(wait_);
    flush();
}

void BusyCursor::end() {
    if (depth_ == 0 || --depth_ > 0) return;
    // The toolkit sets its own pointer again in the next frame; until then, the one from before.
    if (wait_ != nullptr) SDL_SetCursor(before_ != nullptr ? before_ : SDL_GetDefaultCursor());
    flush();
}

void BusyCursor::flush() const {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        XFlush(info.info.x11.display);
    } else {
        SDL_PumpEvents();  // sends the other window systems' pending requests; events stay queued
    }
}

}  // namespace zintara::shell
