// Removing every identical copy from one side, through the real window: the two buttons, the
// confirmation and its keyboard focus, the removal itself, its progress and "Stop".

#include "app/bulk_removal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/my_app.h"
#include "background/work_room.h"
#include "match_list/match_row.h"
#include "support/choose_and_find.h"
#include "support/headless_ui.h"
#include "support/scripted_chooser.h"
#include "support/temp_folder.h"
#include "ui/amounts.h"

namespace zintara {
namespace {

using testing::ChooserScript;
using testing::exists_no_follow;
using testing::TempFolder;

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Holds every worker of a room busy until released, so a job queued meanwhile waits.
class BusyWorkers {
  public:
    BusyWorkers(background::WorkRoom& room, int workers) {
        for (int i = 0; i < workers; ++i) {
            tasks_.push_back(room.run<int>(background::Priority::Visible,
                                           [this](std::stop_token, background::Progress&) {
                                               std::unique_lock lock(mutex_);
                                               ++started_;
                                               changed_.notify_all();
                                               changed_.wait(lock, [this] { return released_; });
                                               return 0;
                                           }));
        }
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return started_ == workers; });
    }
    ~BusyWorkers() { release(); }
    BusyWorkers(const BusyWorkers&) = delete;
    BusyWorkers& operator=(const BusyWorkers&) = delete;
    void release() {
        const std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int started_ = 0;
    bool released_ = false;
    std::vector<background::Task<int>> tasks_;
};

class BulkRemovalTest : public ::testing::Test {
  protected:
    // Chooses both folders and searches; every verdict is in afterwards.
    void search() {
        ASSERT_TRUE(testing::choose_and_find(ui, app, *script, a.str(), b.str()));
        ui.finish_background_work(app);
        ui.frame(app);
    }
    // The same bytes on both sides.
    void identical(const std::string& name, const std::string& bytes) {
        write_file(a / name, bytes);
        write_file(b / name, bytes);
    }
    bool confirmation_open() const { return ui.find("Cancel").has_value(); }
    std::vector<std::string> names_in_list() const {
        std::vector<std::string> names;
        for (const File& file : app.files) names.push_back(file.name);
        return names;
    }

