#pragma once
// What an application gives the window shell: one method, called once per frame.

#include "ui/ui_context.h"

namespace zintara::shell {

// Per-frame information from the shell; applications may ignore it.
struct Frame {
    unsigned long long number = 0;  // frames drawn since start
};

class App {
  public:
    virtual ~App() = default;
    // Describes the whole window for this frame, inside the toolkit's current frame.
    virtual void update(ui::UiContext& context, Frame& frame) = 0;
};

}  // namespace zintara::shell
