// The match list and its rows, driven through the real update over real temporary folders.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/my_app.h"
#include "support/headless_ui.h"
#include "support/scripted_chooser.h"
#include "support/temp_folder.h"

namespace zintara {
namespace {

using testing::ChooserScript;
using testing::exists_no_follow;
using testing::TempFolder;
using Texts = std::vector<std::string>;
namespace fs = std::filesystem;

class MatchListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("TZ", "UTC0", 1);
        tzset();
    }
    void choose(const char* button, const std::string& folder) {
        script->answers.push_back(folder);
        ui.frame(app);
        ASSERT_TRUE(ui.click(app, button));
    }
    // Both folders hold every name; then both are chosen and searched.
    void search_shared(const std::vector<std::string>& names, std::string folder_a = "",
                       std::string folder_b = "") {
        for (const auto& name : names) {
            a.write(name, 2048);
            b.write(name, 100);
        }
        choose("Open folder A", folder_a.empty() ? a.str() : folder_a);
        choose("Open folder B", folder_b.empty() ? b.str() : folder_b);
        ASSERT_TRUE(ui.click(app, "Find matching files"));
        ui.frame(app);
    }
    // Names of the rows the last frame drew, in order.
    Texts row_names() const { return ui.row_names(); }

    std::shared_ptr<ChooserScript> script = std::make_shared<ChooserScript>();
    MyApp app{testing::scripted_chooser(script)};
    testing::HeadlessUi ui;
    TempFolder a;
    TempFolder b;
};

TEST_F(MatchListTest, EachPairShowsItsNameSizesDatesAndButtons) {
    a.write("photo.png", 3000);
    b.write("photo.png", 1023);
    const timespec times[2] = {{1653134587, 0}, {1653134587, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (a / "photo.png").c_str(), times, 0), 0);
    ASSERT_EQ(utimensat(AT_FDCWD, (b / "photo.png").c_str(), times, 0), 0);
    search_shared({});

    const Texts texts = ui.texts();
    // B's copy holds the start of A's: cut short, and A's is the larger.
    const Texts row = {"photo.png",           "B cut short",   "A:", "2 Kb", "larger",
                       "12:03:07 05/21/2022", "Remove from A", "B:", "0 Kb", "12:03:07 05/21/2022",
                       "Remove from B"};
    // Then the line under the list: the two removals by rules.
    ASSERT_GE(texts.size(), row.size() + 2);
    EXPECT_EQ(Texts(texts.end() - 2, texts.end()),
              (Texts{"Remove copies from A\u2026", "Remove copies from B\u2026"}));
    EXPECT_EQ(Texts(texts.end() - 2 - static_cast<long>(row.size()), texts.end() - 2), row);

    // The A line sits above the B line, the buttons at the right of their lines.
    const auto remove_a = ui.find("Remove from A");
    const auto remove_b = ui.find("Remove from B");
    ASSERT_TRUE(remove_a && remove_b);
    EXPECT_LT(remove_a->max.y, remove_b->min.y);
    EXPECT_GT(remove_a->min.x, ui.find("12:03:07 05/21/2022")->max.x + 75.0f);
}

TEST_F(MatchListTest, RowsFollowNameOrderWithSpacesAndNonAsciiNames) {
    search_shared({"zebra.png", "a b c.jpg", "\xc3\x84pfel.png", "B.txt"});
    EXPECT_EQ(row_names(), (Texts{"B.txt", "a b c.jpg", "zebra.png", "\xc3\x84pfel.png"}));
    EXPECT_TRUE(ui.glyphs.contains(0xC4));
}

TEST_F(MatchListTest, ANameThatIsNotUtf8IsShownReadablyAndDeletedByItsBytes) {
    const std::string raw = "caf\xe9.png";
    search_shared({raw});
    EXPECT_EQ(row_names(), Texts{"caf\xef\xbf\xbd.png"});  // U+FFFD on screen
    ASSERT_TRUE(ui.click(app, "Remove from B"));
    EXPECT_FALSE(exists_no_follow(b / raw));
    EXPECT_TRUE(exists_no_follow(a / raw));
}

