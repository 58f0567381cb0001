// Removing copies from one side by rules, through the real window: the two buttons, the question
// and its keyboard focus, the removal itself, its progress and "Stop".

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
#include <map>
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
#include "support/planted_pairs.h"
#include "support/scripted_chooser.h"
#include "support/temp_folder.h"
#include "ui/amounts.h"

namespace zintara {
namespace {

using testing::ChooserScript;
using testing::exists_no_follow;
using testing::TempFolder;

// Truncates in place, so a file that is already there keeps its inode and ends up with exactly
// these bytes. Binary mode keeps the byte counts that the tests compare with the captions exact.
void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A file that can't be opened reads as an empty string. Comparing the result with non-empty bytes
// therefore also proves that the file is still there.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Holds every worker of a room busy until released, so a job queued meanwhile waits.
class BusyWorkers {
  public:
    // Queues one blocking job per worker and returns only once all of them have started. `workers`
    // must match what the room runs at once: with a larger number the wait below never ends, with
    // a smaller one a free worker would take the job that is meant to wait.
    BusyWorkers(background::WorkRoom& room, int workers) {
        for (int i = 0; i < workers; ++i) {
            tasks_.push_back(room.run<int>(background::Priority::Visible,
                                           [this](std::stop_token, background::Progress&) {
                                               // The wait below gives the mutex up while it sleeps,
                                               // so the other jobs can get in here and be counted
                                               // too.
                                               std::unique_lock lock(mutex_);
                                               ++started_;
                                               changed_.notify_all();
                                               // The predicate covers both a spurious wake-up and a
                                               // release that came before this wait: in the second
                                               // case the job goes straight on.
                                               changed_.wait(lock, [this] { return released_; });
                                               return 0;
                                           }));
        }
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return started_ == workers; });
    }
    // Lets the workers go even when a failed ASSERT leaves the test before its own call of
    // release().
    ~BusyWorkers() { release(); }
    // The queued jobs hold `this`, so the object must stay at one address for its whole life.
    BusyWorkers(const BusyWorkers&) = delete;
    BusyWorkers& operator=(const BusyWorkers&) = delete;
    void release() {
        // May be called more than once: a test releases early and the destructor then does it
        // again, which changes nothing.
        const std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int started_ = 0;
    bool released_ = false;
    // Declared last and so destroyed first, while the mutex and the condition that the jobs use
    // still exist.
    std::vector<background::Task<int>> tasks_;
};

// Gives each test its own app, window and pair of empty folders. Work goes to a background room
// only if the test sets `ui.room`, which it must do before the search; the tests that need to see
// the window in mid-work do so.
class BulkRemovalTest : public ::testing::Test {
  protected:
    // Chooses both folders and searches; every verdict is in afterwards.
    void search() {
        ASSERT_TRUE(testing::choose_and_find(ui, app, *script, a.str(), b.str()));
        ui.finish_background_work(app);
        // One more frame, so that the widgets recorded last show the finished verdicts. ui.find()
        // and ui.click() in the tests depend on it.
        ui.frame(app);
    }
    // The same bytes on both sides.
    void identical(const std::string& name, const std::string& bytes) {
        write_file(a / name, bytes);
        write_file(b / name, bytes);
    }
    bool confirmation_open() const { return ui.find("Cancel").has_value(); }
    // Keeps the order of `app.files`, so comparing with a vector checks the order of the list as
    // well as what is in it.
    std::vector<std::string> names_in_list() const {
        std::vector<std::string> names;
        for (const File& file : app.files) names.push_back(file.name);
        return names;
    }

