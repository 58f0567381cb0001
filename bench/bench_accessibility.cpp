// What describing the window to screen readers costs: CPU time of a frame of the panel with
// 100,000 pairs listed, without recording (accessibility off), recording the widgets, and
// recording plus the accessibility tree's update (what the bridge adds to each frame); the time
// to make row 99,999's cells on request; and how many accessible objects a walk over 10,000
// rows leaves alive. No accessibility bus is needed: the figures are the program's own part.

#include <atk/atk.h>

#include <cstdio>
#include <string>
#include <vector>

#include "accessibility/tree.h"
#include "app/my_app.h"
#include "bench_dates.h"
#include "bench_util.h"
#include "quiet_app.h"
#include "support/headless_ui.h"

namespace {

using zintara::MyApp;
using zintara::accessibility::AccessibleTree;
using zintara::testing::HeadlessUi;

// Rows run from 0 to 99,999, so kPairs - 1 below asks for the last row.
constexpr int kPairs = 100'000;
constexpr int kWarmFrames = 20;
constexpr int kTimedFrames = 200;
const ImVec2 kDisplay(1024.0f, 768.0f);

// Gives both sides of a row different sizes once i reaches 5,000: row 5,999 is 999 KiB in A and
// 5,999 KiB in B. The list is filled directly, so no folder or file needs to exist.
void fill(MyApp& app) {
    app.path_a = app.list_path_a = "/bench/folder-a";
    app.path_b = app.list_path_b = "/bench/folder-b";
    app.searched = true;
    for (int i = 0; i < kPairs; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "row_%06d.jpg", i);
        app.files.push_back(zintara::File{name,
                                          zintara::bench::sized(zintara::bench::kDateA, i % 5000),
                                          zintara::bench::sized(zintara::bench::kDateB, i % 7000)});
    }
}

// Median CPU microseconds of `step`.
template <typename Step>
double median_micros(Step step) {
    // These first calls are not sampled, so one-off work such as first layouts and allocations
    // stays out of the median.
    for (int i = 0; i < kWarmFrames; ++i) step();
    std::vector<double> samples;
    for (int i = 0; i < kTimedFrames; ++i) {
        const double start = zintara::bench::cpu_seconds();
        step();
        samples.push_back((zintara::bench::cpu_seconds() - start) * 1e6);
    }
    return zintara::bench::median(std::move(samples));
}

}  // namespace

int main() {
    std::printf("Accessibility with %d pairs listed, %.0f x %.0f points (medians of %d)\n", kPairs,
                kDisplay.x, kDisplay.y, kTimedFrames);
    zintara::bench::print_load();
    MyApp app;
    fill(app);
    HeadlessUi ui(kDisplay);
    zintara::bench::QuietApp quiet(app);
    AccessibleTree tree("zintara", "Zintara!");
    // Has the same width and height as kDisplay, at scale 1, so the tree and the drawn frame
    // describe one window.
    const zintara::accessibility::WindowPlacement placement{0, 0, 1024, 768, 1.0f};

    // The three measurements share one HeadlessUi and one list, and differ only in what is wrapped
    // around the frame.
    const double off = median_micros([&] { ui.frame(quiet); });
    const double recorded = median_micros([&] { ui.frame(app); });
    // Besides being timed, these updates fill the tree that the rest of main reads, so they must
    // come before the first ATK query.
    const double with_tree = median_micros([&] { tree.update(ui.frame(app), placement); });
    std::printf(
        "frame CPU µs: accessibility off %.1f, recording %.1f, recording + tree %.1f "
        "(+%.1f µs over off)\n",
        off, recorded, with_tree, with_tree - off);

    // ATK's ref_ calls hand over a reference that the caller must drop; this one is released at
    // the end of main.
    AtkObject* frame = atk_object_ref_accessible_child(tree.root(), 0);
    AtkObject* table = nullptr;
    // Stops at the first table and keeps its reference; every child passed over before it is
    // released at once.
    for (int i = 0; i < atk_object_get_n_accessible_children(frame) && table == nullptr; ++i) {
        AtkObject* child = atk_object_ref_accessible_child(frame, i);
        if (ATK_IS_TABLE(child))
            table = child;
        else
            g_object_unref(child);
    }
    if (table == nullptr) {
        std::fprintf(stderr, "no table in the tree\n");
        return 1;
    }
    std::printf("rows: %d\n", atk_table_get_n_rows(ATK_TABLE(table)));
    const double cpu_start = zintara::bench::cpu_seconds();
    const double wall_start = zintara::bench::wall_seconds();
    std::string name;
    for (int column = 0; column < AccessibleTree::kColumns; ++column) {
        AtkObject* cell = atk_table_ref_at(ATK_TABLE(table), kPairs - 1, column);
        // The name belongs to the cell, so it is copied into a string before the cell is released.
        if (column == 0) name = atk_object_get_name(cell);
        g_object_unref(cell);
    }
    // Both clocks are read while the arguments are worked out, before anything is printed, so the
    // output is not part of the figures.
    std::printf("row %d's %d cells made: %.1f µs CPU, %.1f µs wall (name %s)\n", kPairs - 1,
                AccessibleTree::kColumns, (zintara::bench::cpu_seconds() - cpu_start) * 1e6,
                (zintara::bench::wall_seconds() - wall_start) * 1e6, name.c_str());
    for (int row = 0; row < 10'000; ++row) {
        for (int column = 0; column < AccessibleTree::kColumns; ++column) {
            // Dropping our reference at once means the count printed next shows what stays alive
            // without this loop's help.
            g_object_unref(atk_table_ref_at(ATK_TABLE(table), row, column));
        }
    }
    std::printf("accessible objects alive after reading 10,000 rows: %zu\n", tree.object_count());
    // Repeats the with_tree measurement after the walk, so the two figures show what the cells
    // read meanwhile add to a frame.
    const double walked = median_micros([&] { tree.update(ui.frame(app), placement); });
    std::printf("frame CPU µs with the cell cache full: %.1f\n", walked);
    g_object_unref(table);
    g_object_unref(frame);
    return 0;
}
