#pragma once
// Removing one side's copy of a pair from disk, only while it is still the copy the list shows.

#include <optional>
#include <string>

#include "matching/entry_identity.h"

namespace zintara {

// "{folder}/{name}", joined unchanged: a folder ending in "/" gives two slashes, which still
// names the same file.
std::string full_path(const std::string& folder, const std::string& name);

// One side of a listed pair: its folder text and what the search found there.
struct ListedSide {
    const char* label;  // "folder A" or "folder B"
    const std::string& folder;
    const FolderIdentity& folder_identity;
    const EntryIdentity& entry;
};

// Removes the entry `name` of `side` (a link itself, never its target; never a directory).
// Refuses, removing nothing, unless both folders and both entries are still the ones the search
// found, the two sides are different folders, and the other side still holds the data after
// this entry is gone (it is not merely a link to this entry's only name). Returns the failure
// line, "Failed to delete file: <name> from folder A: <reason>", or nothing on success.
std::optional<std::string> delete_side(const std::string& name, const ListedSide& side,
                                       const ListedSide& other);

}  // namespace zintara