TEST_F(MatchListTest, RemoveFromADeletesOnlyThatCopyAndDropsThePair) {
    search_shared({"1.png", "2.png", "3.png"});
    ASSERT_TRUE(ui.click(app, "Remove from A"));
    // The frame of the click: the row finishes from its copy; the pair that moved up into
    // its place is not drawn until the next frame.
    EXPECT_EQ(row_names(), (Texts{"1.png", "3.png"}));
    EXPECT_TRUE(ui.find("Remove from B"));

    EXPECT_FALSE(exists_no_follow(a / "1.png"));
    EXPECT_TRUE(exists_no_follow(b / "1.png"));
    ui.frame(app);
    EXPECT_EQ(row_names(), (Texts{"2.png", "3.png"}));
    EXPECT_TRUE(ui.find("2 matches"));
}

TEST_F(MatchListTest, RemovingTheLastPairRemovesTheList) {
    search_shared({"only.png"});
    ASSERT_TRUE(ui.click(app, "Remove from B"));
    ui.frame(app);
    EXPECT_TRUE(app.files.empty());
    EXPECT_EQ(ui.texts().back(), "0 matches");
    EXPECT_FALSE(ui.find("A:"));
    EXPECT_TRUE(exists_no_follow(a / "only.png"));
}

TEST_F(MatchListTest, AFileDeletedBehindTheProgramsBackIsReportedAndStays) {
    search_shared({"x.png", "y.png"});
    fs::remove(a / "x.png");
    ASSERT_TRUE(ui.click(app, "Remove from A"));
    ui.frame(app);
    EXPECT_TRUE(ui.find("Failed to delete file: x.png from folder A: No such file or directory"));
    EXPECT_EQ(row_names(), (Texts{"x.png", "y.png"}));
    EXPECT_TRUE(ui.find("2 matches"));
}

// The first click removes row 1 and row 2 moves up under the pointer: the second click of the
// double-click must not remove it too.
TEST_F(MatchListTest, ADoubleClickOnRemoveDeletesOneCopy) {
    search_shared({"1.png", "2.png", "3.png"});
    ASSERT_TRUE(ui.double_click(app, "Remove from A"));
    ui.frame(app);
    EXPECT_EQ(row_names(), (Texts{"2.png", "3.png"}));
    EXPECT_FALSE(exists_no_follow(a / "1.png"));
    for (const char* name : {"2.png", "3.png"}) EXPECT_TRUE(exists_no_follow(a / name)) << name;
    for (const char* name : {"1.png", "2.png", "3.png"}) EXPECT_TRUE(exists_no_follow(b / name));
}

// The first click fails and its message appears; the list must not move, and the second click
// must not act on whatever is under the pointer then.
TEST_F(MatchListTest, ADoubleClickWhereTheCopyVanishedDeletesNothing) {
    search_shared({"x.png", "y.png"});
    const auto button_before = ui.find("Remove from A");
    ASSERT_TRUE(button_before);
    fs::remove(a / "x.png");
    ASSERT_TRUE(ui.double_click(app, "Remove from A"));
    ui.frame(app);
    EXPECT_TRUE(ui.find("Failed to delete file: x.png from folder A: No such file or directory"));
    EXPECT_EQ(row_names(), (Texts{"x.png", "y.png"}));
    for (const auto& file : {a / "y.png", b / "x.png", b / "y.png"}) {
        EXPECT_TRUE(exists_no_follow(file)) << file;
    }
    const auto button_after = ui.find("Remove from A");
    ASSERT_TRUE(button_after);
    EXPECT_EQ(button_after->min.y, button_before->min.y);  // the status line kept its room
}

// A second click well after the first is a new gesture and acts.
TEST_F(MatchListTest, TwoSeparateClicksDeleteTwoCopies) {
    search_shared({"1.png", "2.png"});
    ASSERT_TRUE(ui.click(app, "Remove from B"));
    for (int i = 0; i < 30; ++i) ui.frame(app);  // half a second
    ASSERT_TRUE(ui.click(app, "Remove from B"));
    EXPECT_TRUE(app.files.empty());
    EXPECT_FALSE(exists_no_follow(b / "1.png") || exists_no_follow(b / "2.png"));
}

