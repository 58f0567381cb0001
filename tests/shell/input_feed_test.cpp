// The shell's input path with recorded SDL events, driving the real panel over real folders:
// presses act where and in the order they happened, however late their frames run.

#include "shell/input_feed.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/my_app.h"
#include "support/headless_ui.h"
#include "support/scripted_chooser.h"
#include "support/temp_folder.h"

namespace zintara {
namespace {

using testing::exists_no_follow;
using testing::TempFolder;

SDL_Event motion(Uint32 ms, ImVec2 at) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.timestamp = ms;
    event.motion.x = static_cast<Sint32>(at.x);
    event.motion.y = static_cast<Sint32>(at.y);
    return event;
}

SDL_Event button(Uint32 ms, ImVec2 at, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.timestamp = ms;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = static_cast<Sint32>(at.x);
    event.button.y = static_cast<Sint32>(at.y);
    return event;
}

SDL_Event key(Uint32 ms, SDL_Scancode code, bool down, bool repeat = false) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.timestamp = ms;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = code;
    return event;
}

// A click as SDL reports one: the pointer arrives, the button goes down and comes up.
std::vector<SDL_Event> click_at(Uint32 ms, ImVec2 at) {
    return {motion(ms, at), button(ms + 5, at, true), button(ms + 40, at, false)};
}

class InputFeedTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"apple.png", "banana.png", "cherry.png"}) {
            a.write(name, 2048);
            b.write(name, 1024);
        }
        script->answers = {a.str(), b.str()};
        ui.frame(app);
        ASSERT_TRUE(ui.click(app, "Open folder A"));
        ASSERT_TRUE(ui.click(app, "Open folder B"));
        ASSERT_TRUE(ui.click(app, "Find matching files"));
        ui.frame(app);
        ASSERT_EQ(app.files.size(), 3u);
        // From here on only the recorded events drive the frames.
        shell::InputFeed::map_keys(ImGui::GetIO());
        feed_frame();
    }

    // The centre of the n-th widget with this text in the last frame.
    ImVec2 centre(const char* text, size_t occurrence) const {
        const auto widget = ui.find(text, occurrence);
        EXPECT_TRUE(widget) << text << " #" << occurrence;
        if (!widget) return ImVec2(-1.0f, -1.0f);
        return ImVec2((widget->min.x + widget->max.x) * 0.5f,
                      (widget->min.y + widget->max.y) * 0.5f);
    }

    void feed_frame() {
        ui.frame_fed(app, [this](ImGuiIO& io) { input.feed(io, now_ms); });
        now_ms += 16;
    }

    // Events that arrived while a frame was blocked, then the frames until all have acted.
    void deliver(const std::vector<SDL_Event>& events) {
        for (const auto& event : events) {
            ASSERT_TRUE(input.push(event));
            now_ms = std::max(now_ms, event.common.timestamp + 1);
        }
        for (int frames = 0; input.pending(); ++frames) {
            ASSERT_LT(frames, 100) << "the queue never empties";
            feed_frame();
        }
        for (int settle = 0; settle < 3; ++settle) feed_frame();
    }

    // Which of the six files are still on disk, as "A:apple.png" and so on.
    std::vector<std::string> files_left() const {
        std::vector<std::string> left;
        for (const char* name : {"apple.png", "banana.png", "cherry.png"}) {
            if (exists_no_follow(a / name)) left.push_back(std::string("A:") + name);
            if (exists_no_follow(b / name)) left.push_back(std::string("B:") + name);
        }
        return left;
    }

    std::shared_ptr<testing::ChooserScript> script = std::make_shared<testing::ChooserScript>();
    MyApp app{testing::scripted_chooser(script)};
    testing::HeadlessUi ui;
    TempFolder a;
    TempFolder b;
    shell::InputFeed input;
    Uint32 now_ms = 1000;
};

using Files = std::vector<std::string>;

TEST_F(InputFeedTest, ClickActsOnTheRowUnderItNotWhereThePointerWentLater) {
    const ImVec2 row1 = centre("Remove from A", 0);
    const ImVec2 row2 = centre("Remove from A", 1);
    auto events = click_at(2000, row1);
    events.push_back(motion(2100, row2));  // moved on before the frame ran
    deliver(events);
    EXPECT_EQ(files_left(), (Files{"B:apple.png", "A:banana.png", "B:banana.png", "A:cherry.png",
                                   "B:cherry.png"}));
}

TEST_F(InputFeedTest, PressAndReleaseOnDifferentRowsRemoveNothing) {
    const ImVec2 row1 = centre("Remove from A", 0);
    const ImVec2 row2 = centre("Remove from A", 1);
    deliver({motion(2000, row1), button(2005, row1, true), motion(2030, row2),
             button(2040, row2, false)});
    EXPECT_EQ(files_left().size(), 6u);
    EXPECT_EQ(app.files.size(), 3u);
}

TEST_F(InputFeedTest, ButtonEventsCarryTheirOwnPosition) {
    // The last motion before the press was elsewhere: the press itself says where it was.
    const ImVec2 row3_b = centre("Remove from B", 2);
    deliver({motion(2000, ImVec2(5.0f, 5.0f)), button(2005, row3_b, true),
             button(2040, row3_b, false), motion(2050, ImVec2(5.0f, 5.0f))});
    EXPECT_EQ(files_left(), (Files{"A:apple.png", "B:apple.png", "A:banana.png", "B:banana.png",
                                   "A:cherry.png"}));
}

