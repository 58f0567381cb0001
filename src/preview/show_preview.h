#pragma once
// The tooltip of a pair's name: folder A's copy and folder B's copy side by side.

#include <string>

#include "ui/ui_context.h"

namespace zintara {

// Lays out, left to right: A's picture, a vertical separator, B's picture. Each picture is
// 400 points wide; a copy that is no readable picture shows "Unknown type". Both files are
// opened on every call; one whose state matches a preview kept in `ui.previews` is not read
// again, the others are read and decoded, both at once. Every texture is released and every
// file closed before returning.
void show_preview(ui::UiContext& ui, const std::string& full_path_a,
                  const std::string& full_path_b);

}  // namespace zintara
