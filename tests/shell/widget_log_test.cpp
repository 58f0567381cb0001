// The widget log end-to-end tests read the real window's texts from.

#include "shell/widget_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/temp_folder.h"

namespace zintara::shell {
namespace {

// Pins the line format: kind, left, top, right, bottom, a 0 or 1 for the flag, then the text, all
// separated by tabs.
TEST(WidgetLogTest, EachWidgetIsOneLineInWindowPixels) {
    using ui::RecordedWidget;
    using ui::WidgetKind;
    struct Case {
        RecordedWidget widget;
        float scale;
        const char* line;
    };
    RecordedWidget check_box{
        WidgetKind::Button, "Identical 3", {4.0f, 5.0f}, {84.0f, 25.0f}, false};
    // The kind stays Button; this flag alone turns the first word of the line into checkbox.
    check_box.checkable = true;
    // Corners are multiplied by the scale and rounded to whole pixels: 92.5 at scale 1 gives 93,
    // and 110 at scale 2 gives 220.
    const Case cases[] = {
        {check_box, 1.0f, "checkbox\t4\t5\t84\t25\t0\tIdentical 3"},
        {{WidgetKind::Label, "identical", {30.0f, 137.0f}, {92.5f, 152.0f}, false},
         1.0f,
         "label\t30\t137\t93\t152\t0\tidentical"},
        {{WidgetKind::Button, "Remove from B", {10.0f, 20.0f}, {110.0f, 40.0f}, false},
         2.0f,
         "button\t20\t40\t220\t80\t0\tRemove from B"},
        // A name's tab, newline and backslash cannot break the line or its fields.
        {{WidgetKind::Label, "a\tb\nc\\d", {0.0f, 0.0f}, {1.0f, 1.0f}, true},
         1.0f,
         "label\t0\t0\t1\t1\t1\ta\\tb\\nc\\\\d"},
        {{WidgetKind::Image, "image", {1.0f, 2.0f}, {401.0f, 302.0f}, true},
         1.0f,
         "image\t1\t2\t401\t302\t1\timage"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WidgetLog::line(c.widget, c.scale), c.line);
    }
}

// Reads the bytes untranslated; a file that cannot be opened gives an empty string.
std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(WidgetLogTest, EachPaintedFrameReplacesTheFileWhole) {
    testing::TempFolder folder;
    const auto path = folder / "widgets.log";
    WidgetLog log(path.string());
    log.start_frame()->widgets.push_back({ui::WidgetKind::Label, "first", {}, {}, false});
    // Starting another frame before painting drops the widgets gathered so far, so "first" does
    // not reach the file.
    log.start_frame()->widgets.push_back({ui::WidgetKind::Label, "second", {}, {}, false});
    log.painted(1.0f);
    EXPECT_EQ(contents(path), "label\t0\t0\t0\t0\t0\tsecond\n");  // only what was laid out last
    // A painted frame with no widgets still rewrites the file, so the earlier line is gone.
    log.start_frame();
    log.painted(1.0f);
    EXPECT_EQ(contents(path), "");
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));
}

}  // namespace
}  // namespace zintara::shell