TEST_F(InputFeedTest, ClicksQueuedDuringABlockedFrameActInOrderAtTheirPositions) {
    // Aimed at the layout on screen while the frame was blocked: cherry's A, then apple's B,
    // then banana's A. Once apple's row is gone banana has moved up, so the third click lands
    // where no button is any more.
    const ImVec2 cherry_a = centre("Remove from A", 2);
    const ImVec2 apple_b = centre("Remove from B", 0);
    const ImVec2 banana_a = centre("Remove from A", 1);
    std::vector<SDL_Event> events;
    for (const auto& [ms, at] : {std::pair{2000u, cherry_a}, {2300u, apple_b}, {2600u, banana_a}}) {
        const auto click = click_at(ms, at);
        events.insert(events.end(), click.begin(), click.end());
    }
    deliver(events);
    EXPECT_EQ(files_left(), (Files{"A:apple.png", "A:banana.png", "B:banana.png", "B:cherry.png"}));
    ASSERT_EQ(app.files.size(), 1u);
    EXPECT_EQ(app.files[0].name, "banana.png");
}

// Needs the rows' rule that the second click of a double-click never removes anything.
TEST_F(InputFeedTest, DISABLED_DoubleClickOnRemoveRemovesOneCopy) {
    // The second click lands on the row that moved up under the pointer.
    const ImVec2 apple_b = centre("Remove from B", 0);
    auto events = click_at(2000, apple_b);
    events.push_back(button(2120, apple_b, true));
    events.push_back(button(2160, apple_b, false));
    deliver(events);
    EXPECT_EQ(files_left(), (Files{"A:apple.png", "A:banana.png", "B:banana.png", "A:cherry.png",
                                   "B:cherry.png"}));
}

TEST_F(InputFeedTest, HeldSpaceOnAFocusedButtonRemovesOneCopy) {
    // Keyboard focus on a Remove button without pressing it: the pointer goes down on apple's
    // "Remove from B" and comes up away from it, then an arrow key moves the focus.
    const ImVec2 apple_b = centre("Remove from B", 0);
    std::vector<SDL_Event> events{motion(2000, apple_b),
                                  button(2005, apple_b, true),
                                  motion(2020, ImVec2(5, 5)),
                                  button(2030, ImVec2(5, 5), false),
                                  key(2100, SDL_SCANCODE_UP, true),
                                  key(2150, SDL_SCANCODE_UP, false),
                                  key(3000, SDL_SCANCODE_SPACE, true)};
    // Space held for a second: SDL repeats it every 30 ms after the first half second.
    for (Uint32 ms = 3500; ms < 4000; ms += 30) {
        events.push_back(key(ms, SDL_SCANCODE_SPACE, true, true));
    }
    events.push_back(key(4000, SDL_SCANCODE_SPACE, false));
    for (const auto& event : events) {
        ASSERT_TRUE(input.push(event));
        now_ms = event.common.timestamp;
        feed_frame();  // a frame after each event, as when the window keeps up
        if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_SPACE) {
            ASSERT_EQ(files_left().size(), 5u) << "the first press removes one copy, at once";
        }
    }
    for (int settle = 0; settle < 3; ++settle) feed_frame();
    // Which button has the focus is the keyboard's business; one press, one copy.
    EXPECT_EQ(files_left().size(), 5u);
    EXPECT_EQ(app.files.size(), 2u);
}

TEST_F(InputFeedTest, QuickKeyPressIsSeenEvenWhenDownAndUpShareAFrame) {
    shell::InputFeed feed;
    ImGuiIO& io = ImGui::GetIO();
    ASSERT_TRUE(feed.push(key(100, SDL_SCANCODE_TAB, true)));
    ASSERT_TRUE(feed.push(key(110, SDL_SCANCODE_TAB, false)));
    feed.feed(io, 120);
    EXPECT_TRUE(io.KeysDown[SDL_SCANCODE_TAB]);
    EXPECT_TRUE(feed.pending());
    feed.feed(io, 130);
    EXPECT_FALSE(io.KeysDown[SDL_SCANCODE_TAB]);
    EXPECT_FALSE(feed.pending());
}

TEST_F(InputFeedTest, ReplayedFramesKeepTheEventsClock) {
    // Two clicks 500 ms apart, both delivered late: the toolkit's clock between their frames
    // follows the events (so they never count as a double-click), and the last frame, which
    // empties the queue, catches up with now.
    shell::InputFeed feed;
    ImGuiIO& io = ImGui::GetIO();
    feed.feed(io, 1000);
    for (const auto& event : {button(1100, {10, 10}, true), button(1140, {10, 10}, false),
                              button(1600, {10, 10}, true), button(1640, {10, 10}, false)}) {
        ASSERT_TRUE(feed.push(event));
    }
    std::vector<float> steps;
    while (feed.pending()) {
        feed.feed(io, 5000);
        steps.push_back(io.DeltaTime);
    }
    EXPECT_EQ(steps, (std::vector<float>{0.1f, 0.04f, 0.46f, 3.4f}));
}

}  // namespace
}  // namespace zintara
