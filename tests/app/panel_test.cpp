// The panel's controls driven through the real update with simulated pointer input.

#include <gtest/gtest.h>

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
using testing::TempFolder;
using Texts = std::vector<std::string>;

// Each test gets its own app, window and pair of temporary folders, since googletest builds a new
// fixture object per test. Tests therefore share no chosen path or list.
class PanelTest : public ::testing::Test {
  protected:
    // Chooses a folder on one side through the button, as a user would.
    void choose(const char* button, std::optional<std::string> answer) {
        // The answer is queued before the click, so it is waiting when the button opens the
        // chooser; std::nullopt plays a cancelled dialog. The frames on both sides of the click
        // let the test see the panel as it was and then as the choice left it.
        script->answers.push_back(std::move(answer));
        ui.frame(app);
        ASSERT_TRUE(ui.click(app, button));
        ui.frame(app);
    }
    void choose_both() {
        choose("Open folder A", a.str());
        choose("Open folder B", b.str());
    }

    // Held by the test as well as by the app's chooser, so answers can be added and openings
    // counted while the app runs. It must stay declared above app, whose initializer reads it:
    // members are initialized in declaration order.
    std::shared_ptr<ChooserScript> script = std::make_shared<ChooserScript>();
    MyApp app{testing::scripted_chooser(script)};
    testing::HeadlessUi ui;
    TempFolder a;
    TempFolder b;
};

TEST_F(PanelTest, FirstFrameShowsOnlyTheTwoFolderButtons) {
    ui.frame(app);
    // The whole list is compared, so an extra widget fails the test as surely as a missing one.
    EXPECT_EQ(ui.texts(), (Texts{"Open folder A", "Open folder B"}));
    const auto button_a = ui.find("Open folder A");
    const auto button_b = ui.find("Open folder B");
    ASSERT_TRUE(button_a && button_b);
    EXPECT_LT(button_a->max.y, button_b->min.y);  // A above B
    EXPECT_FALSE(app.path_a || app.path_b || app.searched);
}

TEST_F(PanelTest, OneChosenFolderShowsItsRowAndNothingElse) {
    // The test doesn't create this folder: choosing shows the path as given, space included.
    choose("Open folder A", "/tmp/photos 2024");
    EXPECT_EQ(ui.texts(),
              (Texts{"Open folder A", "Selected:", "/tmp/photos 2024", "Open folder B"}));
    const auto path = ui.find("/tmp/photos 2024");
    ASSERT_TRUE(path);
    EXPECT_EQ(path->kind, ui::WidgetKind::MonoLabel);
    // On the button's line, to its right.
    EXPECT_GT(path->min.x, ui.find("Open folder A")->max.x);
    EXPECT_LT(path->min.y, ui.find("Open folder A")->max.y);
}

TEST_F(PanelTest, IdenticalFoldersWarnInsteadOfOfferingASearch) {
    choose("Open folder A", a.str());
    choose("Open folder B", a.str());
    // Being the last text, the warning has nothing after it, where the search button would
    // otherwise stand.
    EXPECT_EQ(ui.texts().back(), "WARNING:  Folders are identical");
    EXPECT_FALSE(ui.find("Find matching files"));
}

TEST_F(PanelTest, TheSameFolderThroughALinkIsNotIdentical) {
    // Both paths lead to one directory but differ as text, and the search must still be offered.
    std::filesystem::create_directory_symlink(a.path(), b / "alias");
    choose("Open folder A", a.str());
    choose("Open folder B", (b / "alias").string());
    EXPECT_TRUE(ui.find("Find matching files"));
}

TEST_F(PanelTest, SearchShowsTheCountInTheSameFrame) {
    choose_both();
    EXPECT_EQ(ui.texts().back(), "Find matching files");  // no count before the first search

    const struct {
        std::vector<std::string> shared;
        // Files stay from one round to the next, so the counts add up: 0, then 0 + 1 = 1, then 1 +
        // 2 = 3.
        const char* count;
    } cases[] = {{{}, "0 matches"}, {{"one.png"}, "1 matches"}, {{"x", "y"}, "3 matches"}};
    for (const auto& c : cases) {
        for (const auto& name : c.shared) {
            a.write(name, 10);
            b.write(name, 10);
        }
        ui.frame(app);
        ASSERT_TRUE(ui.click(app, "Find matching files"));
        EXPECT_TRUE(ui.find(c.count)) << c.count;  // the frame of the click already shows it
        ui.frame(app);
        EXPECT_TRUE(ui.find(c.count)) << c.count;
        EXPECT_TRUE(app.searched);
    }
}

TEST_F(PanelTest, CancellingTheChooserKeepsTheEarlierFolder) {
    choose("Open folder A", a.str());
    choose("Open folder A", std::nullopt);
    // Two openings show that the second click did reach the chooser, so the path was kept despite
    // a cancel and not for want of one.
    EXPECT_EQ(script->times_opened, 2);
    EXPECT_EQ(app.path_a, a.str());
    EXPECT_TRUE(ui.find(a.str()));
}

TEST_F(PanelTest, AFolderThatIsGoneIsReportedInTheWindow) {
    // Only the last part is missing; its parent exists, so create_directory can make it later.
    const std::string gone = (a / "gone").string();
    choose("Open folder A", gone);
    choose("Open folder B", b.str());
    ui.frame(app);
    ASSERT_TRUE(ui.click(app, "Find matching files"));
    ui.frame(app);
    EXPECT_TRUE(ui.find("Path A isn't a directory"));
    EXPECT_TRUE(ui.find("0 matches"));

    // A successful search clears the line.
    std::filesystem::create_directory(gone);
    // Folder A isn't chosen again: the new search looks at the same path afresh.
    ASSERT_TRUE(ui.click(app, "Find matching files"));
    ui.frame(app);
    EXPECT_FALSE(ui.find("Path A isn't a directory"));
}

TEST_F(PanelTest, ChoosingAFolderAfterASearchKeepsTheListAndItsFolders) {
    a.write("shared.txt", 1);
    b.write("shared.txt", 1);
    choose_both();
    ASSERT_TRUE(ui.click(app, "Find matching files"));
    TempFolder other;
    choose("Open folder B", other.str());
    // The newly chosen folder is empty, so a count taken from it would be 0.
    EXPECT_TRUE(ui.find("1 matches"));
    EXPECT_EQ(app.files.size(), 1u);
    EXPECT_EQ(app.list_path_b, b.str());
    EXPECT_EQ(app.path_b, other.str());
    // Said above the list, and gone once the list is from the chosen folders again.
    const std::string origin = "Listed from the last search: " + a.str() + " and " + b.str();
    EXPECT_TRUE(ui.find(origin));
    // No search runs in between. Choosing the searched folder again is enough to drop the line, so
    // it depends on which folders are chosen, not on whether a choice was made.
    choose("Open folder B", b.str());
    EXPECT_FALSE(ui.find(origin));
}

}  // namespace
}  // namespace zintara
