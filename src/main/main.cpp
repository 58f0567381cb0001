#include <memory>

#include "app/my_app.h"
#include "shell/window_shell.h"

int main() {
    zintara::shell::WindowOptions options;
    options.width = 320.0f;
    options.height = 240.0f;
    return zintara::shell::run_app("Zintara!", options,
                                   [] { return std::make_unique<zintara::MyApp>(); });
}
