/*
 * Feeds the toolkit's clock and keeps the system pointer in the shape the toolkit asks for.
 * begin() compares the requested shape with the last one handled and calls SDL's cursor functions
 * only on a change; a cursor is made once per shape and freed with the object.
 */
#include "shell/frame_start.h"

#include <algorithm>

namespace zintara::shell {

namespace {

SDL_SystemCursor system_cursor(ImGuiMouseCursor shape) {
    switch (shape) {
        case ImGuiMouseCursor_TextInput:
            return SDL_SYSTEM_CURSOR_IBEAM;
        case ImGuiMouseCursor_ResizeAll:
            return SDL_SYSTEM_CURSOR_SIZEALL;
        case ImGuiMouseCursor_ResizeNS:
            return SDL_SYSTEM_CURSOR_SIZENS;
        case ImGuiMouseCursor_ResizeEW:
            return SDL_SYSTEM_CURSOR_SIZEWE;
        case ImGuiMouseCursor_ResizeNESW:
            return SDL_SYSTEM_CURSOR_SIZENESW;
        case ImGuiMouseCursor_ResizeNWSE:
            return SDL_SYSTEM_CURSOR_SIZENWSE;
        case ImGuiMouseCursor_Hand:
            return SDL_SYSTEM_CURSOR_HAND;
        case ImGuiMouseCursor_NotAllowed:
            return SDL_SYSTEM_CURSOR_NO;
        default:
            return SDL_SYSTEM_CURSOR_ARROW;
    }
}

}  // namespace

FrameStart::~FrameStart() {
    for (SDL_Cursor* cursor : cursors_) {
        if (cursor != nullptr) SDL_FreeCursor(cursor);
    }
}

SDL_Cursor* FrameStart::cursor_for(ImGuiMouseCursor shape) {
    // The shape is an index here, so ImGuiMouseCursor_None (-1) must not reach this; begin()
    // returns before that.
    SDL_Cursor*& cursor = cursors_[static_cast<size_t>(shape)];
    if (cursor == nullptr) cursor = SDL_CreateSystemCursor(system_cursor(shape));
    return cursor;
}

void FrameStart::begin(ImGuiIO& io) {
    const Uint64 now = SDL_GetPerformanceCounter();
    // The first frame has no earlier count to subtract, so it passes for a sixtieth of a second.
    const double seconds = last_counter_ == 0
                               ? 1.0 / 60.0
                               : static_cast<double>(now - last_counter_) /
                                     static_cast<double>(SDL_GetPerformanceFrequency());
    // The toolkit needs time to pass between frames, however close they come.
    io.DeltaTime = static_cast<float>(std::max(seconds, 1e-6));
    last_counter_ = now;

    // NewFrame sets the shape back to the arrow, so the request must be read before it.
    const ImGuiMouseCursor shape = ImGui::GetMouseCursor();
    if (shape == shape_) return;
    shape_ = shape;
    if (shape == ImGuiMouseCursor_None) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    // If the cursor cannot be made, the old shape stays, but the pointer is still shown again
    // after a hidden one.
    if (SDL_Cursor* cursor = cursor_for(shape)) SDL_SetCursor(cursor);
    SDL_ShowCursor(SDL_ENABLE);
}

}  // namespace zintara::shell
