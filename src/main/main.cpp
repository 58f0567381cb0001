#include <malloc.h>

#include <memory>

#include "app/my_app.h"
#include "folder_dialog/folder_dialog.h"
#include "shell/blocked_frame.h"
#include "shell/window_shell.h"

int main() {
    // Blocks of 128 KiB and more are mapped on their own and handed back when freed, as glibc
    // does until its first large free: left to itself it then keeps up to 64 MiB freed in every
    // worker's arena, which a long list's search and comparison leave behind for good.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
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
