// The preview with a background room: the window shows a placeholder at once and the picture
// when its jobs delivered; work no row asks for any more stops; the rows around the one the
// pointer rests on are prepared ahead.

#include "preview/preview_work.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "background/work_room.h"
#include "picture_files.h"
#include "preview/preview_cache.h"
#include "preview_fixture.h"

namespace zintara {
namespace {

using Texts = std::vector<std::string>;
using background::Priority;

// Holds every worker of a room until opened: jobs handed in meanwhile wait in the queue.
class Gate {
  public:
    void hold(background::WorkRoom& room, int workers) {
        for (int i = 0; i < workers; ++i) {
            held_.push_back(room.run<int>(
                Priority::Visible, [this](std::stop_token stop, background::Progress&) {
                    std::unique_lock lock(mutex_);
                    ++running_;
                    opened_cv_.notify_all();
                    opened_cv_.wait(lock, stop, [this] { return opened_; });
                    return 0;
                }));
        }
        // Every worker has taken one.
        std::unique_lock lock(mutex_);
        opened_cv_.wait(lock, [&] { return running_ == workers; });
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            opened_ = true;
        }
        opened_cv_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable_any opened_cv_;
    bool opened_ = false;
    int running_ = 0;
    std::vector<background::Task<int>> held_;
};

class PreviewWorkTest : public testing::PreviewFixture {
  protected:
    static constexpr int kWorkers = 2;

    void SetUp() override { ui.room = &room; }
    void TearDown() override { ui.room = nullptr; }

    // A frame as the window runs it: what finished jobs delivered first.
    void frame() { ui.frame(app); }
    // Frames, each after the room's jobs finished, until a frame started no more work.
    void frames_until_settled() {
        for (int i = 0; i < 50; ++i) {
            wait_idle();
            frame();
            if (!app.previews.work().working()) return;
        }
        ADD_FAILURE() << "the preview kept starting work";
    }
    void wait_idle() { ASSERT_TRUE(room.wait_until_idle(std::chrono::seconds(10))); }
    // Rests on `name` until both files were looked at, then holds every worker in `decodes`
    // and runs the frame that takes the looks: the decodes wait until `decodes` opens.
    void hover_with_decodes_held(const std::string& name, Gate& decodes) {
        Gate looks;
        looks.hold(room, kWorkers);
        hover(name);
        looks.open();
        wait_idle();  // both looks done, no decode started yet
        decodes.hold(room, kWorkers);
        frame();
    }
    // The tooltip's image-like widgets of the last frame: "image" or "placeholder".
    std::vector<ImVec2> placeholder_sizes() const {
        std::vector<ImVec2> sizes;
        for (const auto& widget : ui.last().widgets) {
            if (widget.text == "placeholder") {
                sizes.push_back(ImVec2(widget.max.x - widget.min.x, widget.max.y - widget.min.y));
            }
        }
        return sizes;
    }

