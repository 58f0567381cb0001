#pragma once
// The tooltip of a pair's name: folder A's copy and folder B's copy side by side.

#include <optional>
#include <string>
#include <vector>

#include "matching/file_state.h"
#include "ui/ui_context.h"

namespace zintara {

// The states the preview found both files in, as far as it has looked at them: none for a
// side it could not open, or whose look has not come back yet.
struct PreviewSeen {
    std::optional<FileState> a;
    std::optional<FileState> b;
};

// Lays out, left to right: A's picture, a vertical separator, B's picture. Each picture is
// 400 points wide; a copy that is no readable picture shows "Unknown type". A preview kept in
// `ui.previews` for the file is shown at once. With a room in `ui.room`, files are read only
// by its jobs: a picture not ready yet shows as a dim placeholder of its size, and the
// picture replaces it in a later frame. Without one, both files are opened on every call and
// those not kept are decoded here. Every texture is released before returning. Returns the
// states the files were found in.
PreviewSeen show_preview(ui::UiContext& ui, const std::string& full_path_a,
                         const std::string& full_path_b);

// While the pointer rests on a name: prepares the previews of these files (the rows around
// it) in the background, after a short rest, at the lowest priority. Nothing without a room.
void prepare_ahead(ui::UiContext& ui, const std::vector<std::string>& full_paths);

// Once a frame, after the list's rows: stops the preparations no row asked for in this frame,
// so the pointer moving on or the list changing stops them.
void settle_previews(ui::UiContext& ui);

}  // namespace zintara
