#pragma once
// The desktop's native folder chooser.

#include <functional>
#include <optional>
#include <string>

namespace zintara {

// Shows a modal chooser; returns the chosen folder's path, or nothing (cancelled, closed,
// no GTK, or a path that is not valid UTF-8).
std::optional<std::string> choose_folder();

// The same, calling `while_open` about ten times a second while the chooser waits for the user:
// the chooser runs its own event loop inside the frame, and the program's window still has to
// answer the desktop meanwhile.
std::optional<std::string> choose_folder_calling(void (*while_open)());

// The seam through which the application asks for a folder; tests supply a scripted one.
using FolderChooser = std::function<std::optional<std::string>()>;

}  // namespace zintara