    // Shared with the chooser inside the app, so answers added later still reach it. It has to be
    // declared before `app`, whose initializer uses it.
    std::shared_ptr<ChooserScript> script = std::make_shared<ChooserScript>();
    MyApp app{testing::scripted_chooser(script)};
    testing::HeadlessUi ui{ImVec2(1000.0f, 700.0f)};
    TempFolder a;
    TempFolder b;
};

TEST_F(BulkRemovalTest, TheButtonsAppearOnceTheSearchListedPairsAndMoveNothing) {
    background::WorkRoom room;
    // With a room of its own the work runs apart from the frames, which lets the test look at the
    // list between the search and the verdicts.
    ui.room = &room;
    write_file(a / "1-different", "one");
    write_file(b / "1-different", "two");
    identical("2-identical", "same");
    ASSERT_TRUE(testing::choose_and_find(ui, app, *script, a.str(), b.str()));
    // The list is there before any verdict: so are the buttons.
    ASSERT_TRUE(room.wait_until_idle(std::chrono::seconds(5)));
    ui.frame(app);
    ASSERT_TRUE(ui.find("comparing\u2026"));
    // Positions from before the verdicts are kept, to show further down that their arrival shifts
    // neither the row nor the search button.
    const auto row_before = ui.find("A:");
    const auto find_before = ui.find("Find matching files");
    ASSERT_TRUE(row_before && find_before);
    ASSERT_TRUE(ui.find("Remove copies from A\u2026"));

    ui.finish_background_work(app);
    ui.frame(app);
    ASSERT_TRUE(ui.find("identical"));
    const auto from_a = ui.find("Remove copies from A\u2026");
    const auto from_b = ui.find("Remove copies from B\u2026");
    ASSERT_TRUE(from_a && from_b);
    // On one line under the list, which kept its place.
    EXPECT_EQ(from_a->min.y, from_b->min.y);
    // Below the row, and with its lower edge within the window's height of 700.
    EXPECT_GT(from_a->min.y, row_before->max.y);
    EXPECT_LE(from_a->max.y, 700.0f);
    EXPECT_EQ(ui.find("A:")->min.y, row_before->min.y);
    EXPECT_EQ(ui.find("Find matching files")->min.y, find_before->min.y);
}

TEST_F(BulkRemovalTest, CancelEscapeClosingAndEnterRightAwayRemoveNothing) {
    // The first four open the question with the pointer and differ in how they answer it; "keys
    // only" uses the keyboard for both steps.
    const std::vector<std::string> ways = {"Cancel", "Escape", "close button", "Enter at once",
                                           "keys only"};
    for (const std::string& way : ways) {
        SCOPED_TRACE(way);
        // Folders, app and window are made anew for each way, so neither focus nor open questions
        // nor rules carry over from the one before.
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

        // The bound of 20 ends the loop if Tab never gets to the button; the ASSERT after it then
        // reports what has the focus instead.
        if (way == "keys only") {
            // Tab to the button, Enter opens the confirmation, Enter again answers it.
            for (int i = 0; i < 20 && (!window.focused() ||
                                       window.focused()->text != "Remove copies from B\u2026");
                 ++i) {
                window.press_key(local, ImGuiKey_Tab);
            }
            ASSERT_EQ(window.focused()->text, "Remove copies from B\u2026");
            window.press_key(local, ImGuiKey_Enter);
        } else {
            ASSERT_TRUE(window.click(local, "Remove copies from B\u2026"));
        }
        window.frame(local);
        // One pair, and "same bytes" is 10 characters long, hence 1 copy and 10 bytes.
        ASSERT_TRUE(window.find("Remove 1 copy from B (10 bytes)"));
        // The focus starts on "Cancel", shown.
        ASSERT_TRUE(window.focused());
        // This is what makes a hasty Enter harmless: it presses "Cancel", not the removal.
        EXPECT_EQ(window.focused()->text, "Cancel");

        if (way == "Cancel") {
            ASSERT_TRUE(window.click(local, "Cancel"));
        } else if (way == "Escape") {
            window.press_key(local, ImGuiKey_Escape);
        } else if (way == "close button") {
            // ImGui finds a window by its full name. The part from "##" on belongs to the name but
            // is not displayed, so it has to be given here although the title doesn't show it.
            const ImGuiWindow* dialog = ImGui::FindWindowByName("Remove copies from B##copies");
            ASSERT_NE(dialog, nullptr);
            // The title bar's close button, at its right end.
            const ImRect title = dialog->TitleBarRect();
            // The close button is a square of the font's size, set in from the corner by the frame
            // padding, so its centre is padding plus half a font size from the edges. With a 13 px
            // font and padding (4, 3) that is 10.5 px left of the right edge and 9.5 px below the
            // top.
            const ImGuiStyle& style = ImGui::GetStyle();
            const float half = ImGui::GetFontSize() * 0.5f;
            const ImVec2 close(title.Max.x - style.FramePadding.x - half,
                               title.Min.y + style.FramePadding.y + half);
            // A drag that ends where it began is a plain click at that point; click() can't be
            // used because it goes by a widget's text.
            window.drag(local, close, close);
        } else {
            // Serves both "Enter at once" and "keys only": the key goes to the focused "Cancel".
            window.press_key(local, ImGuiKey_Enter);
        }
        window.frame(local);
        window.frame(local);
        EXPECT_FALSE(window.find("Cancel"));
        // Answered from the keyboard, the focus is back on the button that asked.
        if (way == "Escape" || way == "Enter at once" || way == "keys only") {
            ASSERT_TRUE(window.focused());
            EXPECT_EQ(window.focused()->text, "Remove copies from B\u2026");
        }
        // An empty result would mean that the file is gone, so this checks both that the copy
        // exists and that its bytes are untouched.
        EXPECT_EQ(read_file(folder_b / "same"), "same bytes");
        EXPECT_EQ(local.files.size(), 1u);
        // It opens again as before, and Tab goes round it.
        ASSERT_TRUE(window.click(local, "Remove copies from B\u2026"));
        window.frame(local);
        EXPECT_TRUE(window.find("Cancel"));
        ASSERT_TRUE(window.focused());
        EXPECT_EQ(window.focused()->text, "Cancel");
        // From "Cancel", the last stop, Tab wraps to the first rule that takes a copy and then
        // goes to the confirming button. The rules without copies are passed over.
        window.press_key(local, ImGuiKey_Tab);
        ASSERT_TRUE(window.focused());
        EXPECT_EQ(window.focused()->text, "Identical: 1 copy, 10 bytes");
        window.press_key(local, ImGuiKey_Tab);
        ASSERT_TRUE(window.focused());
        EXPECT_EQ(window.focused()->text, "Remove 1 copy from B (10 bytes)");
    }
}

// Sets a file's bytes anew, its size and modification time as they were: only its status-change
// time tells.
void rewrite_keeping_times(const std::filesystem::path& path, const std::string& bytes) {
    // The times are read before the write, which would otherwise replace them. The size is not
    // restored here: the caller has to pass as many bytes as the file held, as with "before" and
    // "AFTER!", 6 each.
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    write_file(path, bytes);
    // utimensat() takes the access time first and the modification time second. The call itself
    // moves the status-change time to now, and that time can't be set back this way.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Each test of this fixture runs once per side, so the same expectations hold for A and for B.
class BulkRemovalSideTest : public BulkRemovalTest,
                            public ::testing::WithParamInterface<RemovalSide> {};

TEST_P(BulkRemovalSideTest, RemovesTheChosenSideOfEachIdenticalPairOnly) {
    const RemovalSide side = GetParam();
    const bool from_a = side == RemovalSide::A;
    // `chosen` loses copies and `other` must keep all of its files; the body is written in these
    // terms so that it needs few branches on the side.
    const TempFolder& chosen = from_a ? a : b;
    const TempFolder& other = from_a ? b : a;
    // The sizes of the identical pairs give the total in the question: "first" 5, "second" 6 and
    // "before" 6 make 17 bytes.
    identical("1-identical", "first");
    identical("2-identical", "second");
    write_file(a / "3-different", "one");
    write_file(b / "3-different", "two");
    write_file(a / "4-same-file", "one file, two names");
    // A hard link: both names lead to one inode, so there is no second copy that could be spared.
    // link() works only within one file system, so both temporary folders have to be on the same
    // one.
    ASSERT_EQ(link((a / "4-same-file").c_str(), (b / "4-same-file").c_str()), 0);
    identical("5-rewritten", "before");
    write_file(a / "6-fifo", "data");
    // Opening a fifo for reading blocks until someone writes to it, so this pair also shows that
    // neither the search nor the removal gets stuck on one.
    ASSERT_EQ(mkfifo((b / "6-fifo").c_str(), 0600), 0);
    search();
    // Identical are 1, 2 and 5, different is 3, the same file is 4, and the fifo pair 6 is not
    // compared.
    ASSERT_TRUE(ui.find("\u00b7 3 identical, 1 different, 1 same file, 1 not compared"));
    // Written after it was judged identical, its size and modification time kept.
    rewrite_keeping_times(chosen / "5-rewritten", "AFTER!");

    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(
        ui.click(app, from_a ? "Remove copies from A\u2026" : "Remove copies from B\u2026"));
    ui.frame(app);
    // "first", "second" and "before": the rewritten copy counted as judged.
    ASSERT_TRUE(
        ui.click(app, std::string("Remove 3 copies from ") + (from_a ? "A" : "B") + " (17 bytes)"));
    ui.frame(app);
    // The capture spans the click that confirms and the frame after it. No room is set in this
    // test, and the removal is over by then, so its messages are all in here.
    const std::string errors = ::testing::internal::GetCapturedStderr();

    for (const char* name : {"1-identical", "2-identical"}) {
        EXPECT_FALSE(exists_no_follow(chosen / name)) << name;
        // Turning one side into a std::string makes this compare characters; two `const char*`
        // would compare addresses.
        EXPECT_EQ(read_file(other / name), name == std::string("1-identical") ? "first" : "second");
    }
    // The new bytes exist only in this copy, so deleting it on the strength of the old verdict
    // would lose them.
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
    // The skipped copy is reported on standard error by name, while the status line only counts
    // it.
    EXPECT_NE(errors.find("Failed to delete file: 5-rewritten"), std::string::npos) << errors;
    ui.finish_background_work(app);
    ui.frame(app);
    // "5-rewritten" has moved from identical to different: the 3 identical become 0, as two were
    // removed, and it joins "3-different" to make 2.
    EXPECT_TRUE(ui.find("\u00b7 0 identical, 2 different, 1 same file, 1 not compared"));
    // Pairs are still listed: the buttons stay.
    EXPECT_TRUE(ui.find("Remove copies from A\u2026"));
}

INSTANTIATE_TEST_SUITE_P(BothSides, BulkRemovalSideTest,
                         ::testing::Values(RemovalSide::A, RemovalSide::B), [](const auto& test) {
                             // Becomes the ending of the test's name. GoogleTest wants these
                             // endings unique and made of letters, digits and underscores.
                             return test.param == RemovalSide::A ? "FromA" : "FromB";
                         });

TEST_F(BulkRemovalTest, WhileItRunsTheStatusCountsAndOtherRemovalsWait) {
    background::WorkRoom room;
    ui.room = &room;
    // Each file holds its own name, one byte, so three copies come to the 3 bytes in the caption
    // below.
    for (const char* name : {"1", "2", "3"}) identical(name, name);
    search();
    // The removal is queued behind busy workers, so the window can be seen while it waits.
    BusyWorkers busy(room, 3);
    ASSERT_TRUE(ui.click(app, "Remove copies from B\u2026"));
    ui.frame(app);
    ASSERT_TRUE(ui.click(app, "Remove 3 copies from B (3 bytes)"));
    ui.frame(app);
    // Nothing is done yet: the number shown is that of the copy being worked on, so it starts at 1
    // and not at 0.
    EXPECT_TRUE(ui.find("Removing 1 of 3\u2026"));
    EXPECT_TRUE(ui.find("Stop"));
    EXPECT_FALSE(ui.find("Remove copies from B\u2026"));
    // A finite delay means that the window asks for its next frame by itself; otherwise the count
    // would stand still until the user moved the mouse.
    EXPECT_TRUE(std::isfinite(ui.last_frame_info().redraw_after_seconds));

    // Neither a row's own button nor a new search acts meanwhile, by pointer or by key.
    ASSERT_TRUE(ui.click(app, "Remove from B"));
    ASSERT_TRUE(ui.click(app, "Find matching files"));
    // The click found the button, but no search came of it: there is no pending result to wait
    // for.
    EXPECT_FALSE(app.running_search.valid());
    // Tab still reaches the row's button while the removal is pending, so the Enter below really
    // is delivered to it and has to be ignored there.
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
    // Only after "Stop" was clicked: released earlier, the workers could start on the copies
    // before the stop arrived.
    busy.release();
    ui.finish_background_work(app);
    ui.frame(app);
    EXPECT_FALSE(app.bulk_removal.running());
    for (const char* name : {"1", "2", "3"}) EXPECT_TRUE(exists_no_follow(b / name)) << name;
    EXPECT_EQ(names_in_list(), (std::vector<std::string>{"1", "2", "3"}));
    // A removal that was stopped still reports in full: 0 removed and 3 not removed add up to the
    // 3 that were confirmed.
    EXPECT_TRUE(app.status.starts_with("Removed 0 copies from folder B")) << app.status;
    EXPECT_NE(app.status.find("stopped with 3 not removed"), std::string::npos) << app.status;
    // The buttons are back, and the rows' own work again.
    EXPECT_TRUE(ui.find("Remove copies from B\u2026"));
    // Acts on the first row, pair "1", which proves that the rows' buttons work again once the
    // removal has ended.
    ASSERT_TRUE(ui.click(app, "Remove from B"));
    ui.frame(app);
    EXPECT_FALSE(exists_no_follow(b / "1"));
}

TEST_F(BulkRemovalTest, AStopMidwayLeavesTheRestInPlaceAndListed) {
    background::WorkRoom room;
    ui.room = &room;
    // Large enough for the stop to arrive while copies are still left. At one byte each they make
    // the 3,000 bytes that the caption shows as 3.0 kB.
    constexpr size_t kPairs = 3000;
    // Counting from 10000 gives every name five digits, "pair-10000" to "pair-12999", so sorting
    // by name is also counting order. The comparison of `kept` with the list relies on this.
    for (size_t i = 0; i < kPairs; ++i) identical("pair-" + std::to_string(10000 + i), "x");
    search();
    ASSERT_TRUE(ui.click(app, "Remove copies from B\u2026"));
    ui.frame(app);
    ASSERT_TRUE(ui.click(app, "Remove 3,000 copies from B (3.0 kB)"));
    ASSERT_TRUE(app.bulk_removal.running());
    // Stopped as soon as the first copy is gone, as "Stop" does.
    while (app.bulk_removal.task.progress().done == 0) std::this_thread::yield();
    // Asked for directly, without drawing a frame first. More copies may go before the worker
    // notices, so the checks below don't expect a fixed number but compare the disk, the list and
    // the status with each other.
    app.bulk_removal.stop.request_stop();
    ui.finish_background_work(app);
    ui.frame(app);

    size_t gone = 0;
    std::vector<std::string> kept;
    for (size_t i = 0; i < kPairs; ++i) {
        const std::string name = "pair-" + std::to_string(10000 + i);
        // Whenever the stop comes, the side that was not chosen loses nothing.
        ASSERT_TRUE(exists_no_follow(a / name)) << name;
        if (exists_no_follow(b / name)) {
            kept.push_back(name);
        } else {
            ++gone;
        }
    }
    // Between 1 and 2,999: at least the copy waited for is gone, and at least one was left by the
    // stop.
    EXPECT_GE(gone, 1u);
    EXPECT_LT(gone, kPairs);
    // The list must show exactly the pairs whose copy in B is still on the disk, in the same
    // order.
    EXPECT_EQ(names_in_list(), kept);
    EXPECT_TRUE(app.status.starts_with("Removed " + std::to_string(gone) + " copies"))
        << app.status;
    // The rest is written with a thousands separator: with 10 copies gone it reads "stopped with
    // 2,990 not removed".
    EXPECT_NE(app.status.find("stopped with " + ui::with_thousands(kPairs - gone) + " not removed"),
              std::string::npos)
        << app.status;
}

TEST_F(BulkRemovalTest, TheButtonsAndTheConfirmationAreReachableInTheSmallestWindow) {
    // A second window for the same app; the fixture's 1000 by 700 one is not used in this test.
    testing::HeadlessUi small{ImVec2(320.0f, 240.0f)};
    identical("one-rather-long-name-of-a-picture.jpg", "same");
    identical("two.jpg", "same");
    ASSERT_TRUE(testing::choose_and_find(small, app, *script, a.str(), b.str()));
    small.frame(app);
    // Tab reaches the second button, scrolling it into view; Enter opens the confirmation.
    for (int i = 0;
         i < 20 && (!small.focused() || small.focused()->text != "Remove copies from B\u2026");
         ++i) {
        small.press_key(app, ImGuiKey_Tab);
    }
    const auto button = small.focused();
    ASSERT_TRUE(button && button->text == "Remove copies from B\u2026");
    EXPECT_LE(button->max.x, 320.0f);
    EXPECT_GE(button->min.x, 0.0f);
    small.press_key(app, ImGuiKey_Enter);
    small.frame(app);
    // Every part of the confirmation is inside the window; Tab goes round its two buttons only.
    for (const char* text : {"Remove 2 copies from B (8 bytes)", "Cancel"}) {
        // The text looked for includes the count and the size, two copies of 4 bytes, so finding
        // it also checks the sum.
        const auto widget = small.find(text);
        ASSERT_TRUE(widget) << text;
        EXPECT_TRUE(widget->min.x >= 0.0f && widget->max.x <= 320.0f && widget->min.y >= 0.0f &&
                    widget->max.y <= 240.0f)
            << text;
    }
    EXPECT_EQ(small.focused()->text, "Cancel");
    // Tab goes round the rules that take copies and the two buttons only, in the order they
    // are shown; the greyed rules are shown but passed by.
    std::vector<std::string> order;
    // Three steps from "Cancel" are one full round, which is why the last name collected is
    // "Cancel" again.
    for (int i = 0; i < 3; ++i) {
        small.press_key(app, ImGuiKey_Tab);
        order.push_back(small.focused()->text);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Identical: 2 copies, 8 bytes",
                                               "Remove 2 copies from B (8 bytes)", "Cancel"}));
    for (const char* greyed : {"B cut short: 0 copies, 0 bytes", "Same picture: 0 copies, 0 bytes",
                               "Older in B: 0 copies, 0 bytes"}) {
        const auto box = small.find(greyed);
        ASSERT_TRUE(box) << greyed;
        EXPECT_TRUE(box->disabled && box->checkable) << greyed;
    }
    // Removal through the keyboard alone.
    small.press_key(app, ImGuiKey_Tab, true);
    // Shift+Tab went one step back from "Cancel" to the confirming button, so this Enter starts
    // the removal.
    small.press_key(app, ImGuiKey_Enter);
    small.frame(app);
    EXPECT_FALSE(exists_no_follow(b / "two.jpg"));
    EXPECT_TRUE(exists_no_follow(a / "two.jpg"));
    EXPECT_TRUE(app.files.empty());
}

