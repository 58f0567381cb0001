#pragma once
// The scrolling list of pairs, inside a frame below the panel's controls.

#include <string>
#include <vector>

#include "match_list/list_scroll.h"
#include "match_list/match_row.h"
#include "match_list/row_columns.h"
#include "match_list/shown_rows.h"
#include "matching/file.h"
#include "ui/ui_context.h"

namespace zintara {

// Lays out only the rows in view. `folders` are those the list was found in; `columns` keeps
// the list's column widths from frame to frame, `scroll` its exact scroll position; `verdicts`
// shows in each row and learns which rows are in view, to judge them first. The list takes the room
// left in the panel but `room_below` points. `shown` picks the pairs it lays out when the toggles
// hide some.
void match_list(ui::UiContext& ui, std::vector<File>& files, const MatchListFolders& folders,
                DeletionRecord& record, ColumnCache& columns, ListScroll& scroll,
                Comparison& verdicts, float room_below = 0.0f, const ShownPairs& shown = {});

}  // namespace zintara
