/*
 * Checks that removing identical copies deletes a file only while it and its partner still are
 * what the comparison judged. Pairs go through the real search and comparison, whose entries,
 * judgements and folder identities fill a RemovalPlan; remove_copies works from that plan, and the
 * tests then read the disk, the result and its status line. A plan is a snapshot, so in the race
 * cases the change must fall between making it and carrying it out. Fixture tests share the
 * folders `a` and `b`, while the race test builds a new pair of folders for each case.
 */
#include "match_list/remove_identical.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "compare/comparison.h"
#include "matching/find_matching.h"
#include "support/temp_folder.h"

namespace zintara {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// A file that is gone or can't be opened reads as an empty string, so comparing with non-empty
// text also proves that the file exists.
std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Writes new bytes of the same length into `path` and sets its modification time back, as a
// tool that restores times would: only the status-change time tells.
void rewrite_keeping_size_and_time(const fs::path& path, const std::string& bytes) {
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    {
        // Opening with both `in` and `out` keeps the old content, so "THE" over "the bytes of x"
        // leaves "THE bytes of x", still 14 bytes. The block closes the stream before the times
        // are set; a later flush would move the modification time again.
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out << bytes;
    }
    // utimensat takes the access time first, then the modification time. Setting them moves the
    // status-change time forward, and that one can't be set back this way.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Undoes a folder swapped for a link by a race: the real folder moved aside comes back.
void put_back(const TempFolder& folder) {
    // Only the races that swap a folder leave a ".moved" sibling; for the others this does
    // nothing.
    const fs::path moved = folder.path().string() + ".moved";
    if (!fs::exists(moved)) return;
    // Removes the link itself, not the folder it points to, and so frees the name for the rename.
    fs::remove(folder.path());
    fs::rename(moved, folder.path());
}

// Two folders of identical pairs, judged by the real comparison, and a plan to remove every
// identical copy from one side as the window makes it.
class RemoveIdenticalTest : public ::testing::Test {
  protected:
    void plant(const std::vector<std::string>& names) {
        // The name is part of the content, so the two sides of a pair match while different pairs
        // differ.
        for (const std::string& name : names) {
            a.write_text(name, "the bytes of " + name);
            b.write_text(name, "the bytes of " + name);
        }
    }
    // Searches and compares the folders as they are now, then plans the pairs found identical.
    // Each planned pair carries the entries the search saw and what the judgement recorded for
    // each side, so files must be planted and their times set before the call.
    RemovalPlan judge(RemovalSide side) {
        std::vector<File> files;
        SearchedFolders searched;
        // EXPECT rather than ASSERT, because a fatal assertion can't return from a function with a
        // result.
        EXPECT_EQ(find_matching(a.str(), b.str(), files, searched), std::nullopt);
        Comparison comparison;
        comparison.start(files, ComparedFolders{a.str(), b.str(), searched.a, searched.b});
        comparison.step(nullptr, files, {});
        RemovalPlan plan{side, a.str(), b.str(), searched.a, searched.b, {}};
        for (const File& file : files) {
            const Judgement* judgement = comparison.verdict(file.key);
            // A pair without a verdict is left out just like one that differs.
            if (judgement == nullptr || judgement->verdict != Verdict::Identical) continue;
            plan.pairs.push_back(
                {file.name, file.entry_a, file.entry_b, judgement->a, judgement->b});
        }
        return plan;
    }

    TempFolder a;
    TempFolder b;
};

TEST_F(RemoveIdenticalTest, RemovesOnlyTheChosenSidesCopies) {
    plant({"one", "two", "three"});
    // Both texts are 13 bytes long, so size can't tell this pair apart; only its bytes keep it out
    // of the plan.
    b.write_text("different", "B's own bytes");
    a.write_text("different", "A's own bytes");
    const RemovalPlan plan = judge(RemovalSide::B);
    ASSERT_EQ(plan.pairs.size(), 3u);

    std::atomic<uint64_t> done{0};
    const RemovalResult result = remove_copies(plan, {}, &done);

    // The names come back in byte order, not in the order they were planted.
    EXPECT_EQ(result.removed, (std::vector<std::string>{"one", "three", "two"}));
    EXPECT_TRUE(result.skipped.empty());
    EXPECT_EQ(done.load(), 3u);
    // "the bytes of " is 13 bytes, so the sum is 16 + 16 + 18 = 50, the figure in the status line
    // below.
    EXPECT_EQ(result.bytes_freed, std::string("the bytes of one").size() +
                                      std::string("the bytes of two").size() +
                                      std::string("the bytes of three").size());
    for (const std::string name : {"one", "two", "three"}) {
        EXPECT_FALSE(testing::exists_no_follow(b / name)) << name;
        EXPECT_EQ(read_all(a / name), "the bytes of " + name) << name;
    }
    EXPECT_EQ(read_all(b / "different"), "B's own bytes");
    EXPECT_EQ(removal_status(result), "Removed 3 copies from folder B (50 bytes freed)");
}

// A copy planned as the older of two is removed only while the kept copy's time is newer than
// its own by more than the margin, whatever the plan was made from.
TEST_F(RemoveIdenticalTest, AnOlderCopyGoesOnlyWhileTheKeptOneIsNewerByTheMargin) {
    plant({"newer-by-3s", "newer-by-2s", "older"});
    const struct {
        const char* name;
        // Positive when B's copy is the older one; -5 makes it five seconds newer than A's.
        int64_t b_seconds_before_a;
        bool removed;
    } cases[] = {{"newer-by-3s", 3, true}, {"newer-by-2s", 2, false}, {"older", -5, false}};
    for (const auto& c : cases) {
        // Times are set before judge() so that the plan records them; set afterwards, they would
        // make the files differ from what was judged.
        const timespec a_time[2] = {{1'700'000'100, 0}, {1'700'000'100, 0}};
        const timespec b_time[2] = {{1'700'000'100 - c.b_seconds_before_a, 0},
                                    {1'700'000'100 - c.b_seconds_before_a, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (a / c.name).c_str(), a_time, 0), 0);
        ASSERT_EQ(utimensat(AT_FDCWD, (b / c.name).c_str(), b_time, 0), 0);
    }
    RemovalPlan plan = judge(RemovalSide::B);
    ASSERT_EQ(plan.pairs.size(), 3u);
    // Two seconds in nanoseconds. The difference must exceed it: 3 s passes, exactly 2 s does not,
    // and -5 s is the wrong way round.
    for (PlannedCopy& copy : plan.pairs) copy.kept_newer_by_ns = int64_t{2'000'000'000};

    const RemovalResult result = remove_copies(plan);

    for (const auto& c : cases) {
        EXPECT_EQ(!testing::exists_no_follow(b / c.name), c.removed) << c.name;
        EXPECT_TRUE(testing::exists_no_follow(a / c.name)) << c.name;
    }
    ASSERT_EQ(result.skipped.size(), 2u);
    for (const SkippedPair& skipped : result.skipped) {
        EXPECT_EQ(skipped.reason, SkipReason::NotOlder) << skipped.name;
    }
    // The 24 bytes are 13 for "the bytes of " and 11 for "newer-by-3s".
    EXPECT_EQ(removal_status(result),
              "Removed 1 copy from folder B (24 bytes freed); 2 skipped: no longer the older copy");
}

// What happens to either copy between the comparison and the removal, and what must survive.
struct Race {
    const char* what;
    // Runs once the plan is made and before remove_copies is called.
    std::function<void(TempFolder& a, TempFolder& b)> meanwhile;
    // Why B's copy must be skipped; the plan removes from side B in each case.
    SkipReason reason;
    // The bytes each side must still hold afterwards; empty: that side's entry may be gone.
    std::string a_after;
    std::string b_after;
};

TEST(RemoveIdenticalRaceTest, NothingThatChangedSinceTheComparisonIsRemoved) {
    const std::string same = "the bytes of x";
    const std::vector<Race> races = {
        {"the copy to remove rewritten, size and time restored",
         [](TempFolder&, TempFolder& b) { rewrite_keeping_size_and_time(b / "x", "THE"); },
         SkipReason::Changed, same, "THE bytes of x"},
        {"the other copy rewritten, size and time restored",
         [](TempFolder& a, TempFolder&) { rewrite_keeping_size_and_time(a / "x", "THE"); },
         SkipReason::Changed, "THE bytes of x", same},
        {"the other copy deleted", [](TempFolder& a, TempFolder&) { fs::remove(a / "x"); },
         SkipReason::OtherGone, "", same},
        {"the other copy replaced by a new file of the same bytes",
         [](TempFolder& a, TempFolder&) {
             // The rename puts a different file under the old name. Equal bytes are not enough:
             // the entry must be the one that was judged.
             a.write_text("x.new", "the bytes of x");
             fs::rename(a / "x.new", a / "x");
         },
         SkipReason::Changed, same, same},
        {"the copy to remove replaced by a hard link to the other",
         [](TempFolder& a, TempFolder& b) {
             // Both names now lead to one file, so there is no second copy left to keep.
             fs::remove(b / "x");
             fs::create_hard_link(a / "x", b / "x");
         },
         SkipReason::Changed, same, same},
        {"a hard link to the other copy made elsewhere",
         [](TempFolder& a, TempFolder&) { fs::create_hard_link(a / "x", a / "elsewhere"); },
         SkipReason::Changed, same, same},
        {"the copy to remove replaced by a link to the other",
         [](TempFolder& a, TempFolder& b) {
             // The old entry has to go first, as a link can't be created over an existing name.
             // Reading `b / "x"` afterwards follows the link, hence the same bytes.
             fs::remove(b / "x");
             fs::create_symlink(a / "x", b / "x");
         },
         SkipReason::Changed, same, same},
        {"folder B swapped for a link to a folder holding a copy",
         [](TempFolder&, TempFolder& b) {
             // The decoy has the right name and the right bytes, so only the identity of the
             // folder gives the swap away.
             const fs::path moved = b.path().string() + ".moved";
             fs::rename(b.path(), moved);
             fs::create_directory(moved / "decoy");
             std::ofstream(moved / "decoy" / "x") << "the bytes of x";
             fs::create_directory_symlink(moved / "decoy", b.path());
         },
         SkipReason::FolderChanged, same, same},
        {"folder A swapped for a link to folder B",
         [](TempFolder& a, TempFolder& b) {
             // Path A now leads into folder B, so the supposed other copy is the very file about
             // to be removed.
             const fs::path moved = a.path().string() + ".moved";
             fs::rename(a.path(), moved);
             fs::create_directory_symlink(b.path(), a.path());
         },
         SkipReason::FolderChanged, same, same},
    };
    for (const Race& race : races) {
        SCOPED_TRACE(race.what);
        TempFolder case_a;
        TempFolder case_b;
        case_a.write_text("x", same);
        case_b.write_text("x", same);
        std::vector<File> files;
        SearchedFolders searched;
        ASSERT_EQ(find_matching(case_a.str(), case_b.str(), files, searched), std::nullopt);
        Comparison comparison;
        comparison.start(files,
                         ComparedFolders{case_a.str(), case_b.str(), searched.a, searched.b});
        comparison.step(nullptr, files, {});
        const Judgement* judgement = comparison.verdict(files.at(0).key);
        ASSERT_NE(judgement, nullptr);
        ASSERT_EQ(judgement->verdict, Verdict::Identical);
        const RemovalPlan plan{
            RemovalSide::B,
            case_a.str(),
            case_b.str(),
            searched.a,
            searched.b,
            {{"x", files[0].entry_a, files[0].entry_b, judgement->a, judgement->b}}};
        // The status-change time has a clock tick's resolution: let it move.
        usleep(20'000);
        race.meanwhile(case_a, case_b);

        const RemovalResult result = remove_copies(plan);

        EXPECT_TRUE(result.removed.empty());
        EXPECT_EQ(result.skipped.size(), 1u);
        // The checks here don't end the test, so the folders are still put back after a mismatch;
        // the guard keeps the index valid.
        if (result.skipped.size() == 1) {
            EXPECT_EQ(result.skipped[0].reason, race.reason) << result.skipped[0].line;
            // rfind with position 0 matches only at the start, so this tests the prefix and leaves
            // the rest of the line open.
            EXPECT_EQ(result.skipped[0].line.rfind("Failed to delete file: x from folder B: ", 0),
                      0u)
                << result.skipped[0].line;
        }
        // A swapped folder goes back first: then each side is read where its files really are.
        put_back(case_a);
        put_back(case_b);
        if (!race.a_after.empty()) {
            EXPECT_EQ(read_all(case_a / "x"), race.a_after);
        }
        if (!race.b_after.empty()) {
            EXPECT_EQ(read_all(case_b / "x"), race.b_after);
        }
        // Only the swap of folder B makes a decoy; after put_back it lies inside the real folder.
        if (fs::exists(case_b / "decoy")) {
            EXPECT_EQ(read_all(case_b / "decoy" / "x"), same);
        }
    }
}

TEST_F(RemoveIdenticalTest, OneFolderByTwoPathsIsNeverEmptied) {
    plant({"x"});
    RemovalPlan plan = judge(RemovalSide::B);
    ASSERT_EQ(plan.pairs.size(), 1u);
    // A plan that names the same folder twice, however it came about, removes nothing.
    const fs::path alias = a.path().string() + ".alias";
    fs::create_directory_symlink(a.path(), alias);
    // Path, folder, entry and judgement of side B all describe A's file, so each side agrees with
    // the disk on its own. Only weighing the sides against each other shows that removing "B's"
    // copy would delete the only one in A.
    plan.path_b = alias.string();
    plan.folder_b = plan.folder_a;
    plan.pairs[0].entry_b = plan.pairs[0].entry_a;
    plan.pairs[0].judged_b = plan.pairs[0].judged_a;

    const RemovalResult result = remove_copies(plan);
    // The alias lies beside the temporary folder, not in it, and goes before the assertions, since
    // a failed ASSERT would leave the test early.
    fs::remove(alias);

    EXPECT_TRUE(result.removed.empty());
    ASSERT_EQ(result.skipped.size(), 1u);
    EXPECT_EQ(result.skipped[0].reason, SkipReason::FolderChanged);
    EXPECT_EQ(read_all(a / "x"), "the bytes of x");
}

TEST_F(RemoveIdenticalTest, AStopLeavesTheRestAndSaysSo) {
    plant({"one", "two"});
    const RemovalPlan plan = judge(RemovalSide::A);
    // Stopping before the call makes the outcome certain: both pairs count as not reached, and
    // neither as skipped.
    std::stop_source stop;
    stop.request_stop();

    const RemovalResult result = remove_copies(plan, stop.get_token());

    EXPECT_TRUE(result.removed.empty());
    EXPECT_EQ(result.not_reached, 2u);
    EXPECT_TRUE(fs::exists(a / "one"));
    EXPECT_TRUE(fs::exists(a / "two"));
    EXPECT_EQ(removal_status(result),
              "Removed 0 copies from folder A (0 bytes freed); stopped with 2 not removed");
}

TEST(RemovalStatusTest, NamesEachReasonOnceWithItsCount) {
    RemovalResult result;
    result.side = RemovalSide::B;
    result.removed.assign(1234, "a");
    // 3 MiB and 512 KiB, shown as 3.5 MiB.
    result.bytes_freed = 3 * 1024 * 1024 + 512 * 1024;
    // Changed appears twice but must give one phrase with the count 2.
    result.skipped = {{"c", SkipReason::OtherGone, ""},
                      {"d", SkipReason::Changed, ""},
                      {"e", SkipReason::Changed, ""}};
    EXPECT_EQ(removal_status(result),
              "Removed 1,234 copies from folder B (3.5 MiB freed); 2 skipped: changed since the "
              "comparison; 1 skipped: the other copy is gone");
}

}  // namespace
}  // namespace zintara
