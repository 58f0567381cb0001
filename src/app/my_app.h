#pragma once
// The application state and its per-frame description of the window.

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/bulk_removal_state.h"
#include "app/search_outcome.h"
#include "background/task.h"
#include "compare/comparison.h"
#include "compare/verdict_groups.h"
#include "folder_dialog/folder_dialog.h"
#include "match_list/list_scroll.h"
#include "match_list/row_columns.h"
#include "match_list/shown_rows.h"
#include "matching/file.h"
#include "matching/find_matching.h"
#include "preview/preview_cache.h"
#include "review/review_view.h"
#include "shell/app_interface.h"

namespace zintara {

class MyApp : public shell::App {
  public:
    explicit MyApp(FolderChooser chooser = choose_folder) : choose_folder_(std::move(chooser)) {}

    void update(ui::UiContext& context, shell::Frame& frame) override;

    std::vector<File> files;            // pairs of the last search, less those removed since
    std::optional<std::string> path_a;  // folder A, as chosen
    std::optional<std::string> path_b;  // folder B, as chosen
    bool searched = false;              // a search has finished: its count shows
    // The search running off the window's thread, if one is.
    background::Task<SearchOutcome> running_search;

    // The folder texts `files` was found in: rows build their paths from these, so a folder
    // chosen after the search never redirects a deletion.
    std::string list_path_a;
    std::string list_path_b;
    // What those texts led to at the search: a deletion acts only while they still lead there.
    SearchedFolders list_folders;
    // The last failure of a search or deletion, shown under the search row until the next search.
    std::string status;
    // A status that reports a success: shown in the plain text colour while it is the status.
    std::string plain_status;
    // Toolkit time of the last removal from the list: a click that went down before it was
    // aimed at a row that may since have moved, and is ignored.
    double last_removal_time = -std::numeric_limits<double>::infinity();
    // The widths of the list's columns, measured over a few frames after a search or a removal
    // of the widest name.
    ColumnCache list_columns;
    // Where the list is scrolled to, exactly at any length.
    ListScroll list_scroll;
    // The tooltip's pictures from earlier frames, while their files stay unchanged.
    PreviewCache previews;
    // Whether each listed pair's copies hold the same bytes, judged in the background.
    Comparison comparison;
    // Removing copies from one side by rules: the question, then the job.
    BulkRemoval bulk_removal;
    // The verdict groups the list shows (the toggles above it), and the pairs that leaves.
    ShownGroups shown_groups;
    ShownRows shown_rows;
    // One pair up close, over the list, once its name was clicked.
    Review review;

  private:
    FolderChooser choose_folder_;
    // A search or the comparison ran on the workers at the last frame.
    bool working_ = false;
    // Frames still to draw after the review closed: its pictures are let go by the frames that
    // follow, and then their memory is handed back.
    int after_review_ = 0;
};

}  // namespace zintara
