// CPU time of one frame of the panel with short and long match lists, at the top of the list
// and scrolled to its middle. The list must cost the same whatever its length.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/my_app.h"
#include "bench_util.h"
#include "quiet_app.h"
#include "support/headless_ui.h"

namespace {

using zintara::MyApp;
using zintara::testing::HeadlessUi;

constexpr int kWarmFrames = 20;
constexpr int kTimedFrames = 200;
const ImVec2 kDisplay(1024.0f, 768.0f);
// Inside the list, right of the buttons and left of the scroll bar: over no name.
const ImVec2 kOverList(kDisplay.x - 40.0f, kDisplay.y * 0.6f);

std::string row_name(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "row_%06d.jpg", i);
    return name;
}

void fill(MyApp& app, int count) {
    app.path_a = app.list_path_a = "/bench/folder-a";
    app.path_b = app.list_path_b = "/bench/folder-b";
    app.searched = true;
    for (int i = 0; i < count; ++i) {
        app.files.push_back(zintara::File{row_name(i), static_cast<uint64_t>(i % 5000),
                                          "12:34:56 05/06/2023", static_cast<uint64_t>(i % 7000),
                                          "07:08:09 10/11/2022"});
    }
}

struct RowRange {
    int first = -1;
    int last = -1;
};

// The rows whose names the last frame drew.
RowRange drawn_rows(const HeadlessUi& ui) {
    RowRange range;
    for (const auto& widget : ui.last().widgets) {
        int row = 0;
        if (widget.in_tooltip || std::sscanf(widget.text.c_str(), "row_%d.jpg", &row) != 1)
            continue;
        if (range.first < 0 || row < range.first) range.first = row;
        if (row > range.last) range.last = row;
    }
    return range;
}

// Turns the wheel over the list until its middle row is the first one drawn.
RowRange scroll_to_middle(HeadlessUi& ui, MyApp& app, int count) {
    const int target = count / 2;
    ui.move_pointer(kOverList);
    RowRange range = drawn_rows(ui);
    for (int step = 0; step < 1000 && range.first < target; ++step) {
        // One wheel line moves a little more than a row: go half the remaining way.
        ui.scroll(-static_cast<float>(std::max(1, (target - range.first) / 2)));
        ui.frame(app);
        range = drawn_rows(ui);
    }
    ui.move_pointer(ImVec2(-1.0f, -1.0f));
    ui.frame(app);
    return drawn_rows(ui);
}

// Median CPU microseconds of a frame, without the widget log. `remeasure`: every frame is one
// after a search or removal, which measures the whole list's column widths again.
double frame_micros(HeadlessUi& ui, MyApp& app, bool remeasure = false) {
    zintara::bench::QuietApp quiet(app);
    for (int i = 0; i < kWarmFrames; ++i) ui.frame(quiet);
    std::vector<double> samples;
    for (int i = 0; i < kTimedFrames; ++i) {
        if (remeasure) app.list_columns.forget();
        const double start = zintara::bench::cpu_seconds();
        ui.frame(quiet);
        samples.push_back((zintara::bench::cpu_seconds() - start) * 1e6);
    }
    return zintara::bench::median(std::move(samples));
}

struct Figures {
    double top = 0;
    double middle = 0;
    double remeasured = 0;
};

Figures bench_count(int count) {
    MyApp app;
    fill(app, count);
    HeadlessUi ui(kDisplay);
    ui.frame(app);
    ui.frame(app);
    const RowRange top = drawn_rows(ui);
    Figures figures;
    figures.top = frame_micros(ui, app);
    figures.remeasured = frame_micros(ui, app, true);
    const RowRange middle = scroll_to_middle(ui, app, count);
    if (top.first != 0 || middle.first < count / 2 || middle.first > count / 2 + 2) {
        std::fprintf(stderr, "%d rows: drew %d-%d at the top and %d-%d in the middle\n", count,
                     top.first, top.last, middle.first, middle.last);
        std::exit(1);
    }
    figures.middle = frame_micros(ui, app);
    std::printf("%8d  %9.1f  %12.1f  %15.1f  rows %d-%d, then %d-%d\n", count, figures.top,
                figures.middle, figures.remeasured, top.first, top.last, middle.first, middle.last);
    std::fflush(stdout);
    return figures;
}

}  // namespace

int main() {
    std::printf("CPU time of one panel frame, %.0f x %.0f points (median of %d frames)\n",
                kDisplay.x, kDisplay.y, kTimedFrames);
    zintara::bench::print_load();
    std::printf("%8s  %9s  %12s  %15s  %s\n", "matches", "top µs", "middle µs", "remeasured µs",
                "rows drawn");
    const Figures small = bench_count(100);
    bench_count(10'000);
    const Figures large = bench_count(100'000);
    std::printf("100,000 / 100: top %.2f, middle %.2f\n", large.top / small.top,
                large.middle / small.middle);
    return 0;
}
