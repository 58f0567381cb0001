#pragma once
// A frame that runs a nested event loop of its own (the folder chooser) still owns the window:
// the desktop pings it to see that it lives, and a request to quit must still end the program.

#include <SDL.h>

namespace zintara::shell {

// True for every event that asks the program to end: SIGTERM and SIGINT (SDL turns them into
// SDL_QUIT), the window's close button, the window destroyed by another client.
bool is_close_request(const SDL_Event& event, SDL_Window* window);

// The window keep_window_answering() looks after; null when there is none.
void set_blocked_frame_window(SDL_Window* window);

// Call every few tenths of a second from a nested loop, on the GUI thread. Lets SDL handle the
// window system's messages (it answers _NET_WM_PING) and ends the process with status 0 when
// one of them, or a signal, asks to quit. Everything else stays queued for the frames after.
void keep_window_answering();

}  // namespace zintara::shell
