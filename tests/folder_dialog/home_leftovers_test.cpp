// What the folder chooser's toolkit leaves under HOME goes again, and nothing else does.

#include "folder_dialog/home_leftovers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace zintara {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Holds no bookmark, so the list counts as empty although the file has bytes in it.
const char* const kEmptyList =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\"\n></xbel>";
const char* const kListWithEntry =
    "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\">\n"
    "  <bookmark href=\"file:///photos\" added=\"2024-01-01T00:00:00Z\"/>\n</xbel>";

// The temporary stream closes at the end of the statement, so the text is on disk on return. An
// existing file is replaced; a missing parent folder makes the write fail silently.
void write_file(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Everything under the folder, as relative paths in order.
std::vector<std::string> tree(const fs::path& root) {
    std::vector<std::string> entries;
    // The iterator does not descend into linked folders, and its order is unspecified, hence the
    // sort before comparing with a case's list.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        entries.push_back(fs::relative(entry.path(), root).string());
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// What GTK does at a chooser's first run with recent files off.
void chooser_runs(const fs::path& home) {
    // Folders that already exist are left as they are, so this also runs on a home prepared by
    // `before`.
    fs::create_directories(home / ".local/share");
    fs::create_directories(home / ".config/gtk-3.0");
    write_file(home / ".local/share/recently-used.xbel", kEmptyList);
}

struct Case {
    const char* name;
    std::function<void(const fs::path&)> before;  // the home as the user had it
    std::function<void(const fs::path&)> during;  // others' changes while the chooser ran
    // Must be sorted and name the parent folders too, since it is compared with the whole of
    // `tree`.
    std::vector<std::string> left;                // what must remain afterwards
};

TEST(HomeLeftoversTest, RemovesWhatTheChooserCreatedAndNothingElse) {
    const auto none = [](const fs::path&) {};
    const std::vector<Case> cases{
        {"a fresh home is left empty", none, none, {}},
        {"folders that were there stay",
         [](const fs::path& home) {
             fs::create_directories(home / ".local/share");
             fs::create_directories(home / ".config/gtk-3.0");
         },
         none,
         {".config", ".config/gtk-3.0", ".local", ".local/share"}},
        {"a list that was there stays, even empty",
         [](const fs::path& home) {
             fs::create_directories(home / ".local/share");
             write_file(home / ".local/share/recently-used.xbel", kEmptyList);
         },
         none,
         {".local", ".local/share", ".local/share/recently-used.xbel"}},
        {"a list that gained an entry stays",
         none,
         [](const fs::path& home) {
             // Replaces the empty list the chooser has just written. The file was absent at first,
             // so only its content can save it, and its parent folders stay because they are not
             // empty.
             write_file(home / ".local/share/recently-used.xbel", kListWithEntry);
         },
         {".local", ".local/share", ".local/share/recently-used.xbel"}},
        {"a folder that gained a file stays",
         none,
         [](const fs::path& home) {
             // Only the `.config` branch is kept by this file; the untouched `.local` branch still
             // goes completely.
             write_file(home / ".config/gtk-3.0/bookmarks", "file:///photos\n");
         },
         {".config", ".config/gtk-3.0", ".config/gtk-3.0/bookmarks"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder home;
        c.before(home.path());
        // Has to run after `before` and ahead of the chooser: earlier, the user's own folders
        // would be noted as absent; later, the chooser's would be taken for the user's.
        const auto leftovers = HomeLeftovers::note_absent(home / ".local/share", home / ".config");
        chooser_runs(home.path());
        c.during(home.path());
        leftovers.remove_empty();
        EXPECT_EQ(tree(home.path()), c.left);
    }
}

// An absent path may later be filled by someone other than the chooser, here with a link to a
// folder outside the home.
TEST(HomeLeftoversTest, ALinkPutWhereAFolderWasAbsentIsNeitherRemovedNorFollowed) {
    TempFolder home;
    TempFolder elsewhere;
    const auto leftovers = HomeLeftovers::note_absent(home / ".local/share", home / ".config");
    fs::create_directory_symlink(elsewhere.path(), home / ".config");
    // Empty and at the path where the chooser makes its folder, so a removal that followed the
    // link would delete it from `elsewhere`.
    fs::create_directories(elsewhere / "gtk-3.0");
    leftovers.remove_empty();
    // `is_symlink` looks at the link itself, so it would fail if the link had been removed or
    // replaced by a real folder.
    EXPECT_TRUE(fs::is_symlink(home / ".config"));
    // Through the link the chooser's folder is the other place's own: the link is the user's.
    EXPECT_TRUE(fs::is_directory(elsewhere / "gtk-3.0"));
}

}  // namespace
}  // namespace zintara
