#include "folder_dialog/home_leftovers.h"

#include <glib.h>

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
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return in.good() || in.eof() ? text.find("<xbel") != std::string::npos &&
                                       text.find("<bookmark") == std::string::npos
                                 : false;
}

}  // namespace

HomeLeftovers HomeLeftovers::note_absent() {
    HomeLeftovers leftovers;
    const fs::path data = g_get_user_data_dir();
    const fs::path config = g_get_user_config_dir();
    if (!exists_no_follow(data / "recently-used.xbel")) {
        leftovers.recent_list_ = data / "recently-used.xbel";
    }
    note_absent_folders(data, leftovers.folders_);
    note_absent_folders(config / "gtk-3.0", leftovers.folders_);
    return leftovers;
}

void HomeLeftovers::remove_empty() const {
    std::error_code error;
    if (!recent_list_.empty() && is_empty_recent_list(recent_list_)) {
        fs::remove(recent_list_, error);
    }
    // fs::remove takes only empty folders; one that gained content keeps it.
    for (const auto& folder : folders_) fs::remove(folder, error);
}

}  // namespace zintara
