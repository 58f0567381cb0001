// Pictures kept across frames are used only while their files stay the same.

#include "preview/preview_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "picture_files.h"
#include "preview_fixture.h"
#include "ui/busy.h"

namespace zintara {
namespace {

using Texts = std::vector<std::string>;

class PreviewCacheTest : public testing::PreviewFixture {
  protected:
    void SetUp() override {
        testing::write_ppm(a / "p.ppm", 40, 30, 200, 0, 0);
        testing::write_ppm(b / "p.ppm", 40, 30, 0, 0, 200);
    }
};

struct timespec modified_time(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0);
    return status.st_mtim;
}

// The file system stamps times from a clock that ticks every few milliseconds; a change made
// in the same tick as the last look could not be told from it.
void next_clock_tick() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

TEST_F(PreviewCacheTest, AnUnchangedPairIsDecodedOnceWhileShownAndWhenComingBack) {
    testing::write_ppm(a / "q.ppm", 8, 8);
    testing::write_ppm(b / "q.ppm", 8, 8);
    search();
    EXPECT_EQ(hover("p.ppm"), 0u);
    EXPECT_EQ(decodes(), 2u);
    for (int frame = 0; frame < 20; ++frame) {
        ui.frame(app);
        ASSERT_EQ(first_pixels(), (std::vector<uint32_t>{0xC80000, 0x0000C8}));
        EXPECT_EQ(ui.textures.live(), 0u);
    }
    hover("q.ppm");
    EXPECT_EQ(decodes(), 4u);
    hover("p.ppm");
    EXPECT_EQ(decodes(), 4u);
    EXPECT_EQ(first_pixels(), (std::vector<uint32_t>{0xC80000, 0x0000C8}));
}

// Counts how often the wait pointer was shown, and checks every showing ended.
class CountingBusy : public ui::BusyIndicator {
  public:
    void begin() override { ++shown; }
    void end() override { ++ended; }
    int shown = 0;
    int ended = 0;
};

TEST_F(PreviewCacheTest, TheWaitPointerShowsOnlyWhileAPictureIsDecoded) {
    testing::write_ppm(a / "q.ppm", 8, 8);
    testing::write_ppm(b / "q.ppm", 8, 8);
    search();
    CountingBusy busy;
    ui.busy = &busy;
    hover("p.ppm");
    EXPECT_EQ(busy.shown, 1) << "both sides decode under one wait pointer";
    for (int frame = 0; frame < 5; ++frame) ui.frame(app);
    hover("q.ppm");
    hover("p.ppm");  // kept: shown at once
    EXPECT_EQ(busy.shown, 2);
    EXPECT_EQ(busy.ended, busy.shown);
    ui.busy = nullptr;
}

TEST_F(PreviewCacheTest, AChangedFileShowsItsNewStateInTheNextFrame) {
    search();
    hover("p.ppm");
    ASSERT_EQ(first_pixels(), (std::vector<uint32_t>{0xC80000, 0x0000C8}));

    // Rewritten in place: same size, same inode, the old modification time put back.
    next_clock_tick();
    const struct timespec old_time = modified_time(a / "p.ppm");
    testing::write_ppm(a / "p.ppm", 40, 30, 0, 200, 0);
    const struct timespec times[2] = {old_time, old_time};
    ASSERT_EQ(utimensat(AT_FDCWD, (a / "p.ppm").c_str(), times, 0), 0);
    ui.frame(app);
    EXPECT_EQ(first_pixels(), (std::vector<uint32_t>{0x00C800, 0x0000C8}));

    // Replaced by another file under the same name.
    testing::write_ppm(b / "new.tmp", 40, 30, 10, 20, 30);
    std::filesystem::rename(b / "new.tmp", b / "p.ppm");
    ui.frame(app);
    EXPECT_EQ(first_pixels(), (std::vector<uint32_t>{0x00C800, 0x0A141E}));

    std::filesystem::remove(a / "p.ppm");
    ui.frame(app);
    EXPECT_EQ(ui.tooltip_pictures(), (Texts{"Unknown type", "|", "image"}));
    EXPECT_EQ(decodes(), 4u);
}

TEST_F(PreviewCacheTest, AFileThatFailsIsNotReadAgainUntilItChanges) {
    b.write_text("p.ppm", "P6\n40 30\n255\nshort");
    search();
    hover("p.ppm");
    EXPECT_EQ(ui.tooltip_pictures(), (Texts{"image", "|", "Unknown type"}));
    const uint64_t after_enter = decodes();
    for (int frame = 0; frame < 5; ++frame) ui.frame(app);
    EXPECT_EQ(decodes(), after_enter);
    EXPECT_EQ(ui.tooltip_pictures(), (Texts{"image", "|", "Unknown type"}));

    next_clock_tick();
    testing::write_ppm(b / "p.ppm", 40, 30, 0, 0, 200);
    ui.frame(app);
    EXPECT_EQ(ui.tooltip_pictures(), (Texts{"image", "|", "image"}));
    EXPECT_EQ(decodes(), after_enter + 1);
}

// "m<i>.ppm", appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "m" + string.
std::string numbered_picture(int i) {
    return std::string("m").append(std::to_string(i)).append(".ppm");
}

TEST_F(PreviewCacheTest, ManyPicturesInTurnStayWithinTheBudget) {
    // Each side is 400 x 300 pixels once scaled: 480,000 bytes; two pairs fit.
    constexpr size_t kBudget = 2'000'000;
    app.previews = PreviewCache(kBudget);
    for (int i = 0; i < 6; ++i) {
        testing::write_ppm(a / numbered_picture(i), 800, 600, 50, 50, 50);
        testing::write_ppm(b / numbered_picture(i), 800, 600, 60, 60, 60);
    }
    search();
    for (int i = 0; i < 6; ++i) {
        hover(numbered_picture(i));
        EXPECT_EQ(ui.tooltip_pictures(), (Texts{"image", "|", "image"}));
        EXPECT_LE(app.previews.memory_used(), kBudget);
    }
    EXPECT_EQ(decodes(), 12u);
    hover("m5.ppm");  // still kept
    EXPECT_EQ(decodes(), 12u);
    hover("m0.ppm");  // long since dropped
    EXPECT_EQ(decodes(), 14u);
}

TEST_F(PreviewCacheTest, ADisplayScaleOrTextureLimitChangeDecodesForTheNewSize) {
    testing::write_ppm(a / "big.ppm", 1000, 750);
    testing::write_ppm(b / "big.ppm", 1000, 750);
    search();
    hover("big.ppm");
    EXPECT_EQ(ui.textures.last_frame_images().at(0).width, 400u);
    const uint64_t before = decodes();

    ui.display_scale = 2.0f;
    ui.frame(app);
    EXPECT_EQ(decodes(), before + 2);
    ASSERT_EQ(ui.textures.last_frame_images().size(), 2u);
    EXPECT_EQ(ui.textures.last_frame_images()[0].width, 800u);
    EXPECT_EQ(ui.textures.last_frame_images()[0].height, 600u);
    EXPECT_EQ(image_sizes().at(0).x, 400.0f);  // points do not change

    ui.textures.max_size = 256;
    ui.frame(app);
    EXPECT_EQ(decodes(), before + 4);
    EXPECT_EQ(ui.textures.last_frame_images().at(0).width, 256u);
}

}  // namespace
}  // namespace zintara
