#pragma once
// One pair of the match list: its name, and per side the size, the date and a button that
// deletes that side's copy.

#include <optional>
#include <string>
#include <vector>

#include "compare/comparison.h"
#include "match_list/row_columns.h"
#include "matching/file.h"
#include "matching/find_matching.h"
#include "ui/ui_context.h"

namespace zintara {

struct MatchListFolders {
    const std::string& path_a;  // the folders the list was found in
    const std::string& path_b;
    const SearchedFolders& searched;  // what those paths led to at the search
};

// What deletions leave for the rest of the window and for later presses.
struct DeletionRecord {
    std::string& status;        // the last failure, shown under the search row
    double& last_removal_time;  // toolkit time of the last removal from the list
    // Copies are being removed in bulk: the Remove buttons are disabled meanwhile, as two
    // removals of one pair's sides at once could take both copies.
    bool paused = false;
    // When set, a pair's name is a stop of the focus order, and a click on it or Enter /
    // Space on its focus names the pair here, to be looked at up close.
    std::optional<std::string>* look_closer = nullptr;
    // A pair whose name takes the keyboard focus, shown, in this frame (scrolled into view).
    const std::string* focus_name = nullptr;
};

// Draws `pair` (a copy, so the row can finish after its entry left `files`). A press aimed at a
// Remove button deletes that side's file; on success the pair leaves `files`, on failure the
// status says why. `layout` places the parts in the list's shared columns. `verdicts` tells
// whether the copies are the same, and learns of removals and of copies found changed.
void match_row(ui::UiContext& ui, std::vector<File>& files, const MatchListFolders& folders,
               const File& pair, DeletionRecord& record, const RowLayout& layout,
               Comparison& verdicts);

// The pair named `name` in a list sorted by name, or the list's end.
std::vector<File>::const_iterator pair_named(const std::vector<File>& files,
                                             const std::string& name);

// The height every row takes, separator below it included, in the current style.
float match_row_pitch();

}  // namespace zintara
