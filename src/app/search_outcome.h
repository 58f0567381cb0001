#pragma once
// One search as it runs off the window's thread: the folders asked for and what came back.

#include <optional>
#include <string>
#include <vector>

#include "compare/comparison.h"
#include "matching/file.h"
#include "matching/find_matching.h"

namespace zintara {

struct SearchOutcome {
    std::string path_a;  // the folder texts the search was started with
    std::string path_b;
    std::vector<File> files;
    SearchedFolders folders;
    std::optional<std::string> failure;  // the message find_matching returned
    Comparison::Table table;             // for `files`, so the window's thread need not make it
};

// Runs find_matching over the two folders and makes the comparison's table for the list. Touches
// nothing but its arguments, so it may run on a worker. Stopped through `control`, it returns early
// with an outcome nobody should show.
SearchOutcome search_folders(const std::string& path_a, const std::string& path_b,
                             const SearchControl& control);

}  // namespace zintara
