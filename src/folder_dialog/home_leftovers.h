#pragma once
// GTK's chooser creates places under HOME even with recent files turned off: the folders of
// its recent-files list and of its bookmarks and servers, and an empty recent-files list. The
// program creates nothing there, so what the chooser newly created and left empty goes again.

#include <filesystem>
#include <vector>

namespace zintara {

class HomeLeftovers {
  public:
    // Notes which of GTK's places do not exist yet, given the user's data and configuration
    // folders (GLib's g_get_user_data_dir and g_get_user_config_dir). Call before the chooser
    // is first created.
    static HomeLeftovers note_absent(const std::filesystem::path& data_dir,
                                     const std::filesystem::path& config_dir);

    // Removes each noted place that now exists and holds nothing: folders that are empty, and
    // a recent-files list without a single entry. Anything with content stays.
    void remove_empty() const;

  private:
    bool reached_without_links(const std::filesystem::path& path) const;

    std::filesystem::path recent_list_;           // empty when it existed already
    std::vector<std::filesystem::path> folders_;  // deepest first
};

}  // namespace zintara
