// Hovering a pair's name shows both copies side by side, decoded anew, with nothing kept.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/my_app.h"
#include "picture_files.h"
#include "support/headless_ui.h"
#include "support/scripted_chooser.h"
#include "support/temp_folder.h"

namespace zintara {
namespace {

using testing::TempFolder;
using Texts = std::vector<std::string>;

class ShowPreviewTest : public ::testing::Test {
  protected:
    void search() {
        script->answers = {a.str(), b.str()};
        ui.frame(app);
        ASSERT_TRUE(ui.click(app, "Open folder A"));
        ASSERT_TRUE(ui.click(app, "Open folder B"));
        ASSERT_TRUE(ui.click(app, "Find matching files"));
        ui.frame(app);
    }
    // Rests the pointer on a name; returns the textures registered by the frame that measured
    // the tooltip without showing it.
    size_t hover(const std::string& name) {
        ui.move_pointer(ImVec2(-1, -1));
        ui.frame(app);
        const auto label = ui.find(name);
        EXPECT_TRUE(label) << name;
        if (!label) return 0;
        const size_t before = ui.textures.registered_total();
        ui.move_pointer(ImVec2(label->min.x + 2, label->min.y + 2));
        ui.frame(app);
        const size_t measuring = ui.textures.registered_total() - before;
        ui.frame(app);
        return measuring;
    }
    std::vector<ImVec2> image_sizes() const {
        std::vector<ImVec2> sizes;
        for (const auto& widget : ui.last().widgets) {
            if (widget.kind == ui::WidgetKind::Image) {
                sizes.push_back(ImVec2(widget.max.x - widget.min.x, widget.max.y - widget.min.y));
            }
        }
        return sizes;
    }

    std::shared_ptr<testing::ChooserScript> script = std::make_shared<testing::ChooserScript>();
    MyApp app{testing::scripted_chooser(script)};
    testing::HeadlessUi ui;
    TempFolder a;
    TempFolder b;
};

TEST_F(ShowPreviewTest, EachSideShowsItsPictureOrUnknownType) {
    testing::write_ppm(a / "both.ppm", 1000, 333);
    testing::write_ppm(b / "both.ppm", 30, 40);
    testing::write_ppm(a / "half.ppm", 8, 8);
    b.write_text("half.ppm", "not a picture");
    a.write_text("none.txt", "text");
    b.write_text("none.txt", "text");
    search();

    hover("both.ppm");
    EXPECT_EQ(ui.tooltip_texts(), (Texts{"image", "|", "image"}));
    const auto sizes = image_sizes();
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0].x, 400.0f);
    EXPECT_EQ(sizes[0].y, 133.0f);
    EXPECT_EQ(sizes[1].y, 533.0f);
    // Folder A's copy on the left.
    const auto& widgets = ui.last().widgets;
    const auto left = std::find_if(widgets.begin(), widgets.end(),
                                   [](const auto& w) { return w.kind == ui::WidgetKind::Image; });
    EXPECT_EQ(left->max.y - left->min.y, 133.0f);

    hover("half.ppm");
    EXPECT_EQ(ui.tooltip_texts(), (Texts{"image", "|", "Unknown type"}));
    hover("none.txt");
    EXPECT_EQ(ui.tooltip_texts(), (Texts{"Unknown type", "|", "Unknown type"}));
}

TEST_F(ShowPreviewTest, NoTextureOutlivesItsFrameAndEveryShownFrameDecodesAgain) {
    testing::write_ppm(a / "p.ppm", 16, 16);
    testing::write_ppm(b / "p.ppm", 16, 16);
    search();
    hover("p.ppm");
    for (int frame = 0; frame < 3; ++frame) {
        const size_t before = ui.textures.registered_total();
        ui.frame(app);
        EXPECT_EQ(ui.textures.registered_total() - before, 2u);
        EXPECT_EQ(ui.textures.live(), 0u);
    }
    ui.move_pointer(ImVec2(-1, -1));
    ui.frame(app);
    EXPECT_TRUE(ui.tooltip_texts().empty());
    EXPECT_EQ(ui.textures.live(), 0u);
}

TEST_F(ShowPreviewTest, TheMeasuringFrameDecodesNothingAndLargePicturesUploadSmall) {
    testing::write_ppm(a / "big.ppm", 1600, 1200, 10, 20, 30);
    testing::write_ppm(b / "big.ppm", 1600, 1200, 10, 20, 30);
    search();
    EXPECT_EQ(hover("big.ppm"), 0u);
    EXPECT_EQ(ui.tooltip_texts(), (Texts{"image", "|", "image"}));
    // Shown at 400 x 300 points with a display scale of 1: no more pixels than that go up.
    const auto& uploaded = ui.textures.last_frame_images();
    ASSERT_EQ(uploaded.size(), 2u);
    EXPECT_EQ(uploaded[0].width, 400u);
    EXPECT_EQ(uploaded[0].height, 300u);
    EXPECT_EQ(uploaded[0].pixels[0], 10);
    EXPECT_EQ(uploaded[0].pixels[3], 255);
}

TEST_F(ShowPreviewTest, APictureBeyondTheLargestTextureStillPreviews) {
    ui.textures.max_size = 256;
    testing::write_ppm(a / "tall.ppm", 10, 1000);
    testing::write_ppm(b / "tall.ppm", 10, 1000);
    search();
    hover("tall.ppm");
    EXPECT_EQ(ui.tooltip_texts(), (Texts{"image", "|", "image"}));
    EXPECT_EQ(image_sizes()[0].y, 40000.0f);
    EXPECT_LE(ui.textures.last_frame_images()[0].height, 256u);
}

}  // namespace
}  // namespace zintara