// Every entry of a folder: its inode and bytes (a fifo by its inode only).
std::map<std::string, std::pair<ino_t, std::string>> snapshot(const TempFolder& folder) {
    std::map<std::string, std::pair<ino_t, std::string>> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        // lstat() describes a link itself and not its target. The inode tells a file left alone
        // from one deleted and written again with the same bytes, and only regular files are read
        // because opening a fifo would block.
        struct stat status {};
        lstat(entry.path().c_str(), &status);
        const std::string name = entry.path().filename().string();
        entries[name] = {status.st_ino, S_ISREG(status.st_mode) ? read_file(entry.path()) : ""};
    }
    return entries;
}

// Starts each test from planted pairs whose verdicts are in but partly out of date, as some files
// are changed after the comparison.
class QuestionTest : public BulkRemovalTest {
  protected:
    // The order matters: the verdicts must be reached on the files as planted, and the changes
    // come afterwards. A fatal failure in here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(testing::plant_pairs(a, b));
        search();
        ASSERT_TRUE(testing::change_after_verdict(a, b));
    }
    // Empty both when the caption is not shown and when it belongs to something that can't be
    // checked, such as a plain label.
    std::optional<ui::RecordedWidget> rule(const std::string& caption) const {
        const auto box = ui.find(caption);
        if (box && !box->checkable) return std::nullopt;
        return box;
    }
    // The names the list of copies shows, in order.
    std::vector<std::string> listed_copies() const {
        std::vector<std::string> names;
        for (const ui::RecordedWidget& widget : ui.last().widgets) {
            // Planted names start with two digits and a dash, as in "01-identical", so the third
            // character tells them from other labels; the size test keeps that index in range.
            // `in_modal` leaves out the main list behind the question.
            if (widget.in_modal && widget.kind == ui::WidgetKind::Label && widget.text.size() > 3 &&
                widget.text[2] == '-') {
                names.push_back(widget.text);
            }
        }
        return names;
    }
};

