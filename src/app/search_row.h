#pragma once
// The search row and the search behind it: "Find matching files" starts the search on the work
// room (inline when there is none); while it runs the row shows how many entries were read and
// a "Cancel" button (Escape does the same); its list and count appear once it has finished.

#include <cstdint>
#include <string>

#include "app/my_app.h"
#include "ui/ui_context.h"

namespace zintara {

// At the start of a frame: shows a search that has finished since the last frame, unless it
// was for folders no longer chosen.
void take_finished_search(MyApp& app);
// Stops a running search, if any: the list stays empty and no count shows. Without one,
// nothing changes.
void cancel_search(MyApp& app);
// The button, then the count, or "Cancel" and the progress while a search runs.
void search_row(ui::UiContext& ui, MyApp& app);

}  // namespace zintara
