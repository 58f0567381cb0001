// Presses an assistive program asks for, through the real update: they act as a key press on
// the button would, with every check, and a row out of view is scrolled into view first.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "match_list/list_fixture.h"

namespace zintara {
namespace {

using testing::exists_no_follow;
using RemotePressTest = testing::ListUi<320, 240>;  // the window's starting size

std::vector<std::string> numbered(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        std::string digits = std::to_string(i);
        names.push_back(std::string("n")
                            .append(2 - std::min<size_t>(2, digits.size()), '0')
                            .append(digits)
                            .append(".png"));
    }
    return names;
}

bool shows_row(const testing::HeadlessUi& ui, const std::string& name) {
    const auto rows = ui.row_names();
    return std::find(rows.begin(), rows.end(), name) != rows.end();
}

TEST_F(RemotePressTest, RowOutOfViewIsScrolledIntoViewAndItsCopyRemoved) {
    const auto names = numbered(30);
    search_shared(names);
    ASSERT_FALSE(shows_row(ui, "n25.png"));
    ui.focus.press_next_time({0, "n25.png", "Remove from B"});
    for (int i = 0; i < 6; ++i) ui.frame(app);
    EXPECT_FALSE(exists_no_follow(b.path() / "n25.png"));
    EXPECT_TRUE(exists_no_follow(a.path() / "n25.png"));
    EXPECT_EQ(app.files.size(), 29u);
    // The sighted user sees where it happened: the rows around it are in view.
    EXPECT_TRUE(shows_row(ui, "n24.png") || shows_row(ui, "n26.png"));
    for (const auto& name : names) {
        if (name != "n25.png") {
            EXPECT_TRUE(exists_no_follow(b.path() / name)) << name;
        }
    }
}

TEST_F(RemotePressTest, PressKeepsTheChecksOfAClick) {
    search_shared({"kept.png", "other.png"});
    // Folder A's copy went behind the program's back: B's is the last copy now.
    std::filesystem::remove(a.path() / "kept.png");
    ui.focus.press_next_time({0, "kept.png", "Remove from B"});
    for (int i = 0; i < 6; ++i) ui.frame(app);
    EXPECT_TRUE(exists_no_follow(b.path() / "kept.png"));
    EXPECT_EQ(app.files.size(), 2u);
    EXPECT_FALSE(app.status.empty());
}

TEST_F(RemotePressTest, PanelButtonByIdentityAndStalePressesFadeAway) {
    search_shared({"first.png"});
    const auto find = ui.find("Find matching files");
    ASSERT_TRUE(find);
    a.write("second.png", 100);
    b.write("second.png", 100);
    ui.focus.press_next_time({find->id, {}, {}});
    for (int i = 0; i < 3; ++i) ui.frame(app);
    ui.finish_background_work(app);
    EXPECT_EQ(app.files.size(), 2u);

    // A pair no longer listed: nothing is pressed, now or later.
    ui.focus.press_next_time({0, "gone.png", "Remove from A"});
    for (int i = 0; i < 10; ++i) ui.frame(app);
    EXPECT_EQ(app.files.size(), 2u);
    EXPECT_TRUE(exists_no_follow(a.path() / "first.png"));
    EXPECT_TRUE(exists_no_follow(a.path() / "second.png"));
}

}  // namespace
}  // namespace zintara
