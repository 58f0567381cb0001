#pragma once
// GTK's chooser creates places under HOME even with recent files turned off: the folders of
// its recent-files list and of its bookmarks and servers, and an empty recent-files list. The
// program creates nothing there, so what the chooser newly created and left empty goes again.

#include <filesystem>
#include <vector>

namespace zintara {

class HomeLeftovers {
  public:
    // Notes which of GTK's places under the user's folders do not exist yet. Call after
    // gtk_init_check (the places are GLib's) and before the chooser is created.
    static HomeLeftovers note_absent();

    // Removes each noted place that now exists and holds nothing: folders that are empty, and
    // a recent-files list without a single entry. Anything with content stays.
    void remove_empty() const;

  private:
    std::filesystem::path recent_list_;           // empty when it existed already
    std::vector<std::filesystem::path> folders_;  // deepest first
};

}  // namespace zintara
