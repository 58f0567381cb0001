// The folder rows at the window's starting size.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/my_app.h"
#include "support/headless_ui.h"
#include "support/scripted_chooser.h"
#include "support/temp_folder.h"
#include "ui/elide.h"

namespace zintara {
namespace {

using testing::ChooserScript;
using testing::TempFolder;

class FolderRowTest : public ::testing::Test {
  protected:
    void choose(const char* button, const std::string& answer) {
        // The answer is queued before the click that opens the chooser, and the frame before the
        // click puts the button on screen to be found.
        script->answers.push_back(answer);
        ui.frame(app);
        ASSERT_TRUE(ui.click(app, button));
        ui.frame(app);
    }
    // The path label of the last frame: the monospace label outside tooltips, n-th of them.
    std::optional<ui::RecordedWidget> path_label(size_t occurrence = 0) const {
        for (const auto& widget : ui.last().widgets) {
            // The count goes down only for labels that pass the first two tests, since && stops
            // early. So 0 gives folder A's path and 1 gives folder B's when both are chosen.
            if (widget.kind == ui::WidgetKind::MonoLabel && !widget.in_tooltip &&
                occurrence-- == 0) {
                return widget;
            }
        }
        return std::nullopt;
    }

    static constexpr float kWidth = 320.0f;
    std::shared_ptr<ChooserScript> script = std::make_shared<ChooserScript>();
    MyApp app{testing::scripted_chooser(script)};
    testing::HeadlessUi ui{ImVec2(kWidth, 240.0f)};
};

TEST_F(FolderRowTest, LongPathsKeepTheirLastFoldersAndShowWholeOnHover) {
    const std::string parent = "/home/someone/Pictures/Holidays/2024 summer trip/";
    choose("Open folder A", parent + "camera originals");
    choose("Open folder B", parent + "phone copies");
    const auto a = path_label(0);
    const auto b = path_label(1);
    ASSERT_TRUE(a && b);
    // The last folder is what tells these two paths apart, so the cut must fall in the shared part
    // before it.
    for (const auto& [label, end] : {std::pair{*a, std::string("camera originals")},
                                     std::pair{*b, std::string("phone copies")}}) {
        EXPECT_NE(label.text.find(ui::kEllipsis), std::string::npos) << label.text;
        EXPECT_TRUE(label.text.ends_with("/" + end)) << label.text;
        EXPECT_LE(label.max.x, kWidth);
    }
    EXPECT_NE(a->text, b->text);  // the two folders tell apart

    // Just inside the label's left edge and at half its height.
    ui.move_pointer(ImVec2(a->min.x + 4.0f, (a->min.y + a->max.y) * 0.5f));
    // Two frames, so that the tooltip has been drawn by the time its text is read.
    ui.frame(app);
    ui.frame(app);
    // Exactly one text, the full path without an ellipsis.
    EXPECT_EQ(ui.tooltip_texts(), std::vector<std::string>{parent + "camera originals"});
}

TEST_F(FolderRowTest, AShortPathIsShownWholeWithoutATooltip) {
    choose("Open folder A", "/tmp/x");
    const auto label = path_label();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, "/tmp/x");
    // The same hover as for a long path, so an empty result means that there is no tooltip, not
    // that the pointer missed.
    ui.move_pointer(ImVec2(label->min.x + 2.0f, (label->min.y + label->max.y) * 0.5f));
    ui.frame(app);
    ui.frame(app);
    EXPECT_TRUE(ui.tooltip_texts().empty());
}

}  // namespace
}  // namespace zintara