    background::WorkRoom room{{}, kWorkers};
};

TEST_F(PreviewWorkTest, APlaceholderOfThePicturesSizeShowsUntilThePictureIsReady) {
    testing::write_ppm(a / "p.ppm", 1000, 333, 200, 0, 0);
    testing::write_ppm(b / "p.ppm", 30, 40, 0, 0, 200);
    search();
    Gate looks;
    looks.hold(room, kWorkers);
    EXPECT_EQ(hover("p.ppm"), 0u);
    // Nothing read yet: a placeholder as large as a common photo, and no picture.
    EXPECT_EQ(ui.tooltip_pictures(), (Texts{"placeholder", "|", "placeholder"}));
    EXPECT_EQ(placeholder_sizes()[0].x, 400.0f);
    EXPECT_EQ(placeholder_sizes()[0].y, 300.0f);

    // The headers read: the placeholders take the pictures' sizes while the decodes wait.
    Gate decodes_held;
    looks.open();
    wait_idle();
    decodes_held.hold(room, kWorkers);
    frame();
    EXPECT_EQ(ui.tooltip_pictures(), (Texts{"placeholder", "|", "placeholder"}));
    ASSERT_EQ(placeholder_sizes().size(), 2u);
    EXPECT_EQ(placeholder_sizes()[0].y, 133.0f);
    EXPECT_EQ(placeholder_sizes()[1].y, 533.0f);
    EXPECT_EQ(decodes(), 0u);

    decodes_held.open();
    wait_idle();
    frame();
    EXPECT_EQ(ui.tooltip_pictures(), (Texts{"image", "|", "image"}));
    EXPECT_EQ(first_pixels(), (std::vector<uint32_t>{0xC80000, 0x0000C8}));
    EXPECT_EQ(image_sizes()[0].y, 133.0f);
    EXPECT_EQ(decodes(), 2u);
}

TEST_F(PreviewWorkTest, ALongDecodeAsksForNoFramesUntilItEnds) {
    testing::write_ppm(a / "p.ppm", 40, 30, 200, 0, 0);
    testing::write_ppm(b / "p.ppm", 40, 30, 0, 0, 200);
    search();
    Gate decodes_held;
    hover_with_decodes_held("p.ppm", decodes_held);
    ASSERT_EQ(ui.tooltip_pictures(), (Texts{"placeholder", "|", "placeholder"}));
    // Past the time for the next look: none can start while the decodes run, and their end
    // wakes the window, so it must not be asked to draw at once, frame after frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    frame();
    EXPECT_FALSE(app.previews.work().next_look_in());

    decodes_held.open();
    frames_until_settled();
    EXPECT_EQ(ui.tooltip_pictures(), (Texts{"image", "|", "image"}));
    const auto next_look = app.previews.work().next_look_in();
    ASSERT_TRUE(next_look) << "shown again, the files are looked at again";
    EXPECT_LE(next_look->count(), 1000);
}

TEST_F(PreviewWorkTest, WhatCannotBeShownSaysUnknownTypeOnceLookedAt) {
    testing::write_ppm(a / "half.ppm", 8, 8);
    b.write_text("half.ppm", "not a picture");
    a.write_text("none.txt", "text");
    b.write_text("none.txt", "text");
    search();
    hover("none.txt");  // no picture format: known without reading
    EXPECT_EQ(ui.tooltip_pictures(), (Texts{"Unknown type", "|", "Unknown type"}));
    hover("half.ppm");
    frames_until_settled();
    EXPECT_EQ(ui.tooltip_pictures(), (Texts{"image", "|", "Unknown type"}));
}

TEST_F(PreviewWorkTest, AResultForARowThatIsGoneIsDropped) {
    testing::write_ppm(a / "p.ppm", 40, 30);
    testing::write_ppm(b / "p.ppm", 40, 30);
    search();
    Gate held;
    held.hold(room, kWorkers);
    hover("p.ppm");
    ui.move_pointer(ImVec2(-1, -1));
    frame();
    EXPECT_EQ(app.previews.work().files_under_way(), 0u);
    held.open();
    frames_until_settled();
    EXPECT_EQ(decodes(), 0u);
    EXPECT_EQ(app.previews.entries(), 0u);
}

TEST_F(PreviewWorkTest, AFileReplacedWhileDecodedShowsItsNewState) {
    testing::write_ppm(a / "p.ppm", 40, 30, 200, 0, 0);
    testing::write_ppm(b / "p.ppm", 40, 30, 0, 0, 200);
    search();
    Gate decodes_held;
    hover_with_decodes_held("p.ppm", decodes_held);
    const std::filesystem::path fresh = a / "fresh.tmp";
    testing::write_ppm(fresh, 40, 30, 0, 200, 0);
    std::filesystem::rename(fresh, a / "p.ppm");
    decodes_held.open();
    frames_until_settled();
    EXPECT_EQ(ui.tooltip_pictures(), (Texts{"image", "|", "image"}));
    EXPECT_EQ(first_pixels(), (std::vector<uint32_t>{0x00C800, 0x0000C8}));
    EXPECT_EQ(decodes(), 2u) << "the decode of the replaced file is not kept";
}

TEST_F(PreviewWorkTest, APictureRewrittenInPlaceWhileShownIsShownAnewWithoutAnyInput) {
    testing::write_ppm(a / "p.ppm", 40, 30, 200, 0, 0);
    testing::write_ppm(b / "p.ppm", 40, 30, 0, 0, 200);
    search();
    hover("p.ppm");
    frames_until_settled();
    ASSERT_EQ(first_pixels(), (std::vector<uint32_t>{0xC80000, 0x0000C8}));
    // The window is told when to look again: within the second.
    const auto next_look = app.previews.work().next_look_in();
    ASSERT_TRUE(next_look);
    EXPECT_LE(next_look->count(), 1000);

    testing::write_ppm(a / "p.ppm", 40, 30, 0, 200, 0);  // the same file, new pixels
    std::this_thread::sleep_for(*next_look + std::chrono::milliseconds(20));
    frames_until_settled();
    EXPECT_EQ(first_pixels(), (std::vector<uint32_t>{0x00C800, 0x0000C8}));
    EXPECT_EQ(decodes(), 3u) << "only the rewritten side is decoded again";

    // No tooltip, nothing to look at.
    ui.move_pointer(ImVec2(-1, -1));
    frame();
    EXPECT_FALSE(app.previews.work().next_look_in());
}

TEST_F(PreviewWorkTest, MovingThePointerWithinTheNameLooksAtBothFilesAgainAtOnce) {
    testing::write_ppm(a / "p.ppm", 40, 30, 200, 0, 0);
    b.write_text("p.ppm", "not a picture yet");
    search();
    hover("p.ppm");
    frames_until_settled();
    ASSERT_EQ(ui.tooltip_pictures(), (Texts{"image", "|", "Unknown type"}));

    testing::write_ppm(b / "p.ppm", 40, 30, 0, 0, 200);
    const auto label = ui.find("p.ppm");
    ASSERT_TRUE(label);
    ui.move_pointer(ImVec2(label->min.x + 3, label->min.y + 2));
    frames_until_settled();
    EXPECT_EQ(ui.tooltip_pictures(), (Texts{"image", "|", "image"}));
    EXPECT_EQ(first_pixels(), (std::vector<uint32_t>{0xC80000, 0x0000C8}));

    // A file gone while shown says so.
    std::filesystem::remove(a / "p.ppm");
    ui.move_pointer(ImVec2(label->min.x + 4, label->min.y + 2));
    frames_until_settled();
    EXPECT_EQ(ui.tooltip_pictures(), (Texts{"Unknown type", "|", "image"}));
}

TEST_F(PreviewWorkTest, AnAbandonedDecodeStopsUnlessNearlyDone) {
    testing::write_ppm(a / "p.ppm", 40, 30);
    testing::write_ppm(b / "p.ppm", 40, 30);
    search();
    PreviewCache& cache = app.previews;
    PreviewWork& work = cache.work();
    const std::string path = (a / "p.ppm").string();

    // Its decode queued behind jobs that block: abandoned, it never runs.
    Gate held;
    work.want(room, cache, path, Priority::Visible);
    wait_idle();
    held.hold(room, kWorkers);
    room.collect();
    EXPECT_EQ(work.want(room, cache, path, Priority::Visible).size.width, 40u);
    work.settle(cache);
    work.settle(cache);  // a frame that did not want it
    EXPECT_EQ(work.files_under_way(), 0u);
    held.open();
    wait_idle();
    room.collect();
    work.settle(cache);
    EXPECT_EQ(cache.decodes(), 0u);
    EXPECT_EQ(cache.entries(), 0u);

    // Done but not yet collected when abandoned: finished and kept.
    work.want(room, cache, path, Priority::Visible);
    wait_idle();
    room.collect();
    work.want(room, cache, path, Priority::Visible);  // the look taken: the decode starts
    work.settle(cache);
    wait_idle();
    work.settle(cache);  // not wanted in this frame, its progress full
    EXPECT_EQ(work.files_under_way(), 1u);
    room.collect();
    work.settle(cache);
    EXPECT_EQ(work.files_under_way(), 0u);
    EXPECT_EQ(cache.decodes(), 1u);
    EXPECT_EQ(cache.entries(), 1u);
}

TEST_F(PreviewWorkTest, TheRowsAroundARestingPointerArePreparedAndThenShownWithoutADecode) {
    for (const char* name : {"1.ppm", "2.ppm", "3.ppm", "4.ppm"}) {
        testing::write_ppm(a / name, 40, 30, 200, 0, 0);
        testing::write_ppm(b / name, 40, 30, 0, 0, 200);
    }
    search();
    hover("2.ppm");
    frames_until_settled();
    // 2.ppm, and the rows above and below it.
    EXPECT_EQ(decodes(), 6u);

    for (const char* next : {"3.ppm", "1.ppm"}) {
        hover(next);
        EXPECT_EQ(ui.tooltip_pictures(), (Texts{"image", "|", "image"})) << next;
        EXPECT_EQ(decodes(), 6u) << next;
    }
    // 4.ppm is next to 3.ppm, but the pointer never rested there.
    hover("4.ppm");
    EXPECT_EQ(ui.tooltip_pictures(), (Texts{"placeholder", "|", "placeholder"}));
}

TEST_F(PreviewWorkTest, PicturesPreparedAheadBecomeTexturesOnlyWhenShown) {
    testing::write_ppm(a / "2.ppm", 40, 30, 200, 0, 0);
    testing::write_ppm(b / "2.ppm", 40, 30, 0, 0, 200);
    for (const char* name : {"1.ppm", "3.ppm"}) {
        testing::write_ppm(a / name, 40, 30, 0, 200, 0);
        testing::write_ppm(b / name, 40, 30, 0, 200, 0);
    }
    search();
    hover("2.ppm");
    // Every frame until the neighbours are decoded makes textures of the shown pair alone.
    for (int i = 0; i < 50; ++i) {
        wait_idle();
        const size_t before = ui.textures.registered_total();
        frame();
        EXPECT_LE(ui.textures.registered_total() - before, 2u) << "frame " << i;
        for (uint32_t colour : first_pixels()) {
            EXPECT_TRUE(colour == 0xC80000u || colour == 0x0000C8u)
                << "frame " << i << " made a texture of 0x" << std::hex << colour;
        }
        if (!app.previews.work().working()) break;
    }
    ASSERT_EQ(decodes(), 6u) << "the neighbours were not prepared";
    EXPECT_EQ(first_pixels(), (std::vector<uint32_t>{0xC80000u, 0x0000C8u}));

    // Shown at last, a neighbour's pictures become its textures, from what was kept.
    hover("3.ppm");
    EXPECT_EQ(first_pixels(), (std::vector<uint32_t>{0x00C800u, 0x00C800u}));
    EXPECT_EQ(decodes(), 6u);
}

TEST_F(PreviewWorkTest, MovingOnBeforeTheRestEndsPreparesNothingAhead) {
    for (const char* name : {"1.ppm", "2.ppm", "3.ppm"}) {
        testing::write_ppm(a / name, 40, 30);
        testing::write_ppm(b / name, 40, 30);
    }
    search();
    hover("2.ppm");
    for (int i = 0; i < 50 && ui.tooltip_pictures() != Texts{"image", "|", "image"}; ++i) {
        wait_idle();
        frame();
    }
    ASSERT_EQ(ui.tooltip_pictures(), (Texts{"image", "|", "image"}));
    ui.move_pointer(ImVec2(-1, -1));
    frame();  // within the rest
    frames_until_settled();
    EXPECT_EQ(app.previews.work().files_under_way(), 0u);
    EXPECT_EQ(decodes(), 2u);
}

}  // namespace
}  // namespace zintara
