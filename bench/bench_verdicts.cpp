// What judging a long list costs the window: the CPU time of a frame while the verdicts come
// in, beside an idle frame of the same list once they are all in, and the resident memory
// before the search, after it and after every verdict. The real panel runs headless with the
// real work room; folders are chosen and searched as a user does.
//
// Usage: bench_verdicts [pairs] [KiB per file]   (defaults: 10,000 pairs of 64 KiB)

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/my_app.h"
#include "background/work_room.h"
#include "bench_util.h"
#include "quiet_app.h"
#include "support/headless_ui.h"
#include "support/scripted_chooser.h"
#include "support/temp_folder.h"

namespace {

namespace bench = zintara::bench;
using zintara::MyApp;
using zintara::testing::HeadlessUi;

constexpr int kIdleFrames = 200;
// Between frames while comparing: the real window draws when a job finishes and every half
// second; more often here gives more samples, each of which takes whatever verdicts came.
constexpr auto kFrameGap = std::chrono::milliseconds(10);

double resident_mb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

void fail(const char* what) {
    std::fprintf(stderr, "bench_verdicts: %s\n", what);
    std::exit(1);
}

// Pair i: identical, except every fifth pair, whose last byte differs.
void plant(const zintara::testing::TempFolder& a, const zintara::testing::TempFolder& b, int pairs,
           size_t bytes) {
    std::vector<char> content(bytes);
    for (size_t i = 0; i < bytes; ++i) content[i] = static_cast<char>((i * 2654435761u) >> 24);
    for (int i = 0; i < pairs; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "pair_%06d.bin", i);
        content[0] = static_cast<char>(i);
        for (const auto* folder : {&a, &b}) {
            if (folder == &b && i % 5 == 0) content[bytes - 1] ^= 1;
            std::ofstream out(*folder / name, std::ios::binary);
            out.write(content.data(), static_cast<std::streamsize>(bytes));
            if (!out) fail("cannot write the files");
            if (folder == &b && i % 5 == 0) content[bytes - 1] ^= 1;
        }
    }
}

bool click(HeadlessUi& ui, MyApp& app, const char* text) {
    ui.frame(app);
    return ui.click(app, text);
}

}  // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::atoi(argv[1]) : 10'000;
    const size_t kib = argc > 2 ? static_cast<size_t>(std::atoi(argv[2])) : 64;
    if (pairs <= 0 || kib == 0) fail("usage: bench_verdicts [pairs] [KiB per file]");
    std::printf("Frames and memory while %d pairs of %zu KiB files are judged (files cached)\n",
                pairs, kib);
    bench::print_load();
    zintara::testing::TempFolder a("zintara-bench-verdicts");
    zintara::testing::TempFolder b("zintara-bench-verdicts");
    plant(a, b, pairs, kib * 1024);

    auto script = std::make_shared<zintara::testing::ChooserScript>();
    script->answers.push_back(a.str());
    script->answers.push_back(b.str());
    zintara::background::WorkRoom room;
    MyApp app{zintara::testing::scripted_chooser(script)};
    HeadlessUi ui(ImVec2(1024.0f, 768.0f));
    ui.room = &room;
    bench::QuietApp quiet(app);
    if (!click(ui, app, "Open folder A") || !click(ui, app, "Open folder B")) {
        fail("no folder buttons");
    }
    ui.frame(app);
    const double before_search_mb = resident_mb();
    if (!click(ui, app, "Find matching files")) fail("no search button");

    // The search: frames until its list shows.
    while (!app.searched) {
        std::this_thread::sleep_for(kFrameGap);
        ui.frame(quiet);
    }
    if (app.files.size() != static_cast<size_t>(pairs)) fail("the search found other pairs");
    const double after_search_mb = resident_mb();
    double peak_mb = after_search_mb;

    // The comparison: every frame timed on the window's thread, as the real window runs them.
    std::vector<double> comparing_us;
    const double wall_start = bench::wall_seconds();
    const double cpu_start = bench::cpu_seconds();
    while (app.comparison.summary().running()) {
        std::this_thread::sleep_for(kFrameGap);
        const double start = zintara::bench::thread_cpu_seconds();
        ui.frame(quiet);
        comparing_us.push_back((zintara::bench::thread_cpu_seconds() - start) * 1e6);
        peak_mb = std::max(peak_mb, resident_mb());
    }
    const double comparing_wall = bench::wall_seconds() - wall_start;
    const double comparing_cpu = bench::cpu_seconds() - cpu_start;
    const auto summary = app.comparison.summary();
    if (summary.identical + summary.different != static_cast<size_t>(pairs) ||
        summary.different != static_cast<size_t>((pairs + 4) / 5)) {
        fail("wrong verdicts");
    }
    ui.finish_background_work(app);
    const double after_verdicts_mb = resident_mb();
    const bool asks_frames = std::isfinite(ui.last_frame_info().redraw_after_seconds);

    std::vector<double> idle_us;
    for (int i = 0; i < kIdleFrames; ++i) {
        const double start = zintara::bench::thread_cpu_seconds();
        ui.frame(quiet);
        idle_us.push_back((zintara::bench::thread_cpu_seconds() - start) * 1e6);
    }
    // The search row asks for the summary every frame: it must not cost more for a longer list.
    constexpr int kSummaryCalls = 100'000;
    size_t sink = 0;
    const double summary_start = zintara::bench::thread_cpu_seconds();
    for (int i = 0; i < kSummaryCalls; ++i) sink += app.comparison.summary().judged();
    const double summary_ns =
        (zintara::bench::thread_cpu_seconds() - summary_start) * 1e9 / kSummaryCalls;
    if (sink != static_cast<size_t>(kSummaryCalls) * static_cast<size_t>(pairs)) fail("summary");

    std::vector<double> sorted = comparing_us;
    std::sort(sorted.begin(), sorted.end());
    const double p90 = sorted[sorted.size() * 9 / 10];
    const double idle = bench::median(idle_us);
    std::printf("verdicts: %zu identical, %zu different in %.2f s wall, %.2f s CPU (all threads)\n",
                summary.identical, summary.different, comparing_wall, comparing_cpu);
    std::printf(
        "frame CPU on the window's thread, µs: idle median %.0f; while comparing "
        "(%zu frames) median %.0f, 90th percentile %.0f, worst %.0f\n",
        idle, comparing_us.size(), bench::median(comparing_us), p90, sorted.back());
    std::printf("the summary of the list: %.0f ns a call\n", summary_ns);
    std::printf("more than idle, µs: median %.0f, 90th percentile %.0f, worst %.0f (goal: 1000)\n",
                bench::median(comparing_us) - idle, p90 - idle, sorted.back() - idle);
    std::printf(
        "resident MB: before the search %.1f, after it %.1f, peak while comparing %.1f, "
        "after every verdict %.1f (+%.1f over after the search, +%.1f over before it; "
        "goal +16)\n",
        before_search_mb, after_search_mb, peak_mb, after_verdicts_mb,
        after_verdicts_mb - after_search_mb, after_verdicts_mb - before_search_mb);
    std::printf("once every verdict is in, the window asks for %s\n",
                asks_frames ? "more frames (CPU while idle!)" : "no more frames");
    return 0;
}
