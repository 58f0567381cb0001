#pragma once

#include <optional>
#include <string>
#include <vector>

#include "matching/entry_identity.h"
#include "matching/file.h"
#include "matching/search_control.h"

namespace zintara {

// Pairs the entries that folder A and folder B both hold directly under the same name (exact
// bytes; entries that are directories never pair), reads each side's own size and date (links
// are not followed) and sorts the pairs by name, byte by byte. Each pair's key is its place in
// that order.
//
// `files` is emptied first and then holds exactly the pairs found. Returns a message when the
// search could not run: "Path A isn't a directory", "Path B isn't a directory", or a folder
// that could not be listed; `files` stays empty then. An entry that vanished meanwhile is left
// out quietly; one whose status cannot be read for another reason is left out too, and the
// message names its folder and the system's reason (the pairs that could be read stay).
std::optional<std::string> find_matching(const std::string& path_a, const std::string& path_b,
                                         std::vector<File>& files);

// The folders the paths led to when they were listed.
struct SearchedFolders {
    FolderIdentity a;
    FolderIdentity b;
};

// The same search, also telling which folders it listed, watched and stopped through
// `control`: it counts the entries it reads from both folders, and once a stop is requested it
// ends within a few hundred entries, returns no message and leaves `files` and `searched` as
// they were.
std::optional<std::string> find_matching(const std::string& path_a, const std::string& path_b,
                                         std::vector<File>& files, SearchedFolders& searched,
                                         const SearchControl& control = {});

}  // namespace zintara
