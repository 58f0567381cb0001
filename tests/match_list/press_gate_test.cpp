#include "match_list/press_gate.h"

#include <gtest/gtest.h>

namespace zintara {
namespace {

TEST(PressGateTest, OnlySingleClicksAfterTheLastRemovalAndKeyboardPressesAct) {
    const double removal = 10.0;
    const struct {
        PressFacts press;
        bool acts;
    } cases[] = {
        {{false, 1, 10.5}, true},   // a click that began after the removal
        {{false, 2, 10.5}, false},  // the second click of a double-click
        {{false, 3, 10.5}, false},  // a triple-click
        {{false, 1, 9.9}, false},   // went down before the removal, released after it
        {{false, 1, 10.0}, false},  // went down in the frame of the removal
        {{false, 0, 10.5}, false},  // no pointer press known at all
        {{true, 0, 0.0}, true},     // keyboard
        {{true, 2, 9.0}, true},     // keyboard, whatever the pointer did earlier
    };
    for (const auto& c : cases) {
        EXPECT_EQ(press_was_aimed(c.press, removal), c.acts)
            << c.press.from_keyboard << " " << c.press.click_count << " " << c.press.down_time;
    }
}

}  // namespace
}  // namespace zintara
