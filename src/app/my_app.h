#pragma once
// The application state and its per-frame description of the window.

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "folder_dialog/folder_dialog.h"
#include "matching/file.h"
#include "matching/find_matching.h"
#include "shell/app_interface.h"

namespace zintara {

class MyApp : public shell::App {
  public:
    explicit MyApp(FolderChooser chooser = choose_folder) : choose_folder_(std::move(chooser)) {}

    void update(ui::UiContext& context, shell::Frame& frame) override;

    std::vector<File> files;            // pairs of the last search, less those removed since
    std::optional<std::string> path_a;  // folder A, as chosen
    std::optional<std::string> path_b;  // folder B, as chosen
    bool searched = false;              // the search button has been pressed at least once

    // The folder texts `files` was found in: rows build their paths from these, so a folder
    // chosen after the search never redirects a deletion.
    std::string list_path_a;
    std::string list_path_b;
    // What those texts led to at the search: a deletion acts only while they still lead there.
    SearchedFolders list_folders;
    // The last failure of a search or deletion, shown under the search row until the next search.
    std::string status;
    // Toolkit time of the last removal from the list: a click that went down before it was
    // aimed at a row that may since have moved, and is ignored.
    double last_removal_time = -std::numeric_limits<double>::infinity();

  private:
    FolderChooser choose_folder_;
};

}  // namespace zintara
