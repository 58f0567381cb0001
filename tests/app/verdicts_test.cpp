// The comparison as the window shows it: a verdict in every row, in its own column after the
// name, and their sum beside the count, all judged on the work room after the search.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/my_app.h"
#include "background/work_room.h"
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
        script->answers.push_back(a.str());
        script->answers.push_back(b.str());
        ui.frame(app);
        ASSERT_TRUE(ui.click(app, "Open folder A"));
        ui.frame(app);
        ASSERT_TRUE(ui.click(app, "Open folder B"));
        ui.frame(app);
        ASSERT_TRUE(ui.click(app, "Find matching files"));
    }
    // The search, then every verdict, as the window shows them once all is done.
    void search() {
        start_search();
        ui.finish_background_work(app);
        ui.frame(app);
    }
    // Each row's name and the text right after it.
    std::vector<std::pair<std::string, std::string>> rows() const {
        std::vector<std::pair<std::string, std::string>> out;
        const auto& widgets = ui.last().widgets;
        for (size_t i = 0; i + 2 < widgets.size(); ++i) {
            if (widgets[i + 2].text == "A:" && !widgets[i].in_tooltip) {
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

}  // namespace
}  // namespace zintara
