#pragma once
// Hands SDL's input events to the toolkit so that every press acts where it happened, in order.
//
// The toolkit reads the pointer and buttons as a state per frame. Fed naively, a press whose
// frame is late (the window was busy) would act wherever the pointer is when the frame finally
// runs, and a quick press-release-press would merge into one state. So events are queued in
// arrival order and each frame takes only its share: pointer positions come from the events
// themselves, and at most one button change, one wheel turn and one change of each key go into
// a frame. The rest waits for the next frame, which the caller runs at once while pending().
//
// The toolkit's clock stays the frames' own, so presses replayed after a blocked frame come
// close together and the same spot pressed twice counts as a double-click. Besides, each left
// press is dated to when it arrived: just after the last frame drawn before it, however late the
// frame that replays it runs. A press made before a row was removed is thus known as such, and
// the list refuses it: it was aimed at rows that have since moved.

#include <SDL.h>
#include <imgui.h>

#include <array>
#include <cfloat>
#include <deque>
#include <limits>

namespace zintara::shell {

class InputFeed {
  public:
    // `window_units_per_point`: pointer events come in window coordinates, the toolkit works in
    // points (see GlWindow::window_units_per_point).
    explicit InputFeed(float window_units_per_point = 1.0f);

    // Keys are fed by SDL scancode: tells the toolkit which scancodes its keys are.
    static void map_keys(ImGuiIO& io);

    // Queues one event if it is input for the toolkit; false for anything else.
    bool push(const SDL_Event& event);

    // Writes the next frame's share of the queue into `io`: after the platform backend's
    // NewFrame (which reads the pointer from the system) and before the toolkit's.
    void feed(ImGuiIO& io);
    // When the left press fed last arrived, in toolkit time; infinity before the first.
    double left_press_arrived() const { return left_press_arrived_; }

    // Events wait for another frame.
    bool pending() const { return !queue_.empty(); }

  private:
    // Per frame: what has already changed, so a second change waits.
    struct FrameShare {
        bool button_changed = false;
        bool wheel_turned = false;
        std::array<bool, SDL_NUM_SCANCODES> key_changed{};
    };
    struct Queued {
        SDL_Event event;
        double arrived;  // toolkit time of the last frame drawn before it came
    };
    // Applies `queued` to the frame unless it must wait; false means stop here.
    bool apply(const Queued& queued, ImGuiIO& io, FrameShare& share);
    ImVec2 to_points(Sint32 x, Sint32 y) const;

    float units_per_point_;
    std::deque<Queued> queue_;
    double left_press_arrived_ = std::numeric_limits<double>::infinity();
    ImVec2 pointer_{-FLT_MAX, -FLT_MAX};  // outside the window until it is entered
    std::array<bool, 5> buttons_{};       // the toolkit's left, right, middle, X1, X2
};

}  // namespace zintara::shell
