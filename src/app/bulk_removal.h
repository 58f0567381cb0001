#pragma once
// Removing copies from one side by rules. Once a search listed pairs, the line kept under the
// list shows "Remove copies from A…" and "Remove copies from B…"; each asks first, inside the
// window: which rules select copies (each with what it would take), what no rule ever takes, and
// every copy the checked rules select. Confirming removes those copies on the work room, while
// the status line counts and "Stop" ends it early. When it ends, the removed pairs leave the list.

#include <optional>
#include <string>

#include "app/my_app.h"
#include "match_list/copy_rules.h"
#include "match_list/remove_identical.h"
#include "ui/ui_context.h"

namespace zintara {

// The copies `selection` names, with the states the comparison judged, to remove from the
// folders the list was found in.
RemovalPlan copies_plan(const MyApp& app, const CopySelection& selection);

// At the start of a frame: a removal that has ended takes its pairs out of the list.
void take_finished_removal(MyApp& app);

// The line kept under the list for the two buttons, or for "Stop" while the removal runs: as
// high as a button even when it shows none, so the list never changes size when they appear.
void bulk_removal_line(ui::UiContext& ui, MyApp& app);

// The question, while it is open. Laid out after the rest of the panel.
void bulk_removal_question(ui::UiContext& ui, MyApp& app);

// "Removing {i} of {n}…" while the removal runs.
std::optional<std::string> removal_progress(const MyApp& app);

// "Remove 3,136 copies from B (14.8 GB)", "Remove 1 copy from A (512 bytes)".
std::string confirm_caption(size_t count, uint64_t bytes, RemovalSide side);

}  // namespace zintara
