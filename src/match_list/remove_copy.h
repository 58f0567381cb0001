#pragma once
// What a press of a pair's "Remove from A" or "Remove from B" does, wherever the button is: the
// press must be aimed, and the copy must still be the one the list shows.

#include <vector>

#include "compare/comparison.h"
#include "match_list/match_row.h"
#include "matching/file.h"
#include "ui/ui_context.h"

namespace zintara {

enum class Removal { None, Done, Refused };

// Called right after the button reported a press. Deletes the side's copy when the press was
// aimed at it (see press_gate.h) and delete_side allows it: the pair then leaves `files`, the
// removal time is noted and `verdicts` learns of it. A refusal is printed and put in the status,
// and the pair is judged again, as its copies probably changed.
Removal remove_pressed_copy(ui::UiContext& ui, bool side_a, std::vector<File>& files,
                            const MatchListFolders& folders, const File& pair,
                            DeletionRecord& record, Comparison& verdicts);

}  // namespace zintara
