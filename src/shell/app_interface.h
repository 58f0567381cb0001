#pragma once
// What an application gives the window shell: one method, called once per frame.

#include <limits>

#include "ui/ui_context.h"

namespace zintara::shell {

// Per-frame information from the shell, and what the application asks of the next frames;
// applications may ignore it.
struct Frame {
    unsigned long long number = 0;  // frames drawn since start
    // Set by the application when the window shows something that changes without input (a
    // background job's progress): the shell draws again after this long if nothing else comes.
    double redraw_after_seconds = std::numeric_limits<double>::infinity();
};

class App {
  public:
    virtual ~App() = default;
    // Describes the whole window for this frame, inside the toolkit's current frame.
    virtual void update(ui::UiContext& context, Frame& frame) = 0;
};

}  // namespace zintara::shell
