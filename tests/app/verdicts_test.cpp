// The comparison as the window shows it: a verdict in every row, in its own column after the
// name, and their sum beside the count, all judged on the work room after the search.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/my_app.h"
#include "background/work_room.h"
#include "compare/verdict_summary.h"
#include "support/choose_and_find.h"
#include "support/headless_ui.h"
#include "support/scripted_chooser.h"
#include "support/temp_folder.h"

namespace zintara {
namespace {

using testing::ChooserScript;
using testing::TempFolder;
using Texts = std::vector<std::string>;

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class VerdictsTest : public ::testing::Test {
  protected:
    void SetUp() override { ui.room = &room; }
    // Chooses both folders and presses "Find matching files"; the search then runs.
    void start_search() {
        ASSERT_TRUE(testing::choose_and_find(ui, app, *script, a.str(), b.str()));
    }
    // The search, then every verdict, as the window shows them once all is done.
    void search() {
        start_search();
        ui.finish_background_work(app);
        ui.frame(app);
    }
    // Each row's name and the text right after it (a tooltip's in between left out).
    std::vector<std::pair<std::string, std::string>> rows() const {
        std::vector<std::pair<std::string, std::string>> out;
        std::vector<ui::RecordedWidget> widgets;
        for (const auto& widget : ui.last().widgets) {
            if (!widget.in_tooltip) widgets.push_back(widget);
        }
        for (size_t i = 0; i + 2 < widgets.size(); ++i) {
            if (widgets[i + 2].text == "A:") {
                out.emplace_back(widgets[i].text, widgets[i + 1].text);
            }
        }
        return out;
    }

    background::WorkRoom room;
    std::shared_ptr<ChooserScript> script = std::make_shared<ChooserScript>();
    MyApp app{testing::scripted_chooser(script)};
    testing::HeadlessUi ui{ImVec2(1200.0f, 700.0f)};
    TempFolder a;
    TempFolder b;
};

TEST_F(VerdictsTest, EveryRowSaysWhetherItsCopiesAreTheSame) {
    write_file(a / "1-same.jpg", "the very same bytes");
    write_file(b / "1-same.jpg", "the very same bytes");
    write_file(a / "2-edited.jpg", "the very same bytes");
    write_file(b / "2-edited.jpg", "the very SAME bytes");
    write_file(a / "3-linked.jpg", "one file, two names");
    ASSERT_EQ(link((a / "3-linked.jpg").c_str(), (b / "3-linked.jpg").c_str()), 0);
    write_file(a / "4-pipe", "data");
    ASSERT_EQ(mkfifo((b / "4-pipe").c_str(), 0600), 0);
    search();

    using Row = std::pair<std::string, std::string>;
    EXPECT_EQ(rows(), (std::vector<Row>{{"1-same.jpg", "identical"},
                                        {"2-edited.jpg", "different"},
                                        {"3-linked.jpg", "same file"},
                                        {"4-pipe", "not compared"}}));
    EXPECT_TRUE(ui.find("4 matches"));
    EXPECT_TRUE(ui.find("\u00b7 1 identical, 1 different, 1 same file, 1 not compared"));
    // Every verdict starts at the same x: a column of its own.
    const auto first = ui.find("identical");
    const auto last = ui.find("not compared");
    ASSERT_TRUE(first && last);
    EXPECT_FLOAT_EQ(first->min.x, last->min.x);
    // Why a pair was not compared goes to the status line when asked.
    ASSERT_TRUE(ui.click(app, "Why not compared?"));
    ui.frame(app);
    EXPECT_TRUE(ui.find("Not compared: 4-pipe: B is a FIFO"));
}

TEST_F(VerdictsTest, WhileComparingTheRowsSayComparingAndTheSummaryCounts) {
    for (const char* name : {"a.bin", "b.bin"}) {
        write_file(a / name, "x");
        write_file(b / name, "x");
    }
    start_search();
    // The search's result arrives: the list shows before any verdict has.
    ASSERT_TRUE(room.wait_until_idle(std::chrono::seconds(5)));
    ui.frame(app);
    EXPECT_TRUE(ui.find("2 matches"));
    EXPECT_TRUE(ui.find("\u00b7 comparing 0 of 2"));
    EXPECT_TRUE(ui.find("comparing\u2026", 1));
    ui.finish_background_work(app);
    ui.frame(app);
    EXPECT_TRUE(ui.find("\u00b7 2 identical, 0 different"));
    // Once every verdict is in, the window asks for no more frames.
    EXPECT_FALSE(std::isfinite(ui.last_frame_info().redraw_after_seconds));
}

TEST_F(VerdictsTest, ANewSearchStartsTheVerdictsAfresh) {
    write_file(a / "f", "one");
    write_file(b / "f", "one");
    search();
    EXPECT_TRUE(ui.find("identical"));
    write_file(b / "f", "two");
    ASSERT_TRUE(ui.click(app, "Find matching files"));
    ui.finish_background_work(app);
    ui.frame(app);
    EXPECT_TRUE(ui.find("different"));
    EXPECT_FALSE(ui.find("identical"));
}

// Rewrites B's copy in place, of the same size; its modification time set back to what the
// search saw when `keep_date`, so the row's size and date tell nothing. Returns once the file's
// status-change time has moved (its clock may tick coarsely).
void rewrite(const std::filesystem::path& path, const std::string& bytes, bool keep_date) {
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    const timespec times[2] = {
        before.st_atim, keep_date ? before.st_mtim : timespec{before.st_mtim.tv_sec + 10, 0}};
    for (;;) {
        {
            std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
            out << bytes;
        }
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        struct stat after {};
        ASSERT_EQ(stat(path.c_str(), &after), 0);
        ASSERT_EQ(after.st_size, before.st_size);
        if (after.st_ctim.tv_sec != before.st_ctim.tv_sec ||
            after.st_ctim.tv_nsec != before.st_ctim.tv_nsec) {
            return;
        }
        usleep(2000);
    }
}

// A copy written after its verdict was made, then looked at by the preview: the verdict goes
// back to "comparing…" and the pair is judged as it is now.
TEST_F(VerdictsTest, ACopyTheHoverFindsRewrittenIsJudgedAgain) {
    struct Case {
        const char* name;
        bool keep_date;
        const char* verdict;  // as the row says once judged again
    };
    const Case cases[] = {{"1-same-date.jpg", true, "different"},
                          {"2-new-date.jpg", false, "not compared"}};
    for (const char* name : {"1-same-date.jpg", "2-new-date.jpg", "3-quiet.jpg"}) {
        write_file(a / name, "the very same bytes");
        write_file(b / name, "the very same bytes");
    }
    search();
    using Row = std::pair<std::string, std::string>;
    ASSERT_EQ(rows(), (std::vector<Row>{{"1-same-date.jpg", "identical"},
                                        {"2-new-date.jpg", "identical"},
                                        {"3-quiet.jpg", "identical"}}));
    const auto verdict_of = [this](const std::string& name) {
        for (const auto& [row, verdict] : rows()) {
            if (row == name) return verdict;
        }
        return std::string("(no row)");
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rewrite(b / c.name, "the very SAME bytes", c.keep_date);
        ui.frame(app);
        EXPECT_EQ(verdict_of(c.name), "identical");  // nothing looked at it yet

        const auto label = ui.find(c.name);
        ASSERT_TRUE(label);
        ui.move_pointer(
            ImVec2((label->min.x + label->max.x) * 0.5f, (label->min.y + label->max.y) * 0.5f));
        ui.frame(app);  // the preview starts its look at both files
        ASSERT_TRUE(room.wait_until_idle(std::chrono::seconds(5)));
        ui.frame(app);  // the look came back
        EXPECT_EQ(verdict_of(c.name), "comparing\u2026");
        EXPECT_EQ(app.comparison.summary().judged(), 2u);  // the search row says so next frame

        ui.finish_background_work(app);
        ui.frame(app);
        EXPECT_EQ(verdict_of(c.name), c.verdict);
        EXPECT_EQ(verdict_of("3-quiet.jpg"), "identical");
        // Resting there longer judges nothing more: the tooltip looks at the files again within
        // a second and finds them as they were judged.
        ui.frame(app);
        const double next_look = ui.last_frame_info().redraw_after_seconds;
        EXPECT_LE(next_look, 1.0);
        std::this_thread::sleep_for(std::chrono::duration<double>(next_look + 0.02));
        ui.frame(app);  // the look starts
        ASSERT_TRUE(room.wait_until_idle(std::chrono::seconds(5)));
        ui.frame(app);  // and comes back
        EXPECT_EQ(verdict_of(c.name), c.verdict);
        EXPECT_EQ(app.comparison.summary().judged(), 3u);
        ui.move_pointer(ImVec2(-100.0f, -100.0f));
        ui.frame(app);
    }
}

// Resting on a verdict says in words why it is what it is, when there is more to say; a pair
// judged again says what its new verdict says, nothing of the old one.
TEST_F(VerdictsTest, RestingOnAVerdictSaysWhyInWords) {
    write_file(a / "1-cut.bin", "the start");
    write_file(b / "1-cut.bin", "the start and the rest");
    write_file(a / "2-pipe", "data");
    ASSERT_EQ(mkfifo((b / "2-pipe").c_str(), 0600), 0);
    write_file(a / "3-same.bin", "the very same bytes");
    write_file(b / "3-same.bin", "the very same bytes");
    search();
    const auto reason_shown = [this](const std::string& verdict) {
        const auto cell = ui.find(verdict);
        if (!cell) return std::string("(no such verdict)");
        ui.move_pointer(
            ImVec2((cell->min.x + cell->max.x) * 0.5f, (cell->min.y + cell->max.y) * 0.5f));
        ui.frame(app);
        ui.frame(app);
        std::string shown;
        for (const std::string& text : ui.tooltip_texts()) shown += text;
        ui.move_pointer(ImVec2(-100.0f, -100.0f));
        ui.frame(app);
        return shown;
    };
    struct Case {
        const char* verdict;
        std::string reason;
    };
    const Case cases[] = {{"A cut short", cut_short_reason("A", "B", 9, 22)},
                          {"not compared", "B is a FIFO"},
                          {"identical", ""}};
    for (const Case& c : cases) EXPECT_EQ(reason_shown(c.verdict), c.reason) << c.verdict;

    // The cut copy written again since the search: its new verdict gives its own reason.
    write_file(a / "1-cut.bin", "the start and the rest");
    app.comparison.judge_again(app.files.at(0).key);
    ui.finish_background_work(app);
    ui.frame(app);
    EXPECT_FALSE(ui.find("A cut short"));
    EXPECT_EQ(reason_shown("not compared"), "A is changed since the search");
}

}  // namespace
}  // namespace zintara
