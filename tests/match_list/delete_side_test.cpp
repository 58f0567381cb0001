/*
 * Deletes real files in temporary folders and checks that one side of a pair goes only while the
 * other side still holds the data. Search records both folders and their entries when constructed,
 * and its remove() hands those records to delete_side, so whatever a test does in between counts
 * as a change since the search. The race table feeds such changes to one test, which compares the
 * tree before and after the refused deletion. Refusals are told apart by their text, so rewording
 * a message means changing the expectations here.
 */
#include "match_list/delete_side.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "matching/find_matching.h"
#include "support/temp_folder.h"
#include "support/unprivileged.h"

namespace zintara {
namespace {

using testing::exists_no_follow;
using testing::TempFolder;
namespace fs = std::filesystem;

enum class Side { A, B };

// A search over two folders, and deletion of one side of a pair it found, as a row does it.
struct Search {
    std::string path_a;
    std::string path_b;
    std::vector<File> files;
    // What the search noted about the two folders. remove() passes it on, so that a different
    // folder under the same path can be told from the one searched.
    SearchedFolders folders;

    explicit Search(std::string a, std::string b) : path_a(std::move(a)), path_b(std::move(b)) {
        const auto failure = find_matching(path_a, path_b, files, folders);
        // The message is streamed only when the expectation fails, which is just when `failure`
        // holds one.
        EXPECT_EQ(failure, std::nullopt) << *failure;
    }

    // Gives nullopt after a deletion and a message after a refusal. The recorded search is not
    // updated, so a later call still works from what was found at first.
    std::optional<std::string> remove(Side side, const std::string& name) const {
        const File* pair = nullptr;
        for (const File& file : files) {
            if (file.name == name) pair = &file;
        }
        // A name the search did not find also gives a message, so a missing pair cannot pass for a
        // successful deletion.
        if (pair == nullptr) return "not listed: " + name;
        const ListedSide a{"folder A", path_a, folders.a, pair->entry_a};
        const ListedSide b{"folder B", path_b, folders.b, pair->entry_b};
        // The side to delete from comes first, the side that must still hold a copy second.
        return side == Side::A ? delete_side(name, a, b) : delete_side(name, b, a);
    }
};

// Every entry under `root` (links not followed) with its type and content, to show that a
// refused deletion changed nothing at all.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // status() would follow a link and describe its target; symlink_status() describes the
        // link itself, even one that leads nowhere.
        const auto status = entry.symlink_status();
        std::string& description = entries[entry.path().string()];
        if (fs::is_symlink(status)) {
            // The stored target text is kept, so a link pointed elsewhere shows up as a
            // difference.
            description = "link to " + fs::read_symlink(entry.path()).string();
        } else if (fs::is_directory(status)) {
            description = "folder";
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream content;
            content << in.rdbuf();
            description = "file: " + content.str();
        }
    }
    return entries;
}

