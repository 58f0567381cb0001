#include "shell/input_feed.h"

#include <cfloat>

namespace zintara::shell {

namespace {

// A moment after a frame's time, before the next frame's: frames are far more than this apart.
constexpr double kAfterFrame = 1e-6;

// The toolkit's button index for an SDL button, or -1 for buttons it does not know.
int toolkit_button(Uint8 sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        case SDL_BUTTON_X1:
            return 3;
        case SDL_BUTTON_X2:
            return 4;
        default:
            return -1;
    }
}

}  // namespace

void InputFeed::map_keys(ImGuiIO& io) {
    io.KeyMap[ImGuiKey_Tab] = SDL_SCANCODE_TAB;
    io.KeyMap[ImGuiKey_LeftArrow] = SDL_SCANCODE_LEFT;
    io.KeyMap[ImGuiKey_RightArrow] = SDL_SCANCODE_RIGHT;
    io.KeyMap[ImGuiKey_UpArrow] = SDL_SCANCODE_UP;
    io.KeyMap[ImGuiKey_DownArrow] = SDL_SCANCODE_DOWN;
    io.KeyMap[ImGuiKey_PageUp] = SDL_SCANCODE_PAGEUP;
    io.KeyMap[ImGuiKey_PageDown] = SDL_SCANCODE_PAGEDOWN;
    io.KeyMap[ImGuiKey_Home] = SDL_SCANCODE_HOME;
    io.KeyMap[ImGuiKey_End] = SDL_SCANCODE_END;
    io.KeyMap[ImGuiKey_Insert] = SDL_SCANCODE_INSERT;
    io.KeyMap[ImGuiKey_Delete] = SDL_SCANCODE_DELETE;
    io.KeyMap[ImGuiKey_Backspace] = SDL_SCANCODE_BACKSPACE;
    io.KeyMap[ImGuiKey_Space] = SDL_SCANCODE_SPACE;
    io.KeyMap[ImGuiKey_Enter] = SDL_SCANCODE_RETURN;
    io.KeyMap[ImGuiKey_Escape] = SDL_SCANCODE_ESCAPE;
    io.KeyMap[ImGuiKey_KeyPadEnter] = SDL_SCANCODE_KP_ENTER;
    io.KeyMap[ImGuiKey_A] = SDL_SCANCODE_A;
    io.KeyMap[ImGuiKey_C] = SDL_SCANCODE_C;
    io.KeyMap[ImGuiKey_V] = SDL_SCANCODE_V;
    io.KeyMap[ImGuiKey_X] = SDL_SCANCODE_X;
    io.KeyMap[ImGuiKey_Y] = SDL_SCANCODE_Y;
    io.KeyMap[ImGuiKey_Z] = SDL_SCANCODE_Z;
}

InputFeed::InputFeed(float window_units_per_point) : units_per_point_(window_units_per_point) {}

ImVec2 InputFeed::to_points(Sint32 x, Sint32 y) const {
    return ImVec2(static_cast<float>(x) / units_per_point_,
                  static_cast<float>(y) / units_per_point_);
}

bool InputFeed::push(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
        case SDL_TEXTINPUT:
            break;
        case SDL_KEYDOWN:
            // A held key sends repeats; the toolkit times its own repeats from the key's state,
            // and a repeat must never act as a new press (a held Space removes one copy).
            if (event.key.repeat != 0) return true;
            break;
        case SDL_KEYUP:
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_LEAVE:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    break;
                default:
                    return false;
            }
            break;
        default:
            return false;
    }
    // Between frames the toolkit's clock still shows the last frame drawn; the event came after
    // it. (No toolkit yet: nothing has been drawn, so nothing can have moved.)
    const double last_frame = ImGui::GetCurrentContext() != nullptr ? ImGui::GetTime() : 0.0;
    queue_.push_back(Queued{event, last_frame});
    return true;
}

bool InputFeed::apply(const Queued& queued, ImGuiIO& io, FrameShare& share) {
    const SDL_Event& event = queued.event;
    switch (event.type) {
        case SDL_MOUSEMOTION:
            // A position after a button change or a wheel turn would move where they act.
            if (share.button_changed || share.wheel_turned) return false;
            pointer_ = to_points(event.motion.x, event.motion.y);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // A wheel turn before the press would scroll what the press lands on.
            if (share.button_changed || share.wheel_turned) return false;
            const int button = toolkit_button(event.button.button);
            pointer_ = to_points(event.button.x, event.button.y);
            if (button < 0) return true;
            buttons_[static_cast<size_t>(button)] = event.type == SDL_MOUSEBUTTONDOWN;
            if (button == 0 && event.type == SDL_MOUSEBUTTONDOWN) {
                // Later than the frame drawn before it: a row removed in that frame was on
                // screen when the press came.
                left_press_arrived_ = queued.arrived + kAfterFrame;
            }
            share.button_changed = true;
            return true;
        }
        case SDL_MOUSEWHEEL: {
            if (share.button_changed) return false;
            pointer_ = to_points(event.wheel.mouseX, event.wheel.mouseY);
            const int flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            const int x = event.wheel.x * flip;
            const int y = event.wheel.y * flip;
            // One step per notch, as the toolkit's own backend gives.
            io.MouseWheelH += static_cast<float>((x > 0) - (x < 0));
            io.MouseWheel += static_cast<float>((y > 0) - (y < 0));
            share.wheel_turned = true;
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const int code = event.key.keysym.scancode;
            if (code < 0 || code >= SDL_NUM_SCANCODES) return true;
            // A press and release within one frame would never show the key as pressed.
            if (share.key_changed[static_cast<size_t>(code)]) return false;
            share.key_changed[static_cast<size_t>(code)] = true;
            io.KeysDown[code] = event.type == SDL_KEYDOWN;
            const Uint16 mod = event.key.keysym.mod;
            io.KeyShift = (mod & KMOD_SHIFT) != 0;
            io.KeyCtrl = (mod & KMOD_CTRL) != 0;
            io.KeyAlt = (mod & KMOD_ALT) != 0;
            io.KeySuper = (mod & KMOD_GUI) != 0;
            return true;
        }
        case SDL_TEXTINPUT:
            io.AddInputCharactersUTF8(event.text.text);
            return true;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
                if (share.button_changed || share.wheel_turned) return false;
                // While a button is held the pointer is captured and its motion still comes.
                bool held = false;
                for (const bool down : buttons_) held = held || down;
                if (!held) pointer_ = ImVec2(-FLT_MAX, -FLT_MAX);
            } else {
                io.AddFocusEvent(event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
            }
            return true;
        default:
            return true;
    }
}

void InputFeed::feed(ImGuiIO& io) {
    FrameShare share;
    while (!queue_.empty() && apply(queue_.front(), io, share)) queue_.pop_front();
    io.MousePos = pointer_;
    for (size_t i = 0; i < buttons_.size(); ++i) io.MouseDown[i] = buttons_[i];
}

}  // namespace zintara::shell
