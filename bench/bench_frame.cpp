// CPU time of one frame of the panel with short and long match lists, at the top of the list
// and scrolled to its middle. The list must cost the same whatever its length. Then the worst
// frame of those that follow a change of the whole list: a search's new list, the widest name
// removed, the end of a removal of identical copies from every other pair.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/my_app.h"
#include "background/work_room.h"
#include "bench_dates.h"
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

// One name longer than the rest, a third of the way down: the name column's width.
int widest_row(int count) { return count / 3; }
std::string widest_name(int i) { return row_name(i) + "_the_widest_name.jpg"; }

void fill(MyApp& app, int count) {
    app.path_a = app.list_path_a = "/bench/folder-a";
    app.path_b = app.list_path_b = "/bench/folder-b";
    app.searched = true;
    for (int i = 0; i < count; ++i) {
        const std::string name = i == widest_row(count) ? widest_name(i) : row_name(i);
        app.files.push_back(zintara::File{name,
                                          zintara::bench::sized(zintara::bench::kDateA, i % 5000),
                                          zintara::bench::sized(zintara::bench::kDateB, i % 7000)});
    }
    zintara::number_pairs(app.files);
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
    ui.frame(app);
    RowRange range = drawn_rows(ui);
    for (int step = 0; step < 1000 && (range.first < target || range.first > target + 2); ++step) {
        // One wheel line moves a row or more: go half the remaining way, up or down.
        const int rows = target - range.first;
        ui.scroll(-static_cast<float>(rows > 0 ? std::max(1, rows / 2) : std::min(-1, rows / 2)));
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

// Whether the list still measures its columns over the next frames. A template, so that the
// same benchmark builds against a program that measures the whole list in one frame.
template <typename App>
bool still_measuring(const App& app) {
    if constexpr (requires { app.list_columns.measuring(); }) {
        return app.list_columns.measuring();
    } else {
        return false;  // a build that measures the whole list in one frame
    }
}

struct Worst {
    double micros = 0;
    int frames = 0;
};

// The worst CPU time of the frames after a change, up to the frame after which the columns are
// measured and the list stands still again.
Worst worst_frames(HeadlessUi& ui, MyApp& app) {
    zintara::bench::QuietApp quiet(app);
    Worst worst;
    do {
        const double start = zintara::bench::cpu_seconds();
        ui.frame(quiet);
        worst.micros = std::max(worst.micros, (zintara::bench::cpu_seconds() - start) * 1e6);
        ++worst.frames;
    } while (still_measuring(app) && worst.frames < 10'000);
    return worst;
}

// A removal of identical copies from every other pair has just ended: its result reaches the
// app at the start of the next frame.
Worst after_bulk_removal(HeadlessUi& ui, MyApp& app, zintara::background::WorkRoom& room) {
    zintara::RemovalResult result;
    for (size_t i = 0; i < app.files.size(); i += 2) result.removed.push_back(app.files[i].name);
    const size_t expected = app.files.size() - result.removed.size();
    app.bulk_removal.total = result.removed.size();
    app.bulk_removal.task = room.run<zintara::RemovalResult>(
        zintara::background::Priority::Normal,
        [result = std::move(result)](std::stop_token, zintara::background::Progress&) mutable {
            return std::move(result);
        });
    room.wait_until_idle(std::chrono::seconds(60));
    const Worst worst = worst_frames(ui, app);
    if (app.files.size() != expected) {
        std::fprintf(stderr, "the removal left %zu pairs, not %zu\n", app.files.size(), expected);
        std::exit(1);
    }
    return worst;
}

struct Figures {
    double top = 0;
    double middle = 0;
    double remeasured = 0;
    Worst searched;
    Worst widest_removed;
    Worst bulk_removed;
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

    // The list as a search leaves it, all judged (none of these files exists: "not compared"),
    // and from here on a work room, as in the window.
    app.comparison.start(app.files, {"/bench/folder-a", "/bench/folder-b", {}, {}});
    ui.frame(app);
    zintara::background::WorkRoom room;
    ui.room = &room;
    app.list_columns.forget();
    figures.searched = worst_frames(ui, app);
    const auto widest = std::find_if(
        app.files.begin(), app.files.end(),
        [&](const zintara::File& f) { return f.name == widest_name(widest_row(count)); });
    if (widest == app.files.end()) {
        std::fprintf(stderr, "no widest name in the list of %d\n", count);
        std::exit(1);
    }
    app.files.erase(widest);
    figures.widest_removed = worst_frames(ui, app);
    figures.bulk_removed = after_bulk_removal(ui, app, room);
    ui.room = nullptr;

    std::printf(
        "%8d  %9.1f  %12.1f  %15.1f  %9.0f/%-5d  %9.0f/%-5d  %9.0f/%-5d  rows %d-%d, "
        "then %d-%d\n",
        count, figures.top, figures.middle, figures.remeasured, figures.searched.micros,
        figures.searched.frames, figures.widest_removed.micros, figures.widest_removed.frames,
        figures.bulk_removed.micros, figures.bulk_removed.frames, top.first, top.last, middle.first,
        middle.last);
    std::fflush(stdout);
    return figures;
}

}  // namespace

int main() {
    std::printf("CPU time of one panel frame, %.0f x %.0f points (median of %d frames)\n",
                kDisplay.x, kDisplay.y, kTimedFrames);
    zintara::bench::print_load();
    std::printf(
        "Worst frame µs / frames until the columns stand: after a search, after the widest\n"
        "name left, after a removal of every other pair ended\n");
    std::printf("%8s  %9s  %12s  %15s  %15s  %15s  %15s  %s\n", "matches", "top µs", "middle µs",
                "remeasured µs", "search", "widest gone", "bulk removal", "rows drawn");
    const Figures small = bench_count(100);
    bench_count(10'000);
    const Figures large = bench_count(100'000);
    std::printf("100,000 / 100: top %.2f, middle %.2f\n", large.top / small.top,
                large.middle / small.middle);
    return 0;
}
