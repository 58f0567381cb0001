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

void feed_at_60_hz(shell::InputFeed& input, ImGuiIO& io) {
    io.DeltaTime = 1.0f / 60.0f;
    input.feed(io);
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
        ui.frame_fed(app, [this](ImGuiIO& io) {
            feed_at_60_hz(input, io);
            ui.press_arrived = input.left_press_arrived();
        });
    }

    // Events that arrived while a frame was blocked, then the frames until all have acted.
    void deliver(const std::vector<SDL_Event>& events) {
        for (const auto& event : events) ASSERT_TRUE(input.push(event));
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

TEST_F(InputFeedTest, ClicksQueuedDuringABlockedFrameStopAtTheFirstRemoval) {
    // Aimed at the layout on screen while the frame was blocked: cherry's A, then apple's B,
    // then banana's A. Each acts at its own position, in order; once cherry's copy is removed,
    // the later presses were made before that removal, at rows that may have moved since, and
    // remove nothing.
    const ImVec2 cherry_a = centre("Remove from A", 2);
    const ImVec2 apple_b = centre("Remove from B", 0);
    const ImVec2 banana_a = centre("Remove from A", 1);
    std::vector<SDL_Event> events;
    for (const auto& [ms, at] : {std::pair{2000u, cherry_a}, {2300u, apple_b}, {2600u, banana_a}}) {
        const auto click = click_at(ms, at);
        events.insert(events.end(), click.begin(), click.end());
    }
    deliver(events);
    EXPECT_EQ(files_left(), (Files{"A:apple.png", "B:apple.png", "A:banana.png", "B:banana.png",
                                   "B:cherry.png"}));
    // A click made after that frame showed the shorter list acts as usual.
    for (int idle = 0; idle < 60; ++idle) feed_frame();
    const auto click = click_at(4000u, centre("Remove from B", 0));
    deliver(click);
    EXPECT_EQ(files_left(), (Files{"A:apple.png", "A:banana.png", "B:banana.png", "B:cherry.png"}));
}

// Needs the rows' rule that the second click of a double-click never removes anything.
TEST_F(InputFeedTest, SecondClickOnTheSameSpotRemovesNothing) {
    // The second click lands on the row that moved up under the pointer: a quick double-click,
    // or a click repeated a second later while the window was frozen and had not yet shown the
    // first one's effect (replayed frames come close together, so it counts as double too).
    for (const Uint32 gap_ms : {80u, 1000u}) {
        SCOPED_TRACE(gap_ms);
        for (int idle = 0; idle < 60; ++idle) feed_frame();  // a new gesture, not a third click
        const ImVec2 first_b = centre("Remove from B", 0);
        const std::string name = app.files.front().name;
        auto events = click_at(2000, first_b);
        events.push_back(button(2040 + gap_ms, first_b, true));
        events.push_back(button(2080 + gap_ms, first_b, false));
        deliver(events);
        EXPECT_FALSE(exists_no_follow(b / name));
        EXPECT_EQ(files_left().size(), gap_ms == 80u ? 5u : 4u) << "one copy per gesture";
    }
}

TEST_F(InputFeedTest, HeldSpaceOnAFocusedButtonRemovesOneCopy) {
    // Keyboard focus on a Remove button without pressing it: Tab goes on from the search button,
    // to apple's name, its "Remove from A", then its "Remove from B".
    deliver({key(2100, SDL_SCANCODE_TAB, true), key(2150, SDL_SCANCODE_TAB, false),
             key(2200, SDL_SCANCODE_TAB, true), key(2250, SDL_SCANCODE_TAB, false),
             key(2300, SDL_SCANCODE_TAB, true), key(2350, SDL_SCANCODE_TAB, false)});
    ASSERT_EQ(files_left().size(), 6u);
    // Space held for a second, a frame at a time: SDL repeats it after half a second.
    for (int frame = 0; frame < 60; ++frame) {
        const auto ms = static_cast<Uint32>(3000 + frame * 16);
        if (frame == 0 || (frame >= 30 && frame % 2 == 0)) {
            ASSERT_TRUE(input.push(key(ms, SDL_SCANCODE_SPACE, true, frame > 0)));
        }
        feed_frame();
        ASSERT_EQ(files_left().size(), 5u) << "the press removes one copy at once";
    }
    deliver({key(4000, SDL_SCANCODE_SPACE, false)});
    // Which button has the focus is the keyboard's business; one press, one copy.
    EXPECT_EQ(files_left().size(), 5u);
    EXPECT_EQ(app.files.size(), 2u);
}

TEST(InputFeedAloneTest, QuickKeyPressIsSeenEvenWhenDownAndUpShareAFrame) {
    ImGuiIO io;
    shell::InputFeed feed;
    ASSERT_TRUE(feed.push(key(100, SDL_SCANCODE_TAB, true)));
    ASSERT_TRUE(feed.push(key(110, SDL_SCANCODE_TAB, false)));
    feed.feed(io);
    EXPECT_TRUE(io.KeysDown[SDL_SCANCODE_TAB]);
    EXPECT_TRUE(feed.pending());
    feed.feed(io);
    EXPECT_FALSE(io.KeysDown[SDL_SCANCODE_TAB]);
    EXPECT_FALSE(feed.pending());
}

SDL_Event wheel(Uint32 ms, ImVec2 at, Sint32 notches) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.timestamp = ms;
    event.wheel.y = notches;
    event.wheel.mouseX = static_cast<Sint32>(at.x);
    event.wheel.mouseY = static_cast<Sint32>(at.y);
    return event;
}

