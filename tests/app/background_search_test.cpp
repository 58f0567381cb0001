// The search as it runs on the work room: progress and "Cancel" while it runs, the same list and
// count as an inline search once it has finished, and nothing from a search no longer wanted.

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "app/my_app.h"
#include "app/search_row.h"
#include "background/work_room.h"
#include "support/headless_ui.h"
#include "support/scripted_chooser.h"
#include "support/temp_folder.h"

namespace zintara {
namespace {

using testing::ChooserScript;
using testing::TempFolder;
using Texts = std::vector<std::string>;

const std::string kSearching = "Searching\u2026 ";

// Keeps the room's one worker busy until released, so a search started meanwhile stays queued
// (running as far as the window can tell) for as long as a test needs.
class HeldWorker {
  public:
    explicit HeldWorker(background::WorkRoom& room) {
        auto entered = std::make_shared<std::promise<void>>();
        std::future<void> inside = entered->get_future();
        // The job holds its own copies: it may still be returning when this object is gone.
        task_ =
            room.run<int>(background::Priority::Visible,
                          [entered, released = released_](std::stop_token, background::Progress&) {
                              entered->set_value();
                              released.wait();
                              return 0;
                          });
        inside.wait();
    }
    ~HeldWorker() { release(); }
    void release() {
        if (!released_set_) release_.set_value();
        released_set_ = true;
    }

  private:
    std::promise<void> release_;
    std::shared_future<void> released_ = release_.get_future().share();
    bool released_set_ = false;
    background::Task<int> task_;
};

class BackgroundSearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ui.room = &room;
        for (const char* name : {"1.jpg", "2.jpg", "3.jpg"}) {
            a.write(name, 2048);
            b.write(name, 1024);
        }
        a.write("only-a", 1);
        choose("Open folder A", a.str());
        choose("Open folder B", b.str());
    }
    void choose(const char* button, const std::string& answer) {
        script->answers.push_back(answer);
        ui.frame(app);
        ASSERT_TRUE(ui.click(app, button));
        ui.frame(app);
    }
    // The text of the search row's progress label, if the last frame showed one.
    std::optional<std::string> progress_text() const {
        for (const std::string& text : ui.texts()) {
            if (text.starts_with(kSearching)) return text;
        }
        return std::nullopt;
    }
    bool shows_a_count() const {
        for (const std::string& text : ui.texts()) {
            if (text.ends_with(" matches")) return true;
        }
        return false;
    }

    background::WorkRoom room{{}, 1};
    std::shared_ptr<ChooserScript> script = std::make_shared<ChooserScript>();
    MyApp app{testing::scripted_chooser(script)};
    testing::HeadlessUi ui;
    TempFolder a;
    TempFolder b;
};

TEST_F(BackgroundSearchTest, ShowsProgressThenTheSameListAndCountAsAnInlineSearch) {
    ASSERT_TRUE(ui.click(app, "Find matching files"));
    // The frame of the click starts the search and already says so.
    const auto progress = progress_text();
    ASSERT_TRUE(progress);
    EXPECT_TRUE(progress->ends_with(" entries")) << *progress;
    EXPECT_TRUE(ui.find("Cancel"));
    EXPECT_FALSE(shows_a_count());
    EXPECT_TRUE(app.files.empty());
    // Until it ends, the shell is asked to draw the progress again by itself.
    EXPECT_LE(ui.last_frame_info().redraw_after_seconds, 0.2);

    ui.finish_background_work(app);
    EXPECT_FALSE(progress_text());
    EXPECT_FALSE(ui.find("Cancel"));
    EXPECT_TRUE(ui.find("3 matches"));
    EXPECT_EQ(ui.last_frame_info().redraw_after_seconds, std::numeric_limits<double>::infinity());

    // Exactly what the search on the window's thread finds.
    std::vector<File> expected;
    SearchedFolders expected_folders;
    ASSERT_EQ(find_matching(a.str(), b.str(), expected, expected_folders), std::nullopt);
    ASSERT_EQ(app.files.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(app.files[i].name, expected[i].name);
        EXPECT_EQ(app.files[i].entry_a, expected[i].entry_a);
        EXPECT_EQ(app.files[i].entry_b, expected[i].entry_b);
    }
    EXPECT_EQ(app.list_folders.a, expected_folders.a);
    EXPECT_EQ(app.list_path_a, a.str());
    EXPECT_EQ(app.list_path_b, b.str());
}

