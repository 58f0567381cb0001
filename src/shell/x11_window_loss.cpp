#include "shell/x11_window_loss.h"

#include <SDL_syswm.h>

#include <cstdio>

namespace zintara::shell {

namespace {

// Xlib's error handler takes no context argument, so the watched window has to live here.
// Only the thread running the event loop touches these.
XErrorHandler xlib_handler = nullptr;
XID watched_window = 0;
bool quit_sent = false;

int on_x_error(Display* display, XErrorEvent* error) {
    if (watched_window == 0 || error->resourceid != watched_window) {
        return xlib_handler != nullptr ? xlib_handler(display, error) : 0;
    }
    if (error->error_code != BadWindow && error->error_code != BadDrawable) {
        // The window is still there: a request about it failed (a focus or size change that
        // raced another client's). Not worth ending for, but never silently ignored.
        char text[160] = "";
        XGetErrorText(display, error->error_code, text, sizeof text);
        std::fprintf(stderr, "zintara: the window system refused a request (%s), going on\n", text);
        return 0;
    }
    if (!quit_sent) {
        quit_sent = true;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    return 0;
}

}  // namespace

void install_window_loss_handler() {
    const XErrorHandler replaced = XSetErrorHandler(on_x_error);
    if (replaced != on_x_error) xlib_handler = replaced;
}

void quit_when_window_destroyed(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    watched_window = info.info.x11.window;
    quit_sent = false;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool is_window_destroyed(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || watched_window == 0) return false;
    const SDL_SysWMmsg* message = event.syswm.msg;
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& x_event = message->msg.x11.event;
    return x_event.type == DestroyNotify && x_event.xdestroywindow.window == watched_window;
}

}  // namespace zintara::shell