TEST_F(QuestionTest, CountsDefaultsTheListAndWhatIsNeverRemoved) {
    ASSERT_TRUE(ui.click(app, "Remove copies from B\u2026"));
    ui.frame(app);
    ASSERT_TRUE(ui.last().dialog);
    EXPECT_EQ(ui.last().dialog->title, "Remove copies from B");
    // Each rule with what it takes; the kept copy of "10-a-later" changed, so it counts apart.
    const struct {
        // The captions hold count and size, so finding one checks both. The flags are the
        // defaults: the first two rules start checked, the last two don't.
        const char* caption;
        bool checked;
    } rules[] = {{"Identical: 2 copies, 25 bytes", true},
                 {"B cut short: 1 copy, 4 bytes", true},
                 {"Same picture: 1 copy, 27 bytes", false},
                 {"Older in B: 1 copy, 13 bytes", false}};
    for (const auto& expected : rules) {
        const auto box = rule(expected.caption);
        ASSERT_TRUE(box) << expected.caption;
        EXPECT_EQ(box->checked, expected.checked) << expected.caption;
        EXPECT_FALSE(box->disabled) << expected.caption;
        EXPECT_TRUE(box->in_modal) << expected.caption;
    }
    for (const char* line : {"1 pair still being compared or not compared",
                             "1 pair where A is cut short: B holds more",
                             "3 pairs whose copies differ with times within 2 s: left for you",
                             "1 pair is the same file",
                             "1 pair whose copy in A is gone or changed since its verdict"}) {
        EXPECT_TRUE(ui.find(line)) << line;
    }
    // From the two checked rules: the identical 01 (15 bytes) and 11 (10), and the cut short 04
    // (4), which gives the 29 bytes on the button.
    EXPECT_EQ(listed_copies(),
              (std::vector<std::string>{"01-identical", "04-b-cut-short", "11-b-later"}));
    const auto confirm = ui.find("Remove 3 copies from B (29 bytes)");
    ASSERT_TRUE(confirm);
    EXPECT_FALSE(confirm->disabled);
    ASSERT_TRUE(ui.focused());
    EXPECT_EQ(ui.focused()->text, "Cancel");

    // Checking a rule adds its copies, in list order.
    ASSERT_TRUE(ui.click(app, "Older in B: 1 copy, 13 bytes"));
    ui.frame(app);
    EXPECT_EQ(listed_copies(), (std::vector<std::string>{"01-identical", "04-b-cut-short",
                                                         "05-a-newer", "11-b-later"}));
    // The 29 bytes from before and the 13 of "05-a-newer".
    EXPECT_TRUE(ui.find("Remove 4 copies from B (42 bytes)"));
    EXPECT_TRUE(rule("Older in B: 1 copy, 13 bytes")->checked);

    // With no rule checked, nothing can be confirmed, and the question says why.
    for (const char* caption : {"Identical: 2 copies, 25 bytes", "B cut short: 1 copy, 4 bytes",
                                "Older in B: 1 copy, 13 bytes"}) {
        // Each click unchecks one rule. "Same picture" was never checked, so after the third click
        // none is left.
        ASSERT_TRUE(ui.click(app, caption)) << caption;
        ui.frame(app);
    }
    ui.frame(app);
    const auto nothing = ui.find("Remove 0 copies from B (0 bytes)");
    ASSERT_TRUE(nothing);
    EXPECT_TRUE(nothing->disabled);
    EXPECT_TRUE(ui.find("No rule is checked: check one to choose copies."));
    EXPECT_TRUE(listed_copies().empty());
    // The click finds the greyed button but does nothing: "Cancel" is still there afterwards, so
    // the question has not been answered.
    ASSERT_TRUE(ui.click(app, "Remove 0 copies from B (0 bytes)"));
    ui.frame(app);
    EXPECT_TRUE(ui.find("Cancel"));

    // Escape closes it; the rules stay as left for the next question, on either side.
    ASSERT_TRUE(ui.click(app, "Older in B: 1 copy, 13 bytes"));
    ui.frame(app);
    ui.press_key(app, ImGuiKey_Escape);
    ui.frame(app);
    EXPECT_FALSE(ui.find("Cancel"));
    ASSERT_TRUE(ui.click(app, "Remove copies from A\u2026"));
    ui.frame(app);
    EXPECT_EQ(ui.last().dialog->title, "Remove copies from A");
    // The state of a rule is shared by both sides, but its caption is counted afresh for the side
    // asked about: here it is A's copy of "06-b-newer", with 14 bytes.
    EXPECT_TRUE(rule("Older in A: 1 copy, 14 bytes")->checked);
    EXPECT_FALSE(rule("Identical: 2 copies, 25 bytes")->checked);
    EXPECT_EQ(listed_copies(), (std::vector<std::string>{"06-b-newer"}));
    EXPECT_TRUE(ui.find("1 pair whose copy in B is gone or changed since its verdict"));
    EXPECT_TRUE(ui.find("Remove 1 copy from A (14 bytes)"));
    for (const auto& [name, entry] : snapshot(b)) EXPECT_TRUE(exists_no_follow(b / name));
    EXPECT_EQ(app.files.size(), 13u);
}

