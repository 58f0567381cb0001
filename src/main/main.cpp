#include <unistd.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "app/large_blocks.h"
#include "app/my_app.h"
#include "folder_dialog/folder_dialog.h"
#include "shell/blocked_frame.h"
#include "shell/window_shell.h"

namespace {

// The folder chooser lists the folder it shows, and GLib (before 2.76) keeps what that took in
// its own slices for the rest of the program: 7 MB after a folder of 100,000 files. Slices
// taken from malloc go back to it when freed, and the trim after a search hands them back.
// GLib reads G_SLICE as it loads, before main, so the program sets it and starts itself again,
// once. A user's own G_SLICE stands; where the new start fails, the program runs on as it is.
// It starts from its file's own path where it can, so that the process keeps its name (a
// start through /proc/self/exe would be called "exe" in ps, top and pkill).
void use_malloc_for_glib_slices(char** argv) {
    if (std::getenv("G_SLICE") != nullptr) return;
    setenv("G_SLICE", "always-malloc", 1);
    std::array<char, 4096> path{};
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    // A path cut short cannot be run; a file replaced since the start is named "... (deleted)".
    const bool whole = length > 0 && length < static_cast<ssize_t>(path.size() - 1);
    if (whole && !std::string_view(path.data()).ends_with(" (deleted)")) execv(path.data(), argv);
    execv("/proc/self/exe", argv);
}

}  // namespace

int main(int /*argc*/, char** argv) {
    use_malloc_for_glib_slices(argv);
    zintara::hand_large_blocks_back();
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