    std::shared_ptr<ChooserScript> script = std::make_shared<ChooserScript>();
    MyApp app{testing::scripted_chooser(script)};
    testing::HeadlessUi ui{ImVec2(1000.0f, 700.0f)};
    TempFolder a;
    TempFolder b;
};

TEST_F(BulkRemovalTest, TheButtonsAppearOnceAPairIsIdenticalAndMoveNothing) {
    background::WorkRoom room;
    ui.room = &room;
    write_file(a / "1-different", "one");
    write_file(b / "1-different", "two");
    identical("2-identical", "same");
    ASSERT_TRUE(testing::choose_and_find(ui, app, *script, a.str(), b.str()));
    // The list is there before any verdict: the line is reserved, empty.
    ASSERT_TRUE(room.wait_until_idle(std::chrono::seconds(5)));
    ui.frame(app);
    ASSERT_TRUE(ui.find("comparing\u2026"));
    EXPECT_FALSE(ui.find("Remove identical from A"));
    EXPECT_FALSE(ui.find("Remove identical from B"));
    const auto first_row_before = ui.find("A:");
    const auto find_before = ui.find("Find matching files");
    ASSERT_TRUE(first_row_before && find_before);

    ui.finish_background_work(app);
    ui.frame(app);
    ASSERT_TRUE(ui.find("identical"));
    const auto from_a = ui.find("Remove identical from A");
    const auto from_b = ui.find("Remove identical from B");
    ASSERT_TRUE(from_a && from_b);
    // On one line under the list, which kept its place.
    EXPECT_EQ(from_a->min.y, from_b->min.y);
    EXPECT_GT(from_a->min.y, first_row_before->max.y);
    EXPECT_LE(from_a->max.y, 700.0f);
    EXPECT_EQ(ui.find("A:")->min.y, first_row_before->min.y);
    EXPECT_EQ(ui.find("Find matching files")->min.y, find_before->min.y);
}

TEST_F(BulkRemovalTest, NoButtonsWithoutAnIdenticalPair) {
    write_file(a / "different", "one");
    write_file(b / "different", "two");
    write_file(a / "linked", "one file");
    ASSERT_EQ(link((a / "linked").c_str(), (b / "linked").c_str()), 0);
    search();
    ASSERT_TRUE(ui.find("same file"));
    EXPECT_FALSE(ui.find("Remove identical from A"));
    EXPECT_FALSE(ui.find("Remove identical from B"));
}

TEST_F(BulkRemovalTest, TheConfirmationSaysHowManyHowMuchWhichAndWhatWaits) {
    identical("a.bin", std::string(1000, 'a'));
    identical("b.bin", std::string(2000, 'b'));
    identical("c.bin", std::string(3000, 'c'));
    identical("d.bin", "d");
    identical("e.bin", "e");
    identical("f.bin", "f");
    identical("a\nb.bin", "g");  // a name with a line break: one line, as the list shows it
    write_file(a / "x-different", "one");
    write_file(b / "x-different", "two");
    search();
    ASSERT_TRUE(ui.click(app, "Remove identical from B"));
    // A verdict dropped (a pair seen changed) waits for the next comparison: not included.
    app.comparison.judge_again(pair_named(app.files, "f.bin")->key);
    ui.frame(app);

    EXPECT_TRUE(ui.find("Remove 6 identical copies from folder B?"));
    EXPECT_TRUE(ui.find("That frees " + ui::size_text(1000 + 2000 + 3000 + 1 + 1 + 1) + "."));
    for (const char* name : {"a\u240ab.bin", "a.bin", "b.bin", "c.bin", "d.bin"}) {
        EXPECT_TRUE(ui.find(name, 1)) << name;  // the list's row is the first
    }
    EXPECT_FALSE(ui.find("e.bin", 1));
    EXPECT_TRUE(ui.find("and 1 more"));
    EXPECT_TRUE(ui.find("1 pair is still being compared and not included."));
    EXPECT_TRUE(ui.find("Remove"));
    EXPECT_TRUE(ui.find("Cancel"));

    // Once it is judged again the waiting line goes, and the pair counts.
    ui.frame(app);
    EXPECT_TRUE(ui.find("Remove 7 identical copies from folder B?"));
    EXPECT_FALSE(ui.find("1 pair is still being compared and not included."));
}

TEST_F(BulkRemovalTest, CancelEscapeClosingAndEnterRightAwayRemoveNothing) {
    const std::vector<std::string> ways = {"Cancel", "Escape", "close button", "Enter at once",
                                           "keys only"};
    for (const std::string& way : ways) {
        SCOPED_TRACE(way);
        TempFolder folder_a;
        TempFolder folder_b;
        write_file(folder_a / "same", "same bytes");
        write_file(folder_b / "same", "same bytes");
        auto local_script = std::make_shared<ChooserScript>();
        MyApp local{testing::scripted_chooser(local_script)};
        testing::HeadlessUi window{ImVec2(1000.0f, 700.0f)};
        ASSERT_TRUE(
            testing::choose_and_find(window, local, *local_script, folder_a.str(), folder_b.str()));
        window.frame(local);

        if (way == "keys only") {
            // Tab to the button, Enter opens the confirmation, Enter again answers it.
            for (int i = 0; i < 20 && (!window.focused() ||
                                       window.focused()->text != "Remove identical from B");
                 ++i) {
                window.press_key(local, ImGuiKey_Tab);
            }
            ASSERT_EQ(window.focused()->text, "Remove identical from B");
            window.press_key(local, ImGuiKey_Enter);
        } else {
            ASSERT_TRUE(window.click(local, "Remove identical from B"));
        }
        window.frame(local);
        ASSERT_TRUE(window.find("Remove 1 identical copies from folder B?"));
        // The focus starts on "Cancel", shown.
        ASSERT_TRUE(window.focused());
        EXPECT_EQ(window.focused()->text, "Cancel");

        if (way == "Cancel") {
            ASSERT_TRUE(window.click(local, "Cancel"));
        } else if (way == "Escape") {
            window.press_key(local, ImGuiKey_Escape);
        } else if (way == "close button") {
            const ImGuiWindow* dialog = ImGui::FindWindowByName("Remove identical copies");
            ASSERT_NE(dialog, nullptr);
            // The title bar's close button, at its right end.
            const ImRect title = dialog->TitleBarRect();
            const ImGuiStyle& style = ImGui::GetStyle();
            const float half = ImGui::GetFontSize() * 0.5f;
            const ImVec2 close(title.Max.x - style.FramePadding.x - half,
                               title.Min.y + style.FramePadding.y + half);
            window.drag(local, close, close);
        } else {
            window.press_key(local, ImGuiKey_Enter);
        }
        window.frame(local);
        window.frame(local);
        EXPECT_FALSE(window.find("Cancel"));
        // Answered from the keyboard, the focus is back on the button that asked.
        if (way == "Escape" || way == "Enter at once" || way == "keys only") {
            ASSERT_TRUE(window.focused());
            EXPECT_EQ(window.focused()->text, "Remove identical from B");
        }
        EXPECT_EQ(read_file(folder_b / "same"), "same bytes");
        EXPECT_EQ(local.files.size(), 1u);
        // It opens again as before.
        ASSERT_TRUE(window.click(local, "Remove identical from B"));
        window.frame(local);
        EXPECT_TRUE(window.find("Cancel"));
    }
}

// Sets a file's bytes anew, its size and modification time as they were: only its status-change
// time tells.
void rewrite_keeping_times(const std::filesystem::path& path, const std::string& bytes) {
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    write_file(path, bytes);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class BulkRemovalSideTest : public BulkRemovalTest,
                            public ::testing::WithParamInterface<RemovalSide> {};

TEST_P(BulkRemovalSideTest, RemovesTheChosenSideOfEachIdenticalPairOnly) {
    const RemovalSide side = GetParam();
    const bool from_a = side == RemovalSide::A;
    const TempFolder& chosen = from_a ? a : b;
    const TempFolder& other = from_a ? b : a;
    identical("1-identical", "first");
    identical("2-identical", "second");
    write_file(a / "3-different", "one");
    write_file(b / "3-different", "two");
    write_file(a / "4-same-file", "one file, two names");
    ASSERT_EQ(link((a / "4-same-file").c_str(), (b / "4-same-file").c_str()), 0);
    identical("5-rewritten", "before");
    write_file(a / "6-fifo", "data");
    ASSERT_EQ(mkfifo((b / "6-fifo").c_str(), 0600), 0);
    search();
    ASSERT_TRUE(ui.find("\u00b7 3 identical, 1 different, 1 same file, 1 not compared"));
    // Written after it was judged identical, its size and modification time kept.
    rewrite_keeping_times(chosen / "5-rewritten", "AFTER!");

    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(ui.click(app, from_a ? "Remove identical from A" : "Remove identical from B"));
    ui.frame(app);
    ASSERT_TRUE(ui.find(std::string("Remove 3 identical copies from ") + side_label(side) + "?"));
    ASSERT_TRUE(ui.click(app, "Remove"));
    ui.frame(app);
    const std::string errors = ::testing::internal::GetCapturedStderr();

    for (const char* name : {"1-identical", "2-identical"}) {
        EXPECT_FALSE(exists_no_follow(chosen / name)) << name;
        EXPECT_EQ(read_file(other / name), name == std::string("1-identical") ? "first" : "second");
    }
    EXPECT_EQ(read_file(chosen / "5-rewritten"), "AFTER!");
    EXPECT_EQ(read_file(other / "5-rewritten"), "before");
    EXPECT_EQ(read_file(a / "3-different"), "one");
    EXPECT_EQ(read_file(b / "3-different"), "two");
    EXPECT_EQ(read_file(a / "4-same-file"), "one file, two names");
    EXPECT_EQ(read_file(b / "4-same-file"), "one file, two names");
    EXPECT_TRUE(exists_no_follow(a / "6-fifo") && exists_no_follow(b / "6-fifo"));

    // The removed pairs left the list; the skipped one stays and is compared again.
    EXPECT_EQ(names_in_list(),
              (std::vector<std::string>{"3-different", "4-same-file", "5-rewritten", "6-fifo"}));
    EXPECT_TRUE(app.status.starts_with(std::string("Removed 2 copies from ") + side_label(side)))
        << app.status;
    EXPECT_NE(app.status.find("1 skipped"), std::string::npos) << app.status;
    EXPECT_TRUE(ui.find(app.status));
    EXPECT_NE(errors.find("Failed to delete file: 5-rewritten"), std::string::npos) << errors;
    ui.finish_background_work(app);
    ui.frame(app);
    EXPECT_TRUE(ui.find("\u00b7 0 identical, 2 different, 1 same file, 1 not compared"));
    // Nothing identical is left: the buttons go, their line stays.
    EXPECT_FALSE(ui.find("Remove identical from A"));
}

INSTANTIATE_TEST_SUITE_P(BothSides, BulkRemovalSideTest,
                         ::testing::Values(RemovalSide::A, RemovalSide::B), [](const auto& test) {
                             return test.param == RemovalSide::A ? "FromA" : "FromB";
                         });

TEST_F(BulkRemovalTest, WhileItRunsTheStatusCountsAndOtherRemovalsWait) {
    background::WorkRoom room;
    ui.room = &room;
    for (const char* name : {"1", "2", "3"}) identical(name, name);
    search();
    // The removal is queued behind busy workers, so the window can be seen while it waits.
    BusyWorkers busy(room, 3);
    ASSERT_TRUE(ui.click(app, "Remove identical from B"));
    ui.frame(app);
    ASSERT_TRUE(ui.click(app, "Remove"));
    ui.frame(app);
    EXPECT_TRUE(ui.find("Removing 1 of 3\u2026"));
    EXPECT_TRUE(ui.find("Stop"));
    EXPECT_FALSE(ui.find("Remove identical from B"));
    EXPECT_TRUE(std::isfinite(ui.last_frame_info().redraw_after_seconds));

    // Neither a row's own button nor a new search acts meanwhile, by pointer or by key.
    ASSERT_TRUE(ui.click(app, "Remove from B"));
    ASSERT_TRUE(ui.click(app, "Find matching files"));
    EXPECT_FALSE(app.running_search.valid());
    for (int i = 0; i < 20 && (!ui.focused() || ui.focused()->text != "Remove from A"); ++i) {
        ui.press_key(app, ImGuiKey_Tab);
    }
    ASSERT_EQ(ui.focused()->text, "Remove from A");
    ui.press_key(app, ImGuiKey_Enter);
    ui.frame(app);
    EXPECT_EQ(names_in_list(), (std::vector<std::string>{"1", "2", "3"}));
    for (const char* name : {"1", "2", "3"}) {
        EXPECT_TRUE(exists_no_follow(a / name) && exists_no_follow(b / name)) << name;
    }

    // "Stop" before it started: nothing is removed, and the status says so.
    ASSERT_TRUE(ui.click(app, "Stop"));
    busy.release();
    ui.finish_background_work(app);
    ui.frame(app);
    EXPECT_FALSE(app.bulk_removal.running());
    for (const char* name : {"1", "2", "3"}) EXPECT_TRUE(exists_no_follow(b / name)) << name;
    EXPECT_EQ(names_in_list(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_TRUE(app.status.starts_with("Removed 0 copies from folder B")) << app.status;
    EXPECT_NE(app.status.find("stopped with 3 not removed"), std::string::npos) << app.status;
    // The buttons are back, and the rows' own work again.
    EXPECT_TRUE(ui.find("Remove identical from B"));
    ASSERT_TRUE(ui.click(app, "Remove from B"));
    ui.frame(app);
    EXPECT_FALSE(exists_no_follow(b / "1"));
}

TEST_F(BulkRemovalTest, AStopMidwayLeavesTheRestInPlaceAndListed) {
    background::WorkRoom room;
    ui.room = &room;
    constexpr size_t kPairs = 3000;
    for (size_t i = 0; i < kPairs; ++i) identical("pair-" + std::to_string(10000 + i), "x");
    search();
    ASSERT_TRUE(ui.click(app, "Remove identical from B"));
    ui.frame(app);
    ASSERT_TRUE(ui.click(app, "Remove"));
    ASSERT_TRUE(app.bulk_removal.running());
    // Stopped as soon as the first copy is gone, as "Stop" does.
    while (app.bulk_removal.task.progress().done == 0) std::this_thread::yield();
    app.bulk_removal.stop.request_stop();
    ui.finish_background_work(app);
    ui.frame(app);

    size_t gone = 0;
    std::vector<std::string> kept;
    for (size_t i = 0; i < kPairs; ++i) {
        const std::string name = "pair-" + std::to_string(10000 + i);
        ASSERT_TRUE(exists_no_follow(a / name)) << name;
        if (exists_no_follow(b / name)) {
            kept.push_back(name);
        } else {
            ++gone;
        }
    }
    EXPECT_GE(gone, 1u);
    EXPECT_LT(gone, kPairs);
    EXPECT_EQ(names_in_list(), kept);
    EXPECT_TRUE(app.status.starts_with("Removed " + std::to_string(gone) + " copies"))
        << app.status;
    EXPECT_NE(app.status.find("stopped with " + ui::with_thousands(kPairs - gone) + " not removed"),
              std::string::npos)
        << app.status;
}

TEST_F(BulkRemovalTest, TheButtonsAndTheConfirmationAreReachableInTheSmallestWindow) {
    testing::HeadlessUi small{ImVec2(320.0f, 240.0f)};
    identical("one-rather-long-name-of-a-picture.jpg", "same");
    identical("two.jpg", "same");
    ASSERT_TRUE(testing::choose_and_find(small, app, *script, a.str(), b.str()));
    small.frame(app);
    // Tab reaches the second button, scrolling it into view; Enter opens the confirmation.
    for (int i = 0;
         i < 20 && (!small.focused() || small.focused()->text != "Remove identical from B"); ++i) {
        small.press_key(app, ImGuiKey_Tab);
    }
    const auto button = small.focused();
    ASSERT_TRUE(button && button->text == "Remove identical from B");
    EXPECT_LE(button->max.x, 320.0f);
    EXPECT_GE(button->min.x, 0.0f);
    small.press_key(app, ImGuiKey_Enter);
    small.frame(app);
    // Every part of the confirmation is inside the window; Tab goes round its two buttons only.
    for (const char* text : {"Remove", "Cancel"}) {
        const auto widget = small.find(text);
        ASSERT_TRUE(widget) << text;
        EXPECT_TRUE(widget->min.x >= 0.0f && widget->max.x <= 320.0f && widget->min.y >= 0.0f &&
                    widget->max.y <= 240.0f)
            << text;
    }
    const auto question = small.find("Remove 2 identical copies from folder B?");
    ASSERT_TRUE(question);
    EXPECT_LE(question->max.x, 320.0f);
    EXPECT_EQ(small.focused()->text, "Cancel");
    small.press_key(app, ImGuiKey_Tab);
    EXPECT_EQ(small.focused()->text, "Remove");
    small.press_key(app, ImGuiKey_Tab);
    EXPECT_EQ(small.focused()->text, "Cancel");
    small.press_key(app, ImGuiKey_Tab, true);
    small.press_key(app, ImGuiKey_Tab, true);
    EXPECT_EQ(small.focused()->text, "Cancel");
    // Removal through the keyboard alone.
    small.press_key(app, ImGuiKey_Tab);
    small.press_key(app, ImGuiKey_Enter);
    small.frame(app);
    EXPECT_FALSE(exists_no_follow(b / "two.jpg"));
    EXPECT_TRUE(exists_no_follow(a / "two.jpg"));
    EXPECT_TRUE(app.files.empty());
}

}  // namespace
}  // namespace zintara
