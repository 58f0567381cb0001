#include <memory>

#include "app/my_app.h"
#include "folder_dialog/folder_dialog.h"
#include "shell/blocked_frame.h"
#include "shell/window_shell.h"

int main() {
    zintara::shell::WindowOptions options;
    options.width = 320.0f;
    options.height = 240.0f;
    return zintara::shell::run_app("Zintara!", options, [] {
        // The window keeps answering the desktop, and a quit still ends the program, while
        // the chooser is open.
        return std::make_unique<zintara::MyApp>(
            [] { return zintara::choose_folder_calling(zintara::shell::keep_window_answering); });
    });
}
