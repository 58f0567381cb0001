#pragma once
// The line of toggles above the list, one per verdict group that occurs, each with its count
// ("Different 18", "Identical 3,012"): unchecking one hides those pairs from the list. The count
// of matches, the summary and the removal of identical copies go on counting every pair.

#include "app/my_app.h"
#include "ui/ui_context.h"

namespace zintara {

// On the status line's row, after its text (the window's smallest size has no room for a line
// of their own), while the list has verdicts: a group shows while it has pairs or is
// unchecked, so a hidden group can always be shown again.
void verdict_toggles(ui::UiContext& ui, MyApp& app);

}  // namespace zintara
