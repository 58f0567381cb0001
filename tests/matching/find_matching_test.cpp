/*
 * Runs find_matching on real temporary folders and checks what lands in the caller's list: which
 * names pair up, in what order, and with which sizes, dates and keys. One fixture owns folders a
 * and b and the list files; a test fills the folders first, then searches, then compares the list.
 * Modification times are set after the files are written, because writing would stamp them anew.
 * The last two tests use the longer overload to watch the entry counter, the stop token and the
 * searched folders.
 */
#include "matching/find_matching.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

#include "matching/date_text.h"
#include "support/temp_folder.h"
#include "support/unprivileged.h"

namespace zintara {
namespace {

using testing::TempFolder;
namespace fs = std::filesystem;

std::vector<std::string> names_of(const std::vector<File>& files) {
    std::vector<std::string> names;
    for (const auto& file : files) names.push_back(file.name);
    return names;
}

// Sets both access and modification time. AT_SYMLINK_NOFOLLOW stamps a link itself, so its target
// keeps its own date. A failed assertion returns from this helper only; the calling test goes on,
// already marked as failed.
void set_mtime_no_follow(const fs::path& path, std::time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

class FindMatchingTest : public ::testing::Test {
  protected:
    // Pins the zone to UTC, replacing any TZ already set, so the expected date texts hold on every
    // machine; tzset makes the C library take up the new value.
    void SetUp() override {
        setenv("TZ", "UTC0", 1);
        tzset();
    }
    std::optional<std::string> search() { return find_matching(a.str(), b.str(), files); }

    TempFolder a;
    TempFolder b;
    std::vector<File> files;
};

TEST_F(FindMatchingTest, PairsOnlyNamesBothFoldersHoldAsNonDirectories) {
    for (const auto* name : {"both.txt", "only-a.txt", ".hidden", "Photo.JPG", "caf\xc3\xa9"})
        a.write(name, 1);
    // photo.jpg differs from Photo.JPG only in case, and the two accented names look alike but
    // differ in bytes (one precomposed letter against e plus a combining accent). Neither pairs:
    // there is no case folding or Unicode normalisation.
    for (const auto* name : {"both.txt", "only-b.txt", ".hidden", "photo.jpg", "cafe\xcc\x81"})
        b.write(name, 1);
    // A directory against a file, two directories, and a file inside a subfolder.
    a.make_folder("mixed");
    b.write("mixed", 1);
    a.make_folder("sub");
    b.make_folder("sub");
    a.write("sub/inner.txt", 1);
    b.write("sub/inner.txt", 1);

    EXPECT_EQ(search(), std::nullopt);
    EXPECT_EQ(names_of(files), (std::vector<std::string>{".hidden", "both.txt"}));
}

TEST_F(FindMatchingTest, EmptyFoldersGiveAnEmptyListAndNoMessage) {
    EXPECT_EQ(search(), std::nullopt);
    EXPECT_TRUE(files.empty());
    b.write("x", 1);
    EXPECT_EQ(search(), std::nullopt);
    EXPECT_TRUE(files.empty());
}

TEST_F(FindMatchingTest, SizesAreWholeKibibytesRoundedDown) {
    // 1023 must give 0, which rounding to nearest would turn into 1; 1535 / 1024 is 1.49 and gives
    // 1.
    const std::pair<size_t, uint64_t> cases[] = {{0, 0},    {1023, 0}, {1024, 1},
                                                 {1535, 1}, {2048, 2}, {1048576, 1024}};
    for (const auto& [bytes, kib] : cases) {
        const auto name = std::to_string(bytes);
        a.write(name, bytes);
        b.write(name, 1024 * 3);
    }
    ASSERT_EQ(search(), std::nullopt);
    ASSERT_EQ(files.size(), std::size(cases));
    for (const auto& [bytes, kib] : cases) {
        // The list is in byte order, where "1048576" comes before "1535", so a case is looked up
        // by name and not by its place.
        const auto it = std::find_if(files.begin(), files.end(), [&](const File& file) {
            return file.name == std::to_string(bytes);
        });
        ASSERT_NE(it, files.end());
        EXPECT_EQ(it->kib_a(), kib) << bytes << " bytes";
        EXPECT_EQ(it->kib_b(), 3u);
    }
}

TEST_F(FindMatchingTest, SortsNamesByUnsignedBytes) {
    // 'B' (0x42) precedes 'a' (0x61), a prefix precedes the longer name, and file10 precedes file2
    // because '1' is less than '2'. The names starting with 0xC3 and 0xFF come last only if bytes
    // compare as unsigned; as signed char they would be negative and come first.
    const std::vector<std::string> sorted = {"B.txt",  "a.txt", "abc",          "abcd",
                                             "file10", "file2", "\xc3\xa9mile", "\xff-raw"};
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        a.write(*it, 1);
        b.write(*it, 1);
    }
    ASSERT_EQ(search(), std::nullopt);
    EXPECT_EQ(names_of(files), sorted);
    // Each pair is keyed by its place in that order.
    for (size_t place = 0; place < files.size(); ++place) EXPECT_EQ(files[place].key, place);
}

// A link in folder A counts as an entry of its own and is not followed, so folder-link pairs with
// a plain file although it leads to a directory. target.bin has no partner in B and stays out.
TEST_F(FindMatchingTest, SymbolicLinkPairsWithItsOwnSizeAndDate) {
    const auto target = a.write("target.bin", 5000);
    fs::create_symlink(target, a / "photo.png");
    fs::create_directory_symlink(a.path(), a / "folder-link");
    set_mtime_no_follow(a / "photo.png", 1000000000);  // 01:46:40 09/09/2001 UTC
    b.write("photo.png", 4096);
    b.write("folder-link", 2048);

    ASSERT_EQ(search(), std::nullopt);
    ASSERT_EQ(names_of(files), (std::vector<std::string>{"folder-link", "photo.png"}));
    const File& link = files[1];
    // A target path shorter than 1024 bytes gives 0 here, whereas following the link would give
    // 5000 >> 10 = 4.
    EXPECT_EQ(link.kib_a(), target.string().size() >> 10);  // the link's own length, not 5000
    EXPECT_EQ(date_text(link.entry_a), "01:46:40 09/09/2001");
    EXPECT_EQ(link.kib_b(), 4u);
}

TEST_F(FindMatchingTest, NamedPipesAndNonUtf8NamesPairByExactBytes) {
    ASSERT_EQ(mkfifo((a / "pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((b / "pipe").c_str(), 0600), 0);
    const std::string latin1_name = "caf\xe9.png";  // not UTF-8
    a.write(latin1_name, 10);
    b.write(latin1_name, 10);

    ASSERT_EQ(search(), std::nullopt);
    EXPECT_EQ(names_of(files), (std::vector<std::string>{latin1_name, "pipe"}));
    EXPECT_TRUE(fs::exists(a / files[0].name));
}

TEST_F(FindMatchingTest, DatesAreEachSidesOwnModificationTime) {
    a.write("same", 1);
    b.write("same", 1);
    set_mtime_no_follow(a / "same", 1653134587);
    set_mtime_no_follow(b / "same", 1641816000);
    ASSERT_EQ(search(), std::nullopt);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(date_text(files[0].entry_a), "12:03:07 05/21/2022");
    EXPECT_EQ(date_text(files[0].entry_b), "12:00:00 01/10/2022");
}

// Folder A is checked before B, so when both are missing only A is reported.
TEST_F(FindMatchingTest, FolderChecksReportTheFirstSideThatFails) {
    const auto file = a.write("plain-file", 1);
    const std::string missing = (a / "missing").string();
    fs::create_directory_symlink(b.path(), a / "link-to-b");
    const struct {
        std::string path_a;
        std::string path_b;
        std::optional<std::string> message;
    } cases[] = {
        {missing, b.str(), "Path A isn't a directory"},
        {file.string(), b.str(), "Path A isn't a directory"},
        {"", b.str(), "Path A isn't a directory"},
        {a.str(), missing, "Path B isn't a directory"},
        {missing, missing, "Path A isn't a directory"},
        {(a / "link-to-b").string(), a.str(), std::nullopt},  // a link to a folder passes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find_matching(c.path_a, c.path_b, files), c.message)
            << c.path_a << " | " << c.path_b;
    }
}

TEST_F(FindMatchingTest, EverySearchReplacesTheListEvenWhenItFails) {
    a.write("one", 1);
    b.write("one", 1);
    files.push_back(File{"stale"});
    ASSERT_EQ(search(), std::nullopt);
    EXPECT_EQ(names_of(files), std::vector<std::string>{"one"});

    EXPECT_EQ(find_matching((a / "gone").string(), b.str(), files), "Path A isn't a directory");
    EXPECT_TRUE(files.empty());
}

TEST_F(FindMatchingTest, SameFolderThroughTwoPathsPairsEveryFileWithItself) {
    a.write("x", 1);
    a.make_folder("dir");
    fs::create_directory_symlink(a.path(), b / "alias");
    ASSERT_EQ(find_matching(a.str(), (b / "alias").string(), files), std::nullopt);
    EXPECT_EQ(names_of(files), std::vector<std::string>{"x"});
}

TEST_F(FindMatchingTest, UnlistableFolderEndsTheSearchWithTheSystemsReason) {
    a.write("x", 1);
    b.write("x", 1);
    using fs::perms;
    // Others need both bits on folder A so that the search gets past it and fails on B.
    fs::permissions(a.path(), perms::owner_all | perms::others_read | perms::others_exec);
    // Others may enter folder B but not list it.
    fs::permissions(b.path(), perms::owner_all | perms::others_exec);
    const int result = testing::run_unprivileged([&] {
        std::vector<File> found{File{"stale"}};
        const auto message = find_matching(a.str(), b.str(), found);
        return message == "Cannot list folder B: Permission denied" && found.empty() ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
}

// A folder that can be listed but not entered: its entries' status cannot be read, and that is
// said, not passed off as "no matches".
TEST_F(FindMatchingTest, EntriesThatCannotBeReadAreReportedWithTheirFolder) {
    a.write("x", 1);
    b.write("x", 1);
    using fs::perms;
    // Read permission alone lets names be listed, while looking up an entry's status needs the
    // execute bit. That bit is taken away only after x is written, since creating a file needs it
    // too.
    fs::permissions(a.path(), perms::owner_read | perms::owner_write | perms::others_read);
    fs::permissions(b.path(), perms::owner_all | perms::others_read | perms::others_exec);
    const int result = testing::run_unprivileged([&] {
        std::vector<File> found;
        const auto message = find_matching(a.str(), b.str(), found);
        return message == "Cannot read entries in folder A: Permission denied" && found.empty() ? 0
                                                                                                : 1;
    });
    EXPECT_EQ(result, 0);
}

// Status is read in batches, many at a time: across the batches' edges each pair still has
// its own sizes, its place in the order and its key, and the names that are no pair (a folder
// on one side, gone from the other) are left out wherever they fall.
TEST_F(FindMatchingTest, PairsOverManyStatusBatchesKeepTheirOrderAndTheirOwnSizes) {
    constexpr int kNames = 700;
    std::vector<std::string> expected;
    for (int i = 0; i < kNames; ++i) {
        char name[16];
        // Zero padding makes byte order equal number order (n0002 before n0010, where n10 would
        // precede n2), so expected can be built in loop order.
        std::snprintf(name, sizeof name, "n%04d", i);
        // Sizes i and 700 - i tie each file to its name and side; only at i = 350 are they equal.
        a.write(name, static_cast<size_t>(i));
        // One name in seven, 100 of the 700, is a folder in B and drops out, so place and number
        // drift apart: n0004 stands at place 3.
        if (i % 7 == 3) {
            b.make_folder(name);
        } else {
            b.write(name, static_cast<size_t>(kNames - i));
            expected.push_back(name);
        }
    }
    EXPECT_EQ(search(), std::nullopt);
    ASSERT_EQ(names_of(files), expected);
    for (size_t place = 0; place < files.size(); ++place) {
        const int i = std::stoi(files[place].name.substr(1));
        EXPECT_EQ(files[place].entry_a.size, i) << files[place].name;
        EXPECT_EQ(files[place].entry_b.size, kNames - i) << files[place].name;
        EXPECT_EQ(files[place].key, place);
    }
}

TEST_F(FindMatchingTest, CountsEveryEntryReadFromBothFolders) {
    for (int i = 0; i < 300; ++i) a.write(std::to_string(i), 1);
    a.make_folder("sub-1");
    a.make_folder("sub-2");
    // The names 0, 3, ... 297 all exist in A too, giving 100 pairs; the entries read are 302 + 100
    // = 402.
    for (int i = 0; i < 100; ++i) b.write(std::to_string(i * 3), 1);
    std::atomic<uint64_t> read{0};
    SearchedFolders searched;
    ASSERT_EQ(find_matching(a.str(), b.str(), files, searched, SearchControl{{}, &read}),
              std::nullopt);
    EXPECT_EQ(read, 402u);  // folders are entries read too
    EXPECT_EQ(files.size(), 100u);
}

// Stopped, a search ends within a batch of entries and leaves what it was given untouched, so
// a search superseded by another never clears or fills the list of the one after it.
TEST_F(FindMatchingTest, AStoppedSearchEndsSoonAndLeavesItsOutputAlone) {
    for (int i = 0; i < 1000; ++i) {
        a.write(std::to_string(i), 1);
        b.write(std::to_string(i), 1);
    }
    std::stop_source stop;
    // Stopping before the call makes the outcome certain, with no race between threads.
    stop.request_stop();
    std::atomic<uint64_t> read{0};
    files.push_back(File{"earlier"});
    SearchedFolders searched;
    searched.a.device = 77;
    // A stopped search returns nullopt just like a finished one, so the return value alone does
    // not tell them apart; the caller has to ask its token.
    EXPECT_EQ(
        find_matching(a.str(), b.str(), files, searched, SearchControl{stop.get_token(), &read}),
        std::nullopt);
    EXPECT_EQ(read, 256u);  // one batch of folder A
    EXPECT_EQ(names_of(files), std::vector<std::string>{"earlier"});
    EXPECT_EQ(searched.a.device, 77u);
}

}  // namespace
}  // namespace zintara
