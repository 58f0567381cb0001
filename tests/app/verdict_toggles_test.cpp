// The toggles above the list, through the real update: one per verdict group with its count,
// hiding pairs from the list only, the list's text when every pair is hidden, the keyboard, and
// the removal of identical copies, which goes on acting on every pair.

#include "app/verdict_toggles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/my_app.h"
#include "background/work_room.h"
#include "support/choose_and_find.h"
#include "support/headless_ui.h"
#include "support/scripted_chooser.h"
#include "support/temp_folder.h"

namespace zintara {
namespace {

using testing::ChooserScript;
using testing::TempFolder;
using Texts = std::vector<std::string>;

class VerdictTogglesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ui.room = &room;
        a.write_text("1-same", "same bytes");
        b.write_text("1-same", "same bytes");
        a.write_text("2-same", "more of the same");
        b.write_text("2-same", "more of the same");
        a.write_text("3-edited", "one");
        b.write_text("3-edited", "two");
        a.write_text("4-cut", "a copy that was cut short");
        b.write_text("4-cut", "a copy that");
        ASSERT_TRUE(testing::choose_and_find(ui, app, *script, a.str(), b.str()));
        ui.finish_background_work(app);
        ui.frame(app);
    }
    // The toggles of the last frame, in layout order.
    Texts toggles() const {
        Texts out;
        for (const char* group : {"Different", "Cut short", "Same picture", "Identical",
                                  "Same file", "Not compared", "Comparing"}) {
            for (const auto& widget : ui.last().widgets) {
                if (widget.kind == ui::WidgetKind::Button && widget.text.rfind(group, 0) == 0) {
                    out.push_back(widget.text);
                }
            }
        }
        return out;
    }
    bool toggle(const std::string& caption) {
        const bool clicked = ui.click(app, caption);
        ui.frame(app);
        return clicked;
    }

    background::WorkRoom room;
    std::shared_ptr<ChooserScript> script = std::make_shared<ChooserScript>();
    MyApp app{testing::scripted_chooser(script)};
    testing::HeadlessUi ui{ImVec2(1200.0f, 700.0f)};
    TempFolder a;
    TempFolder b;
};

TEST_F(VerdictTogglesTest, OneTogglePerGroupThatOccursWithItsCount) {
    EXPECT_EQ(toggles(), (Texts{"Different 1", "Cut short 1", "Identical 2"}));
    // On one line, above the first row.
    const auto different = ui.find("Different 1");
    const auto identical = ui.find("Identical 2");
    const auto first_row = ui.find("A:");
    ASSERT_TRUE(different && identical && first_row);
    EXPECT_EQ(different->min.y, identical->min.y);
    EXPECT_LT(different->max.y, first_row->min.y);
    EXPECT_EQ(ui.row_names(), (Texts{"1-same", "2-same", "3-edited", "4-cut"}));
}

TEST_F(VerdictTogglesTest, WhileComparingTheWaitingPairsHaveTheirToggle) {
    a.write_text("5-new", "new");
    b.write_text("5-new", "new");
    ASSERT_TRUE(ui.click(app, "Find matching files"));
    ASSERT_TRUE(room.wait_until_idle(std::chrono::seconds(5)));
    ui.frame(app);
    EXPECT_EQ(toggles(), (Texts{"Comparing 5"}));
    ui.finish_background_work(app);
    ui.frame(app);
    EXPECT_EQ(toggles(), (Texts{"Different 1", "Cut short 1", "Identical 3"}));
}

