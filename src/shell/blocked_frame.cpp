#include "shell/blocked_frame.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "shell/x11_window_loss.h"

namespace zintara::shell {

namespace {

// The nested loop calls back without context, so the window lives here; only the GUI thread
// touches it.
SDL_Window* blocked_window = nullptr;

bool close_requested() {
    if (SDL_HasEvent(SDL_QUIT) == SDL_TRUE) return true;
    // Look at the queued window events without taking them: the frames after still get them.
    std::array<SDL_Event, 256> events;
    const int count = SDL_PeepEvents(events.data(), static_cast<int>(events.size()), SDL_PEEKEVENT,
                                     SDL_WINDOWEVENT, SDL_SYSWMEVENT);
    for (int i = 0; i < count; ++i) {
        if (is_close_request(events[static_cast<size_t>(i)], blocked_window)) return true;
    }
    return false;
}

}  // namespace

bool is_close_request(const SDL_Event& event, SDL_Window* window) {
    if (event.type == SDL_QUIT || is_window_destroyed(event)) return true;
    return window != nullptr && event.type == SDL_WINDOWEVENT &&
           event.window.event == SDL_WINDOWEVENT_CLOSE &&
           event.window.windowID == SDL_GetWindowID(window);
}

void set_blocked_frame_window(SDL_Window* window) { blocked_window = window; }

void keep_window_answering() {
    if (blocked_window == nullptr) return;
    SDL_PumpEvents();
    if (!close_requested()) return;
    // The frame cannot be unwound from inside another library's loop; nothing is kept between
    // runs, so ending here loses nothing.
    std::fflush(nullptr);
    std::exit(0);
}

}  // namespace zintara::shell
