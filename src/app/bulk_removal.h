#pragma once
// Removing every identical copy from one side at once. Once a pair is judged identical, the line
// kept under the list shows "Remove identical from A" and "Remove identical from B"; a click
// asks first, inside the window, and "Remove" then removes that side's copy of each pair judged
// identical at that moment, on the work room, while the status line counts and "Stop" ends it
// early. When it ends, the removed pairs leave the list.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/my_app.h"
#include "match_list/remove_identical.h"
#include "ui/ui_context.h"

namespace zintara {

IdenticalTally tally_identical(const std::vector<File>& files, const Comparison& comparison,
                               RemovalSide side, size_t names_wanted);

// Every listed pair judged identical right now, with the states the comparison judged, to
// remove `side`'s copies from the folders the list was found in.
RemovalPlan identical_plan(const MyApp& app, RemovalSide side);

// At the start of a frame: a removal that has ended takes its pairs out of the list.
void take_finished_removal(MyApp& app);

// The line kept under the list for the two buttons, or for "Stop" while the removal runs: as
// high as a button even when it shows none, so the list never changes size when they appear.
void bulk_removal_line(ui::UiContext& ui, MyApp& app);

// The confirmation, while it is open. Laid out after the rest of the panel.
void bulk_removal_confirmation(ui::UiContext& ui, MyApp& app);

// "Removing {i} of {n}…" while the removal runs.
std::optional<std::string> removal_progress(const MyApp& app);

}  // namespace zintara