// Every rule checked, then files changed between the question and the removal: exactly the
// copies whose checks still hold go; every other file keeps its inode and bytes.
TEST_F(QuestionTest, TheRemovalChecksEachCopyAgainAndKeepsWhatChanged) {
    // Set before the question opens, so that it comes up with every rule checked, including the
    // two that are off by default.
    for (const CopyRule rule : kEveryRule) app.bulk_removal.rules.set(rule, true);
    ASSERT_TRUE(ui.click(app, "Remove copies from B\u2026"));
    ui.frame(app);
    // 01 15 bytes, 02 27, 04 4, 05 13, 11 10.
    ASSERT_TRUE(ui.find("Remove 5 copies from B (69 bytes)"));
    EXPECT_EQ(listed_copies(),
              (std::vector<std::string>{"01-identical", "02-same-picture.tga", "04-b-cut-short",
                                        "05-a-newer", "11-b-later"}));
    // A's newer copy is set back to B's time: B's is no longer the older.
    ASSERT_TRUE(testing::plant_time(a / "05-a-newer", 0));
    // A's identical copy goes: B's is now the only one.
    std::filesystem::remove(a / "01-identical");
    // Taken after the changes above, so any difference found later is the removal's own doing.
    const auto before_a = snapshot(a);
    const auto before_b = snapshot(b);

    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(ui.click(app, "Remove 5 copies from B (69 bytes)"));
    ui.frame(app);
    const std::string errors = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(snapshot(a), before_a);
    // Just two of the five go: 02 with 27 bytes and 04 with 4, the 31 bytes freed in the status.
    auto expected_b = before_b;
    expected_b.erase("02-same-picture.tga");
    expected_b.erase("04-b-cut-short");
    EXPECT_EQ(snapshot(b), expected_b);
    // The five confirmed copies add up: 2 removed, 2 changed (05, whose order in time no longer
    // holds, and 11, changed after its verdict) and 1, 01, whose copy in A was deleted.
    EXPECT_EQ(app.status,
              "Removed 2 copies from folder B (31 bytes freed); 2 skipped: changed since the "
              "comparison; 1 skipped: the other copy is gone");
    for (const char* name : {"01-identical", "05-a-newer", "11-b-later"}) {
        EXPECT_NE(errors.find("Failed to delete file: " + std::string(name)), std::string::npos)
            << name;
        // A skipped pair stays in the list. pair_named() gives end() when there is no such pair,
        // as for the removed 04 below.
        EXPECT_NE(pair_named(app.files, name), app.files.end()) << name;
    }
    EXPECT_EQ(pair_named(app.files, "04-b-cut-short"), app.files.end());
}

TEST(RemovalSummary, CountsAgreeWithTheirWords) {
    RemovalResult result;
    result.removed = {"one"};
    result.bytes_freed = 3;
    // The side was not set, so this also fixes B as the default. With nothing skipped or stopped
    // the text ends after the bytes.
    EXPECT_EQ(removal_status(result), "Removed 1 copy from folder B (3 bytes freed)");
    result.removed.push_back("two");
    result.side = RemovalSide::A;
    EXPECT_EQ(removal_status(result), "Removed 2 copies from folder A (3 bytes freed)");
}

}  // namespace
}  // namespace zintara
