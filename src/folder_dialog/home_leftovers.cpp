#include "folder_dialog/home_leftovers.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace zintara {

namespace {

namespace fs = std::filesystem;

bool exists_no_follow(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

// `folder` and those of its parents that do not exist, deepest first.
void note_absent_folders(const fs::path& folder, std::vector<fs::path>& absent) {
    for (fs::path at = folder; !at.empty() && at != at.root_path(); at = at.parent_path()) {
        if (exists_no_follow(at)) return;
        absent.push_back(at);
    }
}

// A recent-files list GTK wrote with nothing in it: the list's frame and no bookmark.
bool is_empty_recent_list(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(path, error))) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return text.find("<xbel") != std::string::npos && text.find("<bookmark") == std::string::npos;
}

}  // namespace

bool HomeLeftovers::reached_without_links(const fs::path& path) const {
    // The folders noted absent were created since; any of them now a link leads elsewhere.
    for (fs::path at = path; !at.empty() && at != at.root_path(); at = at.parent_path()) {
        if (std::find(folders_.begin(), folders_.end(), at) == folders_.end()) continue;
        std::error_code error;
        if (fs::symlink_status(at, error).type() != fs::file_type::directory) return false;
    }
    return true;
}

HomeLeftovers HomeLeftovers::note_absent(const fs::path& data, const fs::path& config) {
    HomeLeftovers leftovers;
    if (!exists_no_follow(data / "recently-used.xbel")) {
        leftovers.recent_list_ = data / "recently-used.xbel";
    }
    note_absent_folders(data, leftovers.folders_);
    note_absent_folders(config / "gtk-3.0", leftovers.folders_);
    // Inner folders before the folders holding them, whichever list they came from.
    std::sort(
        leftovers.folders_.begin(), leftovers.folders_.end(),
        [](const fs::path& x, const fs::path& y) { return x.native().size() > y.native().size(); });
    return leftovers;
}

void HomeLeftovers::remove_empty() const {
    std::error_code error;
    if (!recent_list_.empty() && reached_without_links(recent_list_.parent_path()) &&
        is_empty_recent_list(recent_list_)) {
        fs::remove(recent_list_, error);
    }
    // rmdir takes only empty folders (never a file or link put there since): whatever gained
    // content keeps it.
    for (const auto& folder : folders_) {
        if (reached_without_links(folder)) ::rmdir(folder.c_str());
    }
}

}  // namespace zintara
