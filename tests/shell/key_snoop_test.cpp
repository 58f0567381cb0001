// Keys reach the assistive programs' key listeners before the window: a key one of them
// consumes does nothing in the window, any other acts as it always did. Driven with recorded
// SDL events through the real input path and panel, the listener added through ATK itself.

#include "shell/key_snoop.h"

#include <atk/atk.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "accessibility/atk_hooks.h"
#include "app/my_app.h"
#include "shell/input_feed.h"
#include "support/headless_ui.h"
#include "support/scripted_chooser.h"
#include "support/temp_folder.h"

namespace zintara {
namespace {

using accessibility::KeyEvent;
using testing::exists_no_follow;

constexpr uint32_t kReturn = 0xff0d;   // X's keysym for Return
constexpr uint32_t kKpEnter = 0xff8d;  // and for the keypad's Enter

// What the listener saw, and which keysym it takes as its own.
struct Listener {
    uint32_t takes = 0;
    std::vector<std::string> seen;
};

gint listen(AtkKeyEventStruct* event, gpointer data) {
    auto& listener = *static_cast<Listener*>(data);
    listener.seen.push_back(
        std::string(event->type == ATK_KEY_EVENT_PRESS ? "press " : "release ") + event->string);
    return event->keyval == listener.takes ? TRUE : FALSE;
}

class KeySnoopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"apple.png", "banana.png"}) {
            a.write(name, 2048);
            b.write(name, 1024);
        }
        script->answers = {a.str(), b.str()};
        ui.frame(app);
        ASSERT_TRUE(ui.click(app, "Open folder A"));
        ASSERT_TRUE(ui.click(app, "Open folder B"));
        ASSERT_TRUE(ui.click(app, "Find matching files"));
        ui.frame(app);
        ASSERT_EQ(app.files.size(), 2u);
        shell::InputFeed::map_keys(ImGui::GetIO());
        accessibility::install_atk_hooks(nullptr);
        listener_id = atk_add_key_event_listener(listen, &listener);
        ASSERT_NE(listener_id, 0u);
        // Tab from the search button, past the verdicts' check box and the first row's name, to
        // that row's "Remove from A".
        for (int tabs = 0; tabs < 5 && !(ui.focused() && ui.focused()->row == 0 &&
                                         ui.focused()->text == "Remove from A");
             ++tabs) {
            key(SDL_SCANCODE_TAB, 0xff09, "Tab");
        }
        ASSERT_TRUE(ui.focused());
        ASSERT_EQ(ui.focused()->text, "Remove from A");
        listener.seen.clear();
    }
    void TearDown() override { atk_remove_key_event_listener(listener_id); }

    // A key pressed and released as X11 and SDL report it: each raw key event, then the SDL
    // event made from it; every event through the snoop, the ones it lets by into the feed.
    void key(SDL_Scancode code, uint32_t keysym, const char* name) {
        for (const bool down : {true, false}) {
            SDL_Event raw{};
            raw.type = SDL_SYSWMEVENT;
            raw.syswm.timestamp = ++clock;
            raw_keys[clock] = KeyEvent{down, 0, keysym, 36, name, clock};
            SDL_Event sdl{};
            sdl.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            sdl.key.timestamp = ++clock;
            sdl.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            sdl.key.keysym.scancode = code;
            for (const SDL_Event& event : {raw, sdl}) {
                if (snoop.passes(event)) {
                    ASSERT_TRUE(input.push(event));
                }
            }
            while (input.pending()) feed_frame();
            feed_frame();
        }
    }
    void feed_frame() {
        ui.frame_fed(app, [this](ImGuiIO& io) {
            io.DeltaTime = 1.0f / 60.0f;
            input.feed(io);
        });
    }
    size_t files_on_disk() const {
        size_t count = 0;
        for (const char* name : {"apple.png", "banana.png"}) {
            count += exists_no_follow(a / name) ? 1 : 0;
            count += exists_no_follow(b / name) ? 1 : 0;
        }
        return count;
    }

    std::shared_ptr<testing::ChooserScript> script = std::make_shared<testing::ChooserScript>();
    MyApp app{testing::scripted_chooser(script)};
    testing::HeadlessUi ui;
    testing::TempFolder a;
    testing::TempFolder b;
    shell::InputFeed input;
    Listener listener;
    guint listener_id = 0;
    uint32_t clock = 1000;
    std::map<uint32_t, KeyEvent> raw_keys;
    shell::KeySnoop snoop{
        [this](const SDL_Event& event) -> std::optional<KeyEvent> {
            const auto it = raw_keys.find(event.syswm.timestamp);
            if (it == raw_keys.end()) return std::nullopt;
            return it->second;
        },
        [](const KeyEvent& key) { return accessibility::key_consumed_by_listeners(key); }};
};

TEST_F(KeySnoopTest, AConsumedKeyDoesNothingAnyOtherActs) {
    struct Case {
        uint32_t listener_takes;
        size_t files_left;  // of four
    };
    // Return on the focused "Remove from A": the screen reader takes it, or leaves it to us.
    for (const Case& c : {Case{kReturn, 4}, Case{kKpEnter, 3}, Case{0, 2}}) {
        SCOPED_TRACE(c.listener_takes);
        listener.takes = c.listener_takes;
        listener.seen.clear();
        key(SDL_SCANCODE_RETURN, kReturn, "Return");
        EXPECT_EQ(files_on_disk(), c.files_left);
        EXPECT_EQ(listener.seen, (std::vector<std::string>{"press Return", "release Return"}));
    }
}

TEST(KeySnoopAloneTest, OnlyTheConsumedKeysEventsAreDropped) {
    bool consume = false;
    shell::KeySnoop snoop{[](const SDL_Event&) { return KeyEvent{}; },
                          [&consume](const KeyEvent&) { return consume; }};
    const auto event = [](Uint32 type) {
        SDL_Event made{};
        made.type = type;
        return made;
    };
    consume = true;
    EXPECT_FALSE(snoop.passes(event(SDL_SYSWMEVENT)));  // raw events are never the window's
    EXPECT_FALSE(snoop.passes(event(SDL_KEYDOWN)));
    EXPECT_FALSE(snoop.passes(event(SDL_TEXTINPUT)));
    EXPECT_TRUE(snoop.passes(event(SDL_MOUSEMOTION)));  // the pointer is never held back
    consume = false;
    EXPECT_FALSE(snoop.passes(event(SDL_SYSWMEVENT)));
    EXPECT_TRUE(snoop.passes(event(SDL_KEYUP)));
    EXPECT_TRUE(snoop.passes(event(SDL_TEXTINPUT)));
}

TEST(KeySnoopAloneTest, RawEventsThatAreNoKeysGoOnToTheWindow) {
    // The window's own raw handling (its X window destroyed under it) must still see them.
    bool asked = false;
    shell::KeySnoop snoop{[](const SDL_Event&) { return std::optional<KeyEvent>{}; },
                          [&asked](const KeyEvent&) {
                              asked = true;
                              return true;
                          }};
    SDL_Event raw{};
    raw.type = SDL_SYSWMEVENT;
    EXPECT_TRUE(snoop.passes(raw));
    EXPECT_FALSE(asked);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    EXPECT_TRUE(snoop.passes(key));
}

}  // namespace
}  // namespace zintara
