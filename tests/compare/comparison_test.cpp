#include "compare/comparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <latch>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "library_encoders.h"
#include "matching/find_matching.h"
#include "support/temp_folder.h"

namespace zintara {
namespace {

using namespace std::chrono_literals;
using testing::TempFolder;

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string name_of(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "pair-%03d", i);
    return name;
}

// The names sort as their numbers do, so pair i is at place i of the list found.
PairKey key_of(int i) { return static_cast<PairKey>(i); }

class ComparisonTest : public ::testing::Test {
  protected:
    // Pair i is identical when i is even, different when odd.
    void plant(int count) {
        for (int i = 0; i < count; ++i) {
            write_file(a / name_of(i), "content " + std::to_string(i));
            write_file(b / name_of(i), "content " + std::to_string(i + i % 2));
        }
        SearchedFolders searched;
        ASSERT_EQ(find_matching(a.str(), b.str(), files, searched), std::nullopt);
        for (int i = 0; i < count; ++i) ASSERT_EQ(files[key_of(i)].name, name_of(i));
        folders = ComparedFolders{a.str(), b.str(), searched.a, searched.b};
    }
    // Frames until the room has nothing left, as the window runs them.
    void run_frames(Comparison& comparison, background::WorkRoom& room,
                    const std::vector<PairKey>& in_view = {}) {
        for (int frame = 0; frame < 1000; ++frame) {
            room.collect();
            comparison.step(&room, files, in_view);
            if (!comparison.summary().running()) return;
            ASSERT_TRUE(room.wait_until_idle(5s));
        }
        FAIL() << "the comparison never ended";
    }

