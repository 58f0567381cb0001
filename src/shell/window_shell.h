#pragma once
// The desktop window: creates it, feeds it input, and asks the application to describe it.
// The only part of the program that touches SDL, OpenGL and the toolkit's backends.

#include <functional>
#include <memory>
#include <string_view>

#include "shell/app_interface.h"

namespace zintara::shell {

struct WindowOptions {
    float width = 800.0f;  // inner size, in points
    float height = 600.0f;
};

// Opens the window, runs until it is closed, and returns the process exit status: 0 once the
// user closes the window, non-zero (after a message on stderr) when the window cannot be set
// up. `factory` is called once the toolkit is ready; the application opens its own toolkit
// windows in update() (the display size is the window's size in points).
int run_app(std::string_view title, const WindowOptions& options,
            const std::function<std::unique_ptr<App>()>& factory);

}  // namespace zintara::shell
