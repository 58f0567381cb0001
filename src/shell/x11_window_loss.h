#pragma once
// Another X client may destroy the window outright (xdotool windowclose, a window manager
// going away). Xlib reports that as an error, and its default handler exits with status 1;
// for this program the window is simply closed, so that becomes an ordinary quit.

#include <SDL.h>

namespace zintara::shell {

// From now on, X errors about `window` push an SDL_QUIT instead of ending the process; other
// errors go to the handler that was installed before. Stays installed for the rest of the
// run, since errors about the lost window can still arrive while SDL shuts down (SDL_Quit
// restores Xlib's own handler). Does nothing unless SDL runs on X11.
void quit_when_window_destroyed(SDL_Window* window);

}  // namespace zintara::shell
