// Hovering a pair's name shows both copies side by side.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "picture_files.h"
#include "preview_fixture.h"
#include "ui/amounts.h"

namespace zintara {
namespace {

using Texts = std::vector<std::string>;

// Writes files into both folders, searches, hovers a pair's name and compares the last frame's
// widgets and textures with what was planted. This class sets no background room, and its tests
// expect the pictures right after hover(), with no waiting. Files must be written before search(),
// and search() must run before hover().
class ShowPreviewTest : public testing::PreviewFixture {};

TEST_F(ShowPreviewTest, EachSideShowsItsPictureOrUnknownType) {
    testing::write_ppm(a / "both.ppm", 1000, 333);
    testing::write_ppm(b / "both.ppm", 30, 40);
    testing::write_ppm(a / "half.ppm", 8, 8);
    b.write_text("half.ppm", "not a picture");
    a.write_text("none.txt", "text");
    b.write_text("none.txt", "text");
    search();

    hover("both.ppm");
    EXPECT_EQ(ui.tooltip_pictures(), (Texts{"image", "|", "image"}));
    // Both pictures are 400 points wide and their heights are cut to whole points: 333 * 400 /
    // 1000 gives 133, and 40 * 400 / 30 gives 533.
    const auto sizes = image_sizes();
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0].x, 400.0f);
    EXPECT_EQ(sizes[0].y, 133.0f);
    EXPECT_EQ(sizes[1].y, 533.0f);
    // Folder A's copy on the left.
    const auto& widgets = ui.last().widgets;
    // The first image widget is taken for the left one. Only A's picture is 133 high; swapped
    // sides would give 533.
    const auto left = std::find_if(widgets.begin(), widgets.end(),
                                   [](const auto& w) { return w.kind == ui::WidgetKind::Image; });
    EXPECT_EQ(left->max.y - left->min.y, 133.0f);

    hover("half.ppm");
    EXPECT_EQ(ui.tooltip_pictures(), (Texts{"image", "|", "Unknown type"}));
    hover("none.txt");
    EXPECT_EQ(ui.tooltip_pictures(), (Texts{"Unknown type", "|", "Unknown type"}));
}

TEST_F(ShowPreviewTest, UnderEachPictureItsSizeInPixelsAndItsFileInBytes) {
    testing::write_ppm(a / "both.ppm", 1000, 333);
    testing::write_ppm(b / "both.ppm", 30, 40);
    testing::write_ppm(a / "half.ppm", 8, 8);
    b.write_text("half.ppm", "not a picture");
    search();
    // The expected size is read back from disk, so no header length of the written pictures is
    // assumed here.
    const auto bytes = [](const std::filesystem::path& path) {
        return ui::with_thousands(std::filesystem::file_size(path)) + " bytes";
    };

    hover("both.ppm");
    EXPECT_EQ(ui.tooltip_captions(), (Texts{"1000 \u00d7 333 pixels, " + bytes(a / "both.ppm"),
                                            "30 \u00d7 40 pixels, " + bytes(b / "both.ppm")}));
    // Each caption stands under its own picture.
    const auto caption_a = ui.find("1000 \u00d7 333 pixels, " + bytes(a / "both.ppm"));
    const auto picture_a = ui.find("image");
    ASSERT_TRUE(caption_a && picture_a);
    // Below the picture's bottom edge and starting left of its right edge: a caption standing
    // under B's picture would fail.
    EXPECT_GE(caption_a->min.y, picture_a->max.y);
    EXPECT_LT(caption_a->min.x, picture_a->max.x);

    // A file with no picture still tells its size.
    hover("half.ppm");
    // B's text is 13 characters long; with no picture size known, the caption is the byte count
    // alone.
    EXPECT_EQ(ui.tooltip_captions(),
              (Texts{"8 \u00d7 8 pixels, " + bytes(a / "half.ppm"), "13 bytes"}));
}

TEST_F(ShowPreviewTest, EveryShownFrameRegistersBothPicturesAndNoTextureOutlivesItsFrame) {
    testing::write_ppm(a / "p.ppm", 16, 16);
    testing::write_ppm(b / "p.ppm", 16, 16);
    search();
    hover("p.ppm");
    for (int frame = 0; frame < 3; ++frame) {
        // The total keeps counting across frames, so the difference is what this one frame
        // registered: one texture for each side, though the pointer has not moved.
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
    EXPECT_EQ(ui.tooltip_pictures(), (Texts{"image", "|", "image"}));
    // Shown at 400 x 300 points with a display scale of 1: no more pixels than that go up.
    const auto& uploaded = ui.textures.last_frame_images();
    ASSERT_EQ(uploaded.size(), 2u);
    EXPECT_EQ(uploaded[0].width, 400u);
    EXPECT_EQ(uploaded[0].height, 300u);
    // A picture of one colour keeps it when scaled down, so red is still the planted 10. PPM holds
    // no alpha; the upload must be opaque.
    EXPECT_EQ(uploaded[0].pixels[0], 10);
    EXPECT_EQ(uploaded[0].pixels[3], 255);
}

TEST_F(ShowPreviewTest, APictureBeyondTheLargestTextureStillPreviews) {
    ui.textures.max_size = 256;
    testing::write_ppm(a / "tall.ppm", 10, 1000);
    testing::write_ppm(b / "tall.ppm", 10, 1000);
    search();
    hover("tall.ppm");
    EXPECT_EQ(ui.tooltip_pictures(), (Texts{"image", "|", "image"}));
    // 1000 * 400 / 10 gives 40000 points on screen, while the texture has at most 256 rows: the
    // layout follows the file's size, not the texture's.
    EXPECT_EQ(image_sizes()[0].y, 40000.0f);
    EXPECT_LE(ui.textures.last_frame_images()[0].height, 256u);
}

}  // namespace
}  // namespace zintara
