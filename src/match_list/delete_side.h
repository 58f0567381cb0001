#pragma once
// Removing one side's copy of a pair from disk.

#include <optional>
#include <string>

namespace zintara {

// "{folder}/{name}", joined unchanged: a folder ending in "/" gives two slashes, which still
// names the same file.
std::string full_path(const std::string& folder, const std::string& name);

// Removes the directory entry `name` in `folder` (a link itself, never its target; never a
// directory). Refuses when `folder` and `other_folder` are the same directory, since the pair's
// two sides would then be this very entry. Returns the failure line, or nothing on success.
std::optional<std::string> delete_side(const std::string& folder, const std::string& other_folder,
                                       const std::string& name);

}  // namespace zintara
