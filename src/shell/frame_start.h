#pragma once
// The start of a frame as the toolkit's SDL backend makes it, without its requests to the X
// server on every frame: the pointer's position comes from the events (see InputFeed), and
// the pointer's shape is sent only when the toolkit asks for another. A frame that changes
// nothing on screen (a pointer move within a name) then costs the window system nothing but
// the event itself. The pointer is not captured while a button is held: the X server already
// sends a drag's motion to the window it started in, and a capture held when a button's
// release opens the folder chooser would keep the pointer from the chooser.

#include <SDL.h>
#include <imgui.h>

#include <array>

namespace zintara::shell {

class FrameStart {
  public:
    FrameStart() = default;
    ~FrameStart();
    FrameStart(const FrameStart&) = delete;
    FrameStart& operator=(const FrameStart&) = delete;

    // Before ImGui::NewFrame: the time since the last frame, and the pointer's shape as the
    // last frame asked for it.
    void begin(ImGuiIO& io);

  private:
    SDL_Cursor* cursor_for(ImGuiMouseCursor shape);

    Uint64 last_counter_ = 0;
    ImGuiMouseCursor shape_ = ImGuiMouseCursor_COUNT;            // none sent yet
    std::array<SDL_Cursor*, ImGuiMouseCursor_COUNT> cursors_{};  // made on first use
};

}  // namespace zintara::shell