// Rewrites an existing file in place: it stays the same file with new content. Races that need
// another file under the name use a rename or replace_entry instead. The temporary stream closes
// at the end of the statement, so the bytes are written before the next step.
void write(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

TEST(FullPathTest, JoinsFolderAndNameUnchanged) {
    EXPECT_EQ(full_path("/home/me/photos", "a b.png"), "/home/me/photos/a b.png");
    // One slash is put in even after a folder that ends in one; Linux reads repeated slashes as
    // one.
    EXPECT_EQ(full_path("/", "etc"), "//etc");
    // The byte E9 alone is not valid UTF-8. File names on Linux are plain bytes, so it must come
    // through as it is.
    EXPECT_EQ(full_path("/tmp/x/", "caf\xe9"), "/tmp/x//caf\xe9");
}

TEST(DeleteSideTest, RemovesOnlyTheListedEntry) {
    TempFolder a;
    TempFolder b;
    a.write("same.txt", 5);
    b.write("same.txt", 5);
    const Search search(a.str(), b.str());
    EXPECT_EQ(search.remove(Side::A, "same.txt"), std::nullopt);
    EXPECT_FALSE(exists_no_follow(a / "same.txt"));
    EXPECT_TRUE(exists_no_follow(b / "same.txt"));
}

TEST(DeleteSideTest, RemovesALinkButNeverItsTarget) {
    TempFolder a;
    TempFolder b;
    const auto target = b.write("target.png", 5);
    // The pair is a link in A and the file it leads to in B. Deleting the link loses no data.
    fs::create_symlink(target, a / "target.png");
    const Search search(a.str(), b.str());
    EXPECT_EQ(search.remove(Side::A, "target.png"), std::nullopt);
    EXPECT_FALSE(exists_no_follow(a / "target.png"));
    EXPECT_TRUE(exists_no_follow(target));
}

TEST(DeleteSideTest, HardLinksInTwoFoldersAreTwoEntries) {
    TempFolder a;
    TempFolder b;
    const auto original = a.write("x.png", 5);
    // Both names share one inode, yet removing one leaves the data reachable through the other.
    // The refusal for one folder reached by two paths must therefore not rest on the inode of the
    // file alone.
    fs::create_hard_link(original, b / "x.png");
    const Search search(a.str(), b.str());
    EXPECT_EQ(search.remove(Side::B, "x.png"), std::nullopt);
    EXPECT_TRUE(exists_no_follow(original));
    EXPECT_FALSE(exists_no_follow(b / "x.png"));
}

TEST(DeleteSideTest, RefusesWhenBothSidesAreOneFolder) {
    TempFolder a;
    TempFolder links;
    a.write("only-copy.jpg", 5);
    fs::create_directory_symlink(a.path(), links / "alias");
    const std::string alias = (links / "alias").string();
    // Three ways to reach one directory by two paths: through a link on either side, and by
    // different endings of the same path. Deleting "one side" would remove the only copy.
    for (const auto& [folder, other] : {std::pair{a.str(), alias}, std::pair{alias, a.str()},
                                        std::pair{a.str() + "/", a.str() + "/."}}) {
        const Search search(folder, other);
        for (const Side side : {Side::A, Side::B}) {
            const auto failure = search.remove(side, "only-copy.jpg");
            ASSERT_TRUE(failure.has_value());
            EXPECT_NE(failure->find("both sides are the same file"), std::string::npos);
        }
    }
    EXPECT_TRUE(exists_no_follow(a / "only-copy.jpg"));
}

TEST(DeleteSideTest, AFolderWithoutWritePermissionKeepsTheFile) {
    TempFolder a;
    TempFolder b;
    a.write("kept.png", 5);
    b.write("kept.png", 5);
    const Search search(a.str(), b.str());
    // Others may list and enter both folders but not write to them, so the missing write
    // permission is what stops the ordinary user.
    for (const TempFolder* folder : {&a, &b}) {
        fs::permissions(folder->path(),
                        fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    }
    // The lambda boils the comparison down to 0 or 1, and that number is all that is checked
    // outside it.
    const int result = testing::run_unprivileged([&] {
        return search.remove(Side::A, "kept.png") ==
                       "Failed to delete file: kept.png from folder A: Permission denied"
                   ? 0
                   : 1;
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(exists_no_follow(a / "kept.png"));
}

// Something that happens between the search and the press. Every folder involved lives in
// one root: root/A (or root/link/A, with link leading to one) and root/B are searched;
// root/other and root/two/A hold a same-named file elsewhere.
enum class Mount { None, Bind, Tmpfs };

struct RaceCase {
    const char* what;
    Side remove;
    // Runs after the search and after any mount. Left empty where the mount itself is the change.
    std::function<void(const fs::path& root)> race;
    const char* expected;       // part of the message
    const char* path_a = "A";   // folder A's path under the root, as searched
    Mount mount = Mount::None;  // mounted over folder A after the search
    bool unprivileged = false;  // the deletion runs as an ordinary user
};

// GoogleTest would otherwise print a case as raw bytes.
void PrintTo(const RaceCase& c, std::ostream* out) { *out << c.what; }

// Unmounts whatever the test mounted, whether or not the test got to its end.
class MountGuard {
  public:
    explicit MountGuard(fs::path target) : target_(std::move(target)) {}
    // MNT_DETACH takes the mount out of the tree at once, even if something still has a file open
    // in it.
    ~MountGuard() { umount2(target_.c_str(), MNT_DETACH); }
    // A copy would unmount the same path a second time.
    MountGuard(const MountGuard&) = delete;
    MountGuard& operator=(const MountGuard&) = delete;

  private:
    fs::path target_;
};

class DeletionRaceTest : public ::testing::TestWithParam<RaceCase> {};

TEST_P(DeletionRaceTest, RefusesAndLeavesEveryFileAsItWas) {
    const RaceCase& c = GetParam();
    TempFolder root;
    const fs::path r = root.path();
    for (const char* folder : {"A", "one/A", "two/A", "B", "other"}) {
        fs::create_directories(r / folder);
    }
    fs::create_directory_symlink(r / "one", r / "link");
    // All copies on the A side have the same content, so a path that now leads elsewhere still
    // finds a matching x.png. Only the identity of the folder or entry can give the change away.
    for (const char* file : {"A/x.png", "one/A/x.png", "two/A/x.png", "other/x.png"}) {
        write(r / file, "copy in A");
    }
    write(r / "B/x.png", "copy in B");
    const Search search((r / c.path_a).string(), (r / "B").string());
    // Without a listed pair, remove() would return its own "not listed" message and the race would
    // go untested.
    ASSERT_EQ(search.files.size(), 1u);

    // Declared after `root`, so it is destroyed first and A is unmounted before the root folder
    // goes.
    std::optional<MountGuard> mounted;
    if (c.mount != Mount::None) {
        const fs::path target = r / "A";
        const int status =
            c.mount == Mount::Bind
                ? mount((r / "other").c_str(), target.c_str(), nullptr, MS_BIND, nullptr)
                : mount("tmpfs", target.c_str(), "tmpfs", 0, "size=64k");
        // Mounting needs privileges an ordinary test run may lack; the mount cases are then
        // skipped, not failed.
        if (status != 0) GTEST_SKIP() << "cannot mount here: " << std::strerror(errno);
        // Set only once the mount has succeeded, so the destructor has something to unmount. Built
        // in place because the guard can be neither copied nor moved.
        mounted.emplace(target);
        // A new tmpfs is empty. With x.png put back, the refusal has to come from the folder being
        // another one, not from a missing file.
        if (c.mount == Mount::Tmpfs) write(target / "x.png", "copy in A");
    }
    // Calling an empty std::function would throw, and the mount cases have none.
    if (c.race) c.race(r);
    // Taken after the race, so the comparison below shows only what the deletion did.
    const auto before = snapshot(r);

    std::string message;
    if (c.unprivileged) {
        const int result = testing::run_unprivileged([&] {
            const auto failure = search.remove(c.remove, "x.png");
            return failure && failure->find(c.expected) != std::string::npos ? 0 : 1;
        });
        // The actual message stays inside the lambda, so a failure can name only the text that was
        // wanted.
        EXPECT_EQ(result, 0) << "expected a message with: " << c.expected;
    } else {
        const auto failure = search.remove(c.remove, "x.png");
        ASSERT_TRUE(failure.has_value());
        message = *failure;
        EXPECT_TRUE(message.starts_with("Failed to delete file: x.png from folder ")) << message;
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
    EXPECT_EQ(snapshot(r), before);
    std::error_code ignored;  // so the folder can be removed; B may be gone
    // OtherSideUnreadable leaves B without its execute bit, which an ordinary owner needs to
    // remove what is inside.
    fs::permissions(r / "B", fs::perms::owner_all, fs::perm_options::add, ignored);
}

void replace_entry(const fs::path& entry, const std::function<void()>& make) {
    // The old entry has to go first: neither create_directory nor create_symlink replaces an
    // existing file.
    fs::remove(entry);
    make();
}

// Cases that leave out the last fields search A directly, mount nothing and delete as the user
// running the test.
const RaceCase kRaces[] = {
    {"FolderSwappedForALink", Side::A,
     [](const fs::path& r) {
         // The searched folder lives on under another name, while the path now leads to `other`. A
         // deletion that just followed the path would remove a file the search never saw.
         fs::rename(r / "A", r / "A-before");
         fs::create_directory_symlink(r / "other", r / "A");
     },
     "folder A is no longer the folder that was searched"},
    {"LinkInThePathRetargeted", Side::A,
     [](const fs::path& r) {
         // Removes the link, not the folder behind it. "link/A" led to one/A during the search and
         // leads to two/A afterwards.
         fs::remove(r / "link");
         fs::create_directory_symlink(r / "two", r / "link");
     },
     "folder A is no longer the folder that was searched", "link/A"},
    {"FolderGone", Side::A, [](const fs::path& r) { fs::rename(r / "A", r / "A-before"); },
     "cannot open folder A: No such file or directory"},
    {"BindMountOverTheFolder", Side::A, nullptr,
     "folder A is no longer the folder that was searched", "A", Mount::Bind},
    {"FreshFileSystemOverTheFolder", Side::A, nullptr,
     "folder A is no longer the folder that was searched", "A", Mount::Tmpfs},
    {"EntryReplacedByAnotherFile", Side::A,
     [](const fs::path& r) {
         // Written beside x.png and renamed over it: same name, same content, but another file.
         write(r / "A/new", "copy in A");
         fs::rename(r / "A/new", r / "A/x.png");
     },
     "x.png from folder A: it changed since the search"},
    {"EntryReplacedByAFolder", Side::A,
     [](const fs::path& r) {
         replace_entry(r / "A/x.png", [&] { fs::create_directory(r / "A/x.png"); });
     },
     "it changed since the search"},
    {"EntryReplacedByALink", Side::A,
     [](const fs::path& r) {
         // The link leads to a file with the same content, so looking through it would show no
         // difference; the entry itself has to be examined.
         replace_entry(r / "A/x.png",
                       [&] { fs::create_symlink(r / "other/x.png", r / "A/x.png"); });
     },
     "it changed since the search"},
    {"EntryEdited", Side::B, [](const fs::path& r) { write(r / "B/x.png", "copy in B, edited"); },
     "x.png from folder B: it changed since the search"},
    {"EntryTouched", Side::B,
     [](const fs::path& r) {
         // The first time is the access time, left alone by UTIME_OMIT; the second sets the
         // modification time. Name, content and inode stay the same, so the time alone must cause
         // the refusal.
         const timespec times[2] = {{UTIME_OMIT, UTIME_OMIT}, {1000000000, 0}};
         ASSERT_EQ(utimensat(AT_FDCWD, (r / "B/x.png").c_str(), times, 0), 0);
     },
     "it changed since the search"},
    {"OtherSideDeleted", Side::A, [](const fs::path& r) { fs::remove(r / "B/x.png"); },
     "the copy in folder B is gone; this is the only copy"},
    {"OtherFolderDeleted", Side::A, [](const fs::path& r) { fs::remove_all(r / "B"); },
     "cannot open folder B: No such file or directory, so the copy there cannot be checked"},
    {"OtherSideChanged", Side::B,
     [](const fs::path& r) { write(r / "A/x.png", "copy in A, edited"); },
     "the copy in folder A changed since the search"},
    {"OtherSideUnreadable", Side::A,
     [](const fs::path& r) {
         // An ordinary user may still list B and delete in A, but not reach B's entries.
         fs::permissions(r, fs::perms::owner_all | fs::perms::others_exec);
         // Everyone may write in A, so the deletion itself would succeed; what must stop it is
         // that B's copy cannot be checked.
         fs::permissions(r / "A", fs::perms::all);
         fs::permissions(r / "B",
                         fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
     },
     "the copy in folder B cannot be checked: Permission denied", "A", Mount::None, true},
};

// `what` becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Races, DeletionRaceTest, ::testing::ValuesIn(kRaces),
                         [](const auto& race) { return std::string(race.param.what); });

// The other side is a link to this side's only name: removing this side would leave the link
// pointing nowhere. Removing the link itself is fine.
TEST(DeleteSideTest, NeverRemovesTheFileTheOtherSideLinksTo) {
    TempFolder a;
    TempFolder b;
    write(b / "x.png", "the data");
    fs::create_symlink(b / "x.png", a / "x.png");
    const Search search(a.str(), b.str());
    const auto before = snapshot(b.path());
    // The refused deletion is tried first, while the link still exists; once the link is gone
    // there is no pair left to test.
    EXPECT_EQ(search.remove(Side::B, "x.png"),
              "Failed to delete file: x.png from folder B: the copy in folder A is a link to "
              "this file; this is the only copy");
    EXPECT_EQ(snapshot(b.path()), before);
    // The same search still serves, because the refusal changed nothing on disk.
    EXPECT_EQ(search.remove(Side::A, "x.png"), std::nullopt);
    EXPECT_FALSE(exists_no_follow(a / "x.png"));
    EXPECT_EQ(snapshot(b.path()), before);
}

// A link on the other side that leads nowhere holds no data: this copy is the last one.
TEST(DeleteSideTest, ALinkThatLeadsNowhereIsNoCopy) {
    TempFolder a;
    TempFolder b;
    write(a / "x.png", "the data");
    // A link can be made to a target that does not exist.
    fs::create_symlink(b / "missing", b / "x.png");
    // The pair is listed although B's link is broken; otherwise the message below would be "not
    // listed".
    const Search search(a.str(), b.str());
    const auto failure = search.remove(Side::A, "x.png");
    ASSERT_TRUE(failure.has_value());
    EXPECT_NE(failure->find("the copy in folder B cannot be read (No such file or directory)"),
              std::string::npos)
        << *failure;
    EXPECT_TRUE(exists_no_follow(a / "x.png"));
}

}  // namespace
}  // namespace zintara