TEST_F(VerdictTogglesTest, UncheckingHidesThosePairsAndNothingElseChanges) {
    ASSERT_TRUE(toggle("Identical 2"));
    EXPECT_EQ(ui.row_names(), (Texts{"3-edited", "4-cut"}));
    // The count, the summary and the removal's buttons still count every pair.
    EXPECT_TRUE(ui.find("4 matches"));
    EXPECT_TRUE(ui.find("\u00b7 2 identical, 1 different, 1 cut short"));
    EXPECT_TRUE(ui.find("Remove copies from A\u2026"));
    EXPECT_TRUE(ui.find("Remove copies from B\u2026"));
    // The unchecked toggle stays, so the pairs can be shown again.
    EXPECT_EQ(toggles(), (Texts{"Different 1", "Cut short 1", "Identical 2"}));
    ASSERT_TRUE(toggle("Cut short 1"));
    EXPECT_EQ(ui.row_names(), (Texts{"3-edited"}));
    ASSERT_TRUE(toggle("Identical 2"));
    EXPECT_EQ(ui.row_names(), (Texts{"1-same", "2-same", "3-edited"}));
    // Nothing was removed by hiding.
    EXPECT_EQ(app.files.size(), 4u);
    EXPECT_TRUE(std::filesystem::exists(b / "4-cut"));
}

TEST_F(VerdictTogglesTest, WhenEveryPairIsHiddenTheListSaysHowManyAndWhy) {
    for (const char* caption : {"Different 1", "Cut short 1", "Identical 2"}) {
        ASSERT_TRUE(toggle(caption)) << caption;
    }
    EXPECT_TRUE(ui.row_names().empty());
    const auto text = ui.find("4 pairs hidden: Different, Cut short, Identical unchecked above");
    ASSERT_TRUE(text);
    // Inside the list's frame, under the toggles.
    EXPECT_GT(text->min.y, ui.find("Different 1")->max.y);
    EXPECT_LT(text->max.y, ui.find("Remove copies from A\u2026")->min.y);
}

TEST_F(VerdictTogglesTest, TheRemovalOfCopiesTakesHiddenPairsToo) {
    ASSERT_TRUE(toggle("Identical 2"));
    ASSERT_TRUE(ui.click(app, "Remove copies from B\u2026"));
    ui.frame(app);
    // The two identical copies, hidden, and the one cut short, shown.
    ASSERT_TRUE(ui.click(app, "Remove 3 copies from B (37 bytes)"));
    ui.finish_background_work(app);
    ui.frame(app);
    EXPECT_FALSE(std::filesystem::exists(b / "1-same"));
    EXPECT_FALSE(std::filesystem::exists(b / "2-same"));
    EXPECT_FALSE(std::filesystem::exists(b / "4-cut"));
    EXPECT_TRUE(std::filesystem::exists(a / "1-same"));
    EXPECT_TRUE(std::filesystem::exists(b / "3-edited"));
    EXPECT_TRUE(ui.find("1 matches"));
    // The hidden group has no pair left, but its toggle stays until it is checked again.
    EXPECT_EQ(toggles(), (Texts{"Different 1", "Identical 0"}));
    ASSERT_TRUE(toggle("Identical 0"));
    EXPECT_EQ(toggles(), (Texts{"Different 1"}));
    EXPECT_EQ(ui.row_names(), (Texts{"3-edited"}));
}

TEST_F(VerdictTogglesTest, TheKeyboardReachesAndFlipsEveryToggle) {
    // From the search button, Tab reaches the toggles before the rows.
    Texts reached;
    for (int step = 0; step < 3; ++step) {
        ui.press_key(app, ImGuiKey_Tab);
        const auto focused = ui.focused();
        ASSERT_TRUE(focused) << step;
        reached.push_back(focused->text);
    }
    EXPECT_EQ(reached, (Texts{"Different 1", "Cut short 1", "Identical 2"}));
    ui.press_key(app, ImGuiKey_Space);
    ui.frame(app);
    EXPECT_EQ(ui.row_names(), (Texts{"3-edited", "4-cut"}));
    // The focus stays on the toggle, and Space shows the pairs again.
    ASSERT_TRUE(ui.focused());
    EXPECT_EQ(ui.focused()->text, "Identical 2");
    ui.press_key(app, ImGuiKey_Space);
    ui.frame(app);
    EXPECT_EQ(ui.row_names(), (Texts{"1-same", "2-same", "3-edited", "4-cut"}));
}

}  // namespace
}  // namespace zintara
