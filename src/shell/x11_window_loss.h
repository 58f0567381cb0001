#pragma once
// Another X client may destroy the window outright (xdotool windowclose, a window manager
// going away). Xlib reports that as an error, and its default handler exits with status 1;
// for this program the window is simply closed, so that becomes an ordinary quit.

#include <SDL.h>

namespace zintara::shell {

// Call before SDL_Init. SDL keeps the handler it finds as the one it forwards errors to and
// restores at SDL_Quit, so this one also sees errors about the lost window that arrive while
// SDL shuts down. Errors about anything else go on to the handler it replaced.
//
// Call it again after anything that may have set a handler of its own: GTK does when the
// folder chooser first starts, and its handler ignores errors about displays it did not open.
void install_window_loss_handler();

// From now on, X errors saying `window` is gone push one SDL_QUIT instead of ending the
// process (other errors about it are reported and let pass), and
// its destruction is reported as a window-system event (see is_window_destroyed).
// Does nothing unless SDL runs on X11.
void quit_when_window_destroyed(SDL_Window* window);

// True for the X11 event that says the watched window was destroyed by another client. Acting
// on it at once spares drawing into a window that no longer exists.
bool is_window_destroyed(const SDL_Event& event);

}  // namespace zintara::shell