TEST(InputFeedAloneTest, WheelTurnsAndPressesNeverShareAFrame) {
    // Scrolling moves what a press in the same frame would land on, and the other way round.
    ImGuiIO io;
    shell::InputFeed feed;
    for (const auto& event : {wheel(100, {20, 30}, -1), wheel(110, {20, 30}, -1),
                              button(120, {20, 30}, true), wheel(130, {20, 30}, 1)}) {
        ASSERT_TRUE(feed.push(event));
    }
    struct Seen {
        float wheel;
        bool down;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> frames;
    while (feed.pending()) {
        io.MouseWheel = 0.0f;  // the toolkit clears it at the end of each frame
        feed.feed(io);
        frames.push_back({io.MouseWheel, io.MouseDown[0]});
        EXPECT_EQ(io.MousePos.x, 20.0f);
    }
    EXPECT_EQ(frames, (std::vector<Seen>{{-2.0f, false}, {0.0f, true}, {1.0f, true}}));
}

// Records, frame by frame, the pointer and the toolkit's count of quick clicks.
class ClickRecorder : public shell::App {
  public:
    void update(ui::UiContext& /*context*/, shell::Frame& /*frame*/) override {
        const ImGuiIO& io = ImGui::GetIO();
        if (io.MouseClicked[0]) clicks.push_back(io.MouseClickedCount[0]);
        if (io.MouseReleased[0]) releases.push_back(io.MousePos);
    }
    std::vector<int> clicks;
    std::vector<ImVec2> releases;
};

TEST(InputFeedAloneTest, EveryPressGetsItsOwnFrameAtItsOwnPosition) {
    // Three clicks and the wheel, all delivered at once after a frozen frame.
    testing::HeadlessUi ui;
    ClickRecorder recorder;
    shell::InputFeed feed;
    const std::vector<SDL_Event> events{
        button(1000, {10, 10}, true), button(1040, {10, 10}, false),  // first click
        button(2000, {10, 10}, true), button(2040, {10, 10}, false),  // the same spot again
        motion(2500, {200, 50}),      button(2600, {200, 50}, true),
        motion(2610, {300, 80}),      button(2640, {300, 80}, false)};
    for (const auto& event : events) ASSERT_TRUE(feed.push(event));
    int frames = 0;
    for (; feed.pending(); ++frames) {
        ui.frame_fed(recorder, [&feed](ImGuiIO& io) { feed_at_60_hz(feed, io); });
    }
    EXPECT_EQ(frames, 6);  // one per button change
    // Replayed frames follow each other closely: the second press at the same spot counts as
    // a double-click, however long the user waited while the window was frozen.
    EXPECT_EQ(recorder.clicks, (std::vector<int>{1, 2, 1}));
    ASSERT_EQ(recorder.releases.size(), 3u);
    EXPECT_EQ(recorder.releases[2].x, 300.0f);  // where the button came up, not went down
}

}  // namespace
}  // namespace zintara