TEST_F(BackgroundSearchTest, ANewSearchHandsBackTheOldListsStorageWhileItRuns) {
    ASSERT_TRUE(ui.click(app, "Find matching files"));
    ui.finish_background_work(app);
    ASSERT_EQ(app.files.size(), 3u);
    // The new search waits for the worker: meanwhile the old list holds no storage, so a long
    // list is never held twice.
    HeldWorker held(room);
    ASSERT_TRUE(ui.click(app, "Find matching files"));
    EXPECT_TRUE(progress_text());
    EXPECT_EQ(app.files.capacity(), 0u);
    held.release();
    ui.finish_background_work(app);
    EXPECT_TRUE(ui.find("3 matches"));
    EXPECT_EQ(app.files.size(), 3u);
}

TEST_F(BackgroundSearchTest, MessagesStayAsTheyWere) {
    const std::string gone = (a / "gone").string();
    choose("Open folder A", gone);
    ASSERT_TRUE(ui.click(app, "Find matching files"));
    ui.finish_background_work(app);
    EXPECT_TRUE(ui.find("Path A isn't a directory"));
    EXPECT_TRUE(ui.find("0 matches"));
    EXPECT_EQ(app.status, "Path A isn't a directory");
}

// Cancel, by the button or by Escape, leaves an empty list without a count, and the search's
// result never arrives.
TEST_F(BackgroundSearchTest, CancelLeavesAnEmptyListWithoutACount) {
    // A finished search first: its list must go as the next one starts.
    ASSERT_TRUE(ui.click(app, "Find matching files"));
    ui.finish_background_work(app);
    ASSERT_EQ(app.files.size(), 3u);

    for (const bool by_escape : {false, true}) {
        SCOPED_TRACE(by_escape ? "Escape" : "Cancel button");
        HeldWorker held(room);
        ASSERT_TRUE(ui.click(app, "Find matching files"));
        EXPECT_TRUE(app.files.empty());
        ui.frame(app);
        ASSERT_EQ(progress_text(), kSearching + "0 entries");
        if (by_escape) {
            ui.press_key(app, ImGuiKey_Escape);
        } else {
            ASSERT_TRUE(ui.click(app, "Cancel"));
            ui.frame(app);  // the frame after the press
        }
        EXPECT_FALSE(progress_text());
        EXPECT_FALSE(ui.find("Cancel"));
        EXPECT_FALSE(shows_a_count());
        held.release();
        ui.finish_background_work(app);
        EXPECT_FALSE(shows_a_count());
        EXPECT_TRUE(app.files.empty());
        EXPECT_TRUE(ui.find("Find matching files"));
    }
}

TEST_F(BackgroundSearchTest, ChoosingAnotherFolderStopsTheSearch) {
    TempFolder other;
    HeldWorker held(room);
    ASSERT_TRUE(ui.click(app, "Find matching files"));
    ASSERT_TRUE(progress_text());
    choose("Open folder B", other.str());
    EXPECT_FALSE(progress_text());
    EXPECT_FALSE(app.running_search.valid());
    held.release();
    ui.finish_background_work(app);
    EXPECT_FALSE(shows_a_count());
    EXPECT_TRUE(app.files.empty());
}

TEST_F(BackgroundSearchTest, PressingAgainReplacesTheRunningSearch) {
    HeldWorker held(room);
    ASSERT_TRUE(ui.click(app, "Find matching files"));
    b.write("only-a", 1);  // the second search finds one more pair
    ui.frame(app);
    ASSERT_TRUE(ui.click(app, "Find matching files"));
    ASSERT_TRUE(progress_text());
    held.release();
    ui.finish_background_work(app);
    EXPECT_TRUE(ui.find("4 matches"));
    EXPECT_EQ(app.files.size(), 4u);
}

// The folders changed without the chooser stopping the search: its result is for folders no
// longer chosen and is dropped.
TEST_F(BackgroundSearchTest, AResultForFoldersNoLongerChosenIsDropped) {
    TempFolder other;
    HeldWorker held(room);
    ASSERT_TRUE(ui.click(app, "Find matching files"));
    app.path_b = other.str();
    held.release();
    ui.finish_background_work(app);
    EXPECT_TRUE(app.files.empty());
    EXPECT_FALSE(shows_a_count());
    EXPECT_FALSE(progress_text());
}

// Records every time the wait pointer would show.
class CountingBusy : public ui::BusyIndicator {
  public:
    void begin() override { ++shown; }
    void end() override {}
    int shown = 0;
};

// The window keeps drawing while it searches, so the wait pointer has nothing to say there.
TEST_F(BackgroundSearchTest, NoWaitPointerForTheSearch) {
    for (background::WorkRoom* used : {&room, static_cast<background::WorkRoom*>(nullptr)}) {
        CountingBusy busy;
        ui.busy = &busy;
        ui.room = used;
        ASSERT_TRUE(ui.click(app, "Find matching files"));
        ui.finish_background_work(app);
        EXPECT_TRUE(ui.find("3 matches"));
        EXPECT_EQ(busy.shown, 0);
        ui.busy = nullptr;
    }
}

}  // namespace
}  // namespace zintara