    TempFolder a;
    TempFolder b;
    std::vector<File> files;
    ComparedFolders folders;
};

TEST_F(ComparisonTest, EveryPairIsJudgedInTheBackground) {
    plant(40);
    background::WorkRoom room;
    Comparison comparison(ComparisonLimits{1 << 20, 3, 2});
    comparison.start(files, folders);
    EXPECT_EQ(comparison.summary().total, 40u);
    EXPECT_EQ(comparison.summary().judged(), 0u);
    run_frames(comparison, room);
    const ComparisonSummary summary = comparison.summary();
    EXPECT_EQ(summary.identical, 20u);
    EXPECT_EQ(summary.different, 20u);
    for (int i = 0; i < 40; ++i) {
        const Judgement* judgement = comparison.verdict(key_of(i));
        ASSERT_NE(judgement, nullptr) << i;
        EXPECT_EQ(judgement->verdict, i % 2 == 0 ? Verdict::Identical : Verdict::Different) << i;
    }
}

// One pair a job, one job at a time: what is in view is read first, wherever it is in the list.
TEST_F(ComparisonTest, RowsInViewAreJudgedFirst) {
    plant(30);
    background::WorkRoom room;
    Comparison comparison(ComparisonLimits{1 << 20, 1, 1});
    comparison.start(files, folders);
    const std::vector<PairKey> in_view = {key_of(25), key_of(26)};
    for (int frame = 0; frame < 2; ++frame) {
        comparison.step(&room, files, in_view);
        ASSERT_TRUE(room.wait_until_idle(5s));
        room.collect();
    }
    comparison.step(&room, files, {});  // takes the second verdict; nothing in view is left
    EXPECT_NE(comparison.verdict(key_of(25)), nullptr);
    EXPECT_NE(comparison.verdict(key_of(26)), nullptr);
    EXPECT_EQ(comparison.summary().judged(), 2u);
    // Then the rest in list order.
    ASSERT_TRUE(room.wait_until_idle(5s));
    room.collect();
    comparison.step(&room, files, {});
    EXPECT_NE(comparison.verdict(key_of(0)), nullptr);
    EXPECT_EQ(comparison.verdict(key_of(1)), nullptr);
}

// Pairs with an empty copy read nothing: many go to one job, while the pairs to read still go
// a few at a time.
TEST_F(ComparisonTest, PairsThatReadNothingGoManyToAJob) {
    for (int i = 0; i < 13; ++i) {
        const bool empty = i < 10;
        write_file(a / name_of(i), empty ? "" : "content");
        write_file(b / name_of(i), empty && i % 2 == 0 ? "" : "content");
    }
    SearchedFolders searched;
    ASSERT_EQ(find_matching(a.str(), b.str(), files, searched), std::nullopt);
    folders = ComparedFolders{a.str(), b.str(), searched.a, searched.b};
    background::WorkRoom room;
    ComparisonLimits limits{1 << 20, 2, 1};
    limits.batch_pairs_read_nothing = 8;
    Comparison comparison(limits);
    comparison.start(files, folders);
    // Eight pairs with an empty copy; then the other two with the first two pairs to read; then
    // the last pair.
    std::vector<size_t> judged_after_each_job;
    for (int job = 0; job < 3; ++job) {
        comparison.step(&room, files, {});
        ASSERT_TRUE(room.wait_until_idle(5s));
        room.collect();
        comparison.step(&room, files, {});
        judged_after_each_job.push_back(comparison.summary().judged());
    }
    EXPECT_EQ(judged_after_each_job, (std::vector<size_t>{8, 12, 13}));
    const ComparisonSummary summary = comparison.summary();
    EXPECT_EQ(summary.identical, 8u);
    EXPECT_EQ(summary.different, 5u);
}

TEST_F(ComparisonTest, ANewStartDropsEverythingOfTheOldList) {
    plant(10);
    background::WorkRoom room(nullptr, 1);
    // The only worker is held, so the comparison's job waits in the queue.
    std::latch release(1);
    auto blocker =
        room.run<int>(background::Priority::Visible, [&](std::stop_token, background::Progress&) {
            release.wait();
            return 0;
        });
    Comparison comparison;
    comparison.start(files, folders);
    comparison.step(&room, files, {});
    comparison.start({}, folders);  // the list is gone: a new search found nothing
    release.count_down();
    ASSERT_TRUE(room.wait_until_idle(5s));
    room.collect();
    comparison.step(&room, files, {});
    EXPECT_EQ(comparison.summary().total, 0u);
    EXPECT_EQ(comparison.verdict(key_of(0)), nullptr);
    EXPECT_FALSE(room.busy());
}

TEST_F(ComparisonTest, APairJudgedAgainGetsAFreshVerdict) {
    plant(4);
    background::WorkRoom room;
    Comparison comparison;
    comparison.start(files, folders);
    run_frames(comparison, room);
    ASSERT_EQ(comparison.verdict(key_of(0))->verdict, Verdict::Identical);
    // Rewritten since the search: its verdict goes, and the new one says why it is not judged.
    write_file(a / name_of(0), "something else entirely");
    comparison.judge_again(key_of(0));
    EXPECT_EQ(comparison.verdict(key_of(0)), nullptr);
    EXPECT_TRUE(comparison.summary().running());
    run_frames(comparison, room);
    const Judgement* judgement = comparison.verdict(key_of(0));
    ASSERT_NE(judgement, nullptr);
    EXPECT_EQ(judgement->verdict, Verdict::NotCompared);
    ASSERT_EQ(comparison.reasons().size(), 1u);
    EXPECT_EQ(comparison.reasons()[0], name_of(0) + ": A is changed since the search");
}

TEST_F(ComparisonTest, RemovedPairsLeaveTheSummary) {
    plant(6);
    Comparison comparison;
    comparison.start(files, folders);
    comparison.step(nullptr, files, {});  // no room: judged at once
    comparison.removed(key_of(0));
    comparison.removed(key_of(1));
    const ComparisonSummary summary = comparison.summary();
    EXPECT_EQ(summary.total, 4u);
    EXPECT_EQ(summary.identical, 2u);
    EXPECT_EQ(summary.different, 2u);
}

TEST_F(ComparisonTest, AFolderThatIsNoLongerTheSearchedOneJudgesNothing) {
    plant(3);
    Comparison comparison;
    const std::string moved = a.str() + "-moved";
    std::filesystem::rename(a.path(), moved);
    std::filesystem::create_directory(a.path());  // another folder under the searched path
    comparison.start(files, folders);
    comparison.step(nullptr, files, {});
    EXPECT_EQ(comparison.summary().not_compared, 3u);
    std::filesystem::remove(a.path());
    std::filesystem::rename(moved, a.path());
}

// The table is keyed by each pair's place in the list the search found: pairs leaving the list,
// one or many, move no other pair's verdict, and what is judged again afterwards lands on the
// right pair (names and reasons are looked up in the list as it is then).
TEST_F(ComparisonTest, KeysStayTrueWhilePairsLeaveTheList) {
    plant(12);
    background::WorkRoom room;
    Comparison comparison(ComparisonLimits{1 << 20, 2, 2});
    comparison.start(files, folders);
    // Two leave before anything is read: they are never judged, and the list still ends.
    const auto leave = [&](std::vector<int> places) {
        std::vector<PairKey> keys;
        for (const int i : places) keys.push_back(key_of(i));
        std::erase_if(files, [&](const File& file) {
            return std::find(keys.begin(), keys.end(), file.key) != keys.end();
        });
        if (keys.size() == 1) {
            comparison.removed(keys[0]);
        } else {
            comparison.removed(keys);
        }
    };
    leave({3});
    leave({0, 7});
    run_frames(comparison, room);
    EXPECT_EQ(comparison.summary().total, 9u);
    EXPECT_EQ(comparison.summary().judged(), 9u);
    for (int i = 0; i < 12; ++i) {
        const Judgement* judgement = comparison.verdict(key_of(i));
        if (i == 0 || i == 3 || i == 7) {
            EXPECT_EQ(judgement, nullptr) << i;
            continue;
        }
        ASSERT_NE(judgement, nullptr) << i;
        EXPECT_EQ(judgement->verdict, i % 2 == 0 ? Verdict::Identical : Verdict::Different) << i;
    }

    // More leave after their verdicts: the counts follow, the others keep theirs.
    leave({1, 2, 11});
    EXPECT_EQ(comparison.summary().total, 6u);
    EXPECT_EQ(comparison.summary().identical, 4u);  // 4, 6, 8, 10
    EXPECT_EQ(comparison.summary().different, 2u);  // 5, 9
    EXPECT_EQ(comparison.verdict(key_of(2)), nullptr);

    // Judged again after the removals: the right pair is read, and a reason names it.
    write_file(a / name_of(8), "rewritten since the search");
    comparison.judge_again(key_of(8));
    EXPECT_EQ(comparison.verdict(key_of(8)), nullptr);
    run_frames(comparison, room);
    ASSERT_NE(comparison.verdict(key_of(8)), nullptr);
    EXPECT_EQ(comparison.verdict(key_of(8))->verdict, Verdict::NotCompared);
    ASSERT_EQ(comparison.reasons().size(), 1u);
    EXPECT_EQ(comparison.reasons()[0], name_of(8) + ": A is changed since the search");

    // A look that finds pair 9's copy in another state drops its verdict alone.
    const Judgement made = *comparison.verdict(key_of(9));
    FileState rewritten_a = made.a;
    rewritten_a.changed_ns += 1;
    comparison.seen(key_of(9), rewritten_a, made.b);
    EXPECT_EQ(comparison.verdict(key_of(9)), nullptr);
    EXPECT_NE(comparison.verdict(key_of(10)), nullptr);
    run_frames(comparison, room);
    ASSERT_NE(comparison.verdict(key_of(9)), nullptr);
    EXPECT_EQ(comparison.verdict(key_of(9))->verdict, Verdict::Different);
    // Keys beyond the list are nobody's.
    EXPECT_EQ(comparison.verdict(key_of(12)), nullptr);
    comparison.removed(key_of(40));
    EXPECT_EQ(comparison.summary().total, 6u);
}

// A new search's list reuses the keys: nothing of the last list's verdicts carries over.
TEST_F(ComparisonTest, ANewListStartsFromNothingUnderTheSameKeys) {
    plant(4);
    Comparison comparison;
    comparison.start(files, folders);
    comparison.step(nullptr, files, {});
    ASSERT_EQ(comparison.verdict(key_of(1))->verdict, Verdict::Different);
    // Now pair 1 is identical and pair 0 different.
    write_file(b / name_of(1), "content 1");
    write_file(b / name_of(0), "content x");
    std::vector<File> found;
    SearchedFolders searched;
    ASSERT_EQ(find_matching(a.str(), b.str(), found, searched), std::nullopt);
    comparison.start(found, folders);
    EXPECT_EQ(comparison.verdict(key_of(1)), nullptr);
    EXPECT_EQ(comparison.summary().judged(), 0u);
    comparison.step(nullptr, found, {});
    EXPECT_EQ(comparison.verdict(key_of(0))->verdict, Verdict::Different);
    EXPECT_EQ(comparison.verdict(key_of(1))->verdict, Verdict::Identical);
    EXPECT_EQ(comparison.summary().identical, 2u);
}

TEST_F(ComparisonTest, AListNotKeyedByPlaceIsRefused) {
    plant(2);
    std::swap(files[0].key, files[1].key);
    Comparison comparison;
    EXPECT_THROW(comparison.start(files, folders), std::invalid_argument);
    EXPECT_FALSE(comparison.active());
}

// A PNG of a few blocks of colour at zlib's `level`: levels 0 and 9 give other bytes, the same
// pixels.
std::string png_at_level(int level) {
    image::test::PngSpec layout{16, 8, 2, 8, {}, {}, {}, false, level};
    for (uint32_t i = 0; i < 16 * 8; ++i) {
        for (const uint32_t channel : {i % 16 * 15, i / 16 * 30, (i * 7) % 256}) {
            layout.samples.push_back(static_cast<uint8_t>(channel));
        }
    }
    const image::test::ByteVec bytes = image::test::encode_png(layout);
    return std::string(bytes.begin(), bytes.end());
}

// Pictures whose bytes differ are compared in a job of their own once the byte verdicts are in,
// after the preview's jobs (even those done ahead); the pair waits as "comparing…" meanwhile.
TEST_F(ComparisonTest, PicturesAreComparedInAJobOfTheirOwnAfterThePreviews) {
    write_file(a / "photo.png", png_at_level(0));
    write_file(b / "photo.png", png_at_level(9));
    write_file(a / "words.txt", "one");
    write_file(b / "words.txt", "two");
    SearchedFolders searched;
    ASSERT_EQ(find_matching(a.str(), b.str(), files, searched), std::nullopt);
    ASSERT_EQ(files[0].name, "photo.png");
    folders = ComparedFolders{a.str(), b.str(), searched.a, searched.b};
    background::WorkRoom room(nullptr, 1);
    Comparison comparison;
    comparison.start(files, folders);
    comparison.step(&room, files, {});  // the bytes of both pairs, in one job
    ASSERT_TRUE(room.wait_until_idle(5s));
    room.collect();

    // The one worker is held by a preview, so whatever is queued now waits.
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    std::latch inside(1);
    const auto held = [opened, &inside](std::stop_token, background::Progress&) {
        inside.count_down();
        opened.wait();
        return 0;
    };
    auto shown = room.run<int>(background::Priority::Visible, held);
    inside.wait();
    comparison.step(&room, files, {});  // takes the byte verdicts, queues the pictures' job
    EXPECT_EQ(comparison.verdict(files[1].key)->verdict, Verdict::Different);
    EXPECT_EQ(comparison.verdict(files[0].key), nullptr);
    EXPECT_TRUE(comparison.summary().running());
    EXPECT_TRUE(comparison.reading());
    // A neighbour's preview asked for afterwards still goes first.
    std::promise<void> open_ahead;
    std::latch inside_ahead(1);
    auto ahead = room.run<int>(background::Priority::Ahead,
                               [opened_ahead = open_ahead.get_future().share(), &inside_ahead](
                                   std::stop_token, background::Progress&) {
                                   inside_ahead.count_down();
                                   opened_ahead.wait();
                                   return 0;
                               });
    open.set_value();
    inside_ahead.wait();
    room.collect();
    comparison.step(&room, files, {});
    EXPECT_EQ(comparison.verdict(files[0].key), nullptr);
    open_ahead.set_value();
    ASSERT_TRUE(room.wait_until_idle(5s));
    room.collect();
    comparison.step(&room, files, {});
    ASSERT_NE(comparison.verdict(files[0].key), nullptr);
    EXPECT_EQ(comparison.verdict(files[0].key)->verdict, Verdict::SamePicture);
    EXPECT_EQ(comparison.summary().same_picture, 1u);
    EXPECT_FALSE(comparison.summary().running());
}

// A new search stops the pictures' job at once: nothing of it is delivered or waited for.
TEST_F(ComparisonTest, ANewSearchStopsThePicturesJob) {
    write_file(a / "photo.png", png_at_level(0));
    write_file(b / "photo.png", png_at_level(9));
    SearchedFolders searched;
    ASSERT_EQ(find_matching(a.str(), b.str(), files, searched), std::nullopt);
    folders = ComparedFolders{a.str(), b.str(), searched.a, searched.b};
    background::WorkRoom room(nullptr, 1);
    Comparison comparison;
    comparison.start(files, folders);
    comparison.step(&room, files, {});
    ASSERT_TRUE(room.wait_until_idle(5s));
    room.collect();
    std::promise<void> open;
    std::latch inside(1);
    auto shown = room.run<int>(
        background::Priority::Visible,
        [opened = open.get_future().share(), &inside](std::stop_token, background::Progress&) {
            inside.count_down();
            opened.wait();
            return 0;
        });
    inside.wait();
    comparison.step(&room, files, {});  // the pictures' job is queued
    ASSERT_TRUE(comparison.reading());
    comparison.clear();
    EXPECT_FALSE(comparison.reading());
    open.set_value();
    ASSERT_TRUE(room.wait_until_idle(5s));
    room.collect();
    EXPECT_FALSE(room.busy());
    EXPECT_EQ(comparison.verdict(files[0].key), nullptr);
}

// What a look at the files (the preview's) does to a verdict made earlier.
TEST_F(ComparisonTest, AVerdictGoesWhenALookFindsItsFilesInAnotherState) {
    plant(2);
    Comparison comparison;
    comparison.start(files, folders);
    comparison.step(nullptr, files, {});
    const PairKey key = key_of(0);
    const Judgement made = *comparison.verdict(key);
    ASSERT_EQ(made.verdict, Verdict::Identical);
    FileState rewritten_b = made.b;
    rewritten_b.changed_ns += 1;
    FileState replaced_a = made.a;
    replaced_a.inode += 1;

    struct Case {
        const char* what;
        std::optional<FileState> a;
        std::optional<FileState> b;
        bool dropped;
    };
    const Case cases[] = {
        {"both as judged", made.a, made.b, false},
        {"nothing looked at", std::nullopt, std::nullopt, false},
        {"only A looked at, as judged", made.a, std::nullopt, false},
        {"B rewritten since", made.a, rewritten_b, true},
        {"A replaced, B not looked at", replaced_a, std::nullopt, true},
    };
    for (const Case& c : cases) {
        comparison.seen(key, c.a, c.b);
        EXPECT_EQ(comparison.verdict(key) == nullptr, c.dropped) << c.what;
        EXPECT_EQ(comparison.summary().identical, c.dropped ? 0u : 1u) << c.what;
        comparison.step(nullptr, files, {});  // judged again where dropped
        ASSERT_NE(comparison.verdict(key), nullptr) << c.what;
    }

    // The verdict made after a look is not dropped again for that same look, even when the two
    // never agree (the look followed a link, say): no endless judging while the pointer rests.
    comparison.seen(key, replaced_a, std::nullopt);
    EXPECT_NE(comparison.verdict(key), nullptr);
}

TEST_F(ComparisonTest, ANotComparedVerdictStaysWhateverALookFinds) {
    plant(1);
    write_file(a / name_of(0), "changed since the search, so never compared");
    Comparison comparison;
    comparison.start(files, folders);
    comparison.step(nullptr, files, {});
    ASSERT_EQ(comparison.verdict(key_of(0))->verdict, Verdict::NotCompared);
    comparison.seen(key_of(0), FileState{1, 2, 3, 4, 5}, FileState{6, 7, 8, 9, 10});
    ASSERT_NE(comparison.verdict(key_of(0)), nullptr);
    EXPECT_EQ(comparison.summary().not_compared, 1u);
}

}  // namespace
}  // namespace zintara