TEST_F(MatchListTest, AFolderChosenAfterTheSearchDoesNotRedirectADeletion) {
    search_shared({"x.png"});
    TempFolder other;
    other.write("x.png", 1);
    choose("Open folder A", other.str());
    ui.frame(app);
    ASSERT_TRUE(ui.click(app, "Remove from A"));
    EXPECT_FALSE(exists_no_follow(a / "x.png"));
    EXPECT_TRUE(exists_no_follow(other / "x.png"));
}

TEST_F(MatchListTest, ALinkIsRemovedAndItsTargetStays) {
    TempFolder elsewhere;
    const auto target = elsewhere.write("real.png", 10);
    fs::create_symlink(target, a / "link.png");
    b.write("link.png", 10);
    search_shared({});
    ASSERT_TRUE(ui.click(app, "Remove from A"));
    EXPECT_FALSE(exists_no_follow(a / "link.png"));
    EXPECT_TRUE(exists_no_follow(target));
}

TEST_F(MatchListTest, TheSameFolderReachedTwiceRefusesEveryDeletion) {
    TempFolder links;
    fs::create_directory_symlink(a.path(), links / "alias");
    a.write("only-copy.png", 10);
    search_shared({}, a.str(), (links / "alias").string());
    ASSERT_EQ(row_names(), Texts{"only-copy.png"});
    for (const char* button : {"Remove from A", "Remove from B"}) {
        ASSERT_TRUE(ui.click(app, button));
        ui.frame(app);
        EXPECT_TRUE(exists_no_follow(a / "only-copy.png"));
        EXPECT_EQ(app.files.size(), 1u);
        EXPECT_NE(app.status.find("both sides are the same file"), std::string::npos);
    }
}

TEST_F(MatchListTest, AFolderTextEndingInASlashStillDeletesTheRightFile) {
    search_shared({"x.png"}, a.str() + "/");
    ASSERT_TRUE(ui.click(app, "Remove from A"));
    EXPECT_FALSE(exists_no_follow(a / "x.png"));
    EXPECT_TRUE(exists_no_follow(b / "x.png"));
}

TEST_F(MatchListTest, ButtonsCanBePressedWithTheKeyboard) {
    search_shared({"k.png"});
    // Tab moves the keyboard focus to a row's button; space presses the focused button.
    for (int step = 0;
         step < 10 && (!ui.focused() || !ui.focused()->text.starts_with("Remove from")); ++step) {
        ui.press_key(app, ImGuiKey_Tab);
    }
    ASSERT_TRUE(ui.focused());
    ui.press_key(app, ImGuiKey_Space);
    EXPECT_TRUE(app.files.empty());
    EXPECT_NE(exists_no_follow(a / "k.png"), exists_no_follow(b / "k.png"));
}

TEST_F(MatchListTest, RowsAreOnePitchApartAndTheLastScrollsFullyIntoView) {
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) names.push_back("file" + std::to_string(1000 + i));
    search_shared(names);
    const auto first = ui.find("A:", 0);
    const auto second = ui.find("A:", 1);
    ASSERT_TRUE(first && second);
    const float pitch = second->min.y - first->min.y;

    // Scroll far past the end with the wheel over the list.
    ui.move_pointer(ImVec2(first->min.x, first->min.y));
    for (int i = 0; i < 400; ++i) {
        ui.scroll(-10.0f);
        ui.frame(app);
    }
    ui.frame(app);
    const Texts names_drawn = row_names();
    ASSERT_FALSE(names_drawn.empty());
    EXPECT_EQ(names_drawn.back(), "file1299");
    // The last row's B button ends inside the visible window, above its bottom edge.
    const auto last_b = ui.find("Remove from B", names_drawn.size() - 1);
    ASSERT_TRUE(last_b);
    EXPECT_LE(last_b->max.y, 600.0f);
    // And consecutive rows are exactly one pitch apart here too.
    const auto r0 = ui.find("A:", 0);
    const auto r1 = ui.find("A:", 1);
    EXPECT_FLOAT_EQ(r1->min.y - r0->min.y, pitch);
}

}  // namespace
}  // namespace zintara
