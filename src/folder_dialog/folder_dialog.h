#pragma once
// The desktop's native folder chooser.

#include <functional>
#include <optional>
#include <string>

namespace zintara {

// Shows a modal chooser; returns the chosen folder's path, or nothing (cancelled, closed,
// no GTK, or a path that is not valid UTF-8).
std::optional<std::string> choose_folder();

// The seam through which the application asks for a folder; tests supply a scripted one.
using FolderChooser = std::function<std::optional<std::string>()>;

}  // namespace zintara
