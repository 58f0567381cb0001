// What the verdicts' check boxes above the list cost the window's thread at 100,000 pairs: the
// CPU time of an idle frame with every group shown, with the identical pairs hidden (the list
// lays out only the rest), and of the frames that take a new verdict while some group is
// hidden (the pairs shown are worked out again). Real files in a scratch folder, judged by the
// real comparison on a work room, as in the window.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/my_app.h"
#include "background/work_room.h"
#include "bench_util.h"
#include "judged_app.h"
#include "quiet_app.h"
#include "support/headless_ui.h"

namespace {

using zintara::MyApp;
using zintara::VerdictGroup;
using zintara::testing::HeadlessUi;
namespace fs = std::filesystem;

constexpr int kPairs = 100'000;
constexpr int kTimedFrames = 200;
const ImVec2 kDisplay(1024.0f, 768.0f);

std::string pair_name(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "pair_%06d.dat", i);
    return name;
}

// Every tenth pair differs in its one byte; the others are the same empty file twice.
void make_folders(const fs::path& a, const fs::path& b) {
    fs::create_directories(a);
    fs::create_directories(b);
    for (int i = 0; i < kPairs; ++i) {
        std::ofstream(a / pair_name(i)) << (i % 10 == 0 ? "a" : "");
        std::ofstream(b / pair_name(i)) << (i % 10 == 0 ? "b" : "");
    }
}

struct Timing {
    double median = 0;
    double worst = 0;
};

Timing time_frames(HeadlessUi& ui, MyApp& app, int frames, const std::function<void()>& before) {
    zintara::bench::QuietApp quiet(app);
    std::vector<double> samples;
    for (int i = 0; i < frames; ++i) {
        if (before) before();
        const double start = zintara::bench::thread_cpu_seconds();
        ui.frame(quiet);
        samples.push_back((zintara::bench::thread_cpu_seconds() - start) * 1e6);
    }
    const double worst = *std::max_element(samples.begin(), samples.end());
    return Timing{zintara::bench::median(std::move(samples)), worst};
}

}  // namespace

int main() {
    const fs::path scratch =
        fs::temp_directory_path() / ("zintara-bench-toggles-" + std::to_string(::getpid()));
    const fs::path folder_a = scratch / "A";
    const fs::path folder_b = scratch / "B";
    std::printf(
        "The verdicts' check boxes at %d pairs, %.0f x %.0f points; CPU µs of the "
        "window's thread per frame\n",
        kPairs, kDisplay.x, kDisplay.y);
    zintara::bench::print_load();
    make_folders(folder_a, folder_b);

    MyApp app;
    HeadlessUi ui(kDisplay);
    zintara::background::WorkRoom room;
    ui.room = &room;
    if (!zintara::bench::list_and_judge(ui, app, room, folder_a, folder_b)) return 1;
    const auto summary = app.comparison.summary();
    std::printf("judged: %zu identical, %zu different\n", summary.identical, summary.different);

    const Timing idle = time_frames(ui, app, kTimedFrames, {});
    app.shown_groups.set(VerdictGroup::Identical, false);
    const Timing hidden = time_frames(ui, app, kTimedFrames, {});
    // A pair judged again: its verdict leaves and comes back, and the shown pairs follow.
    const zintara::PairKey again = app.files[app.files.size() / 2].key;
    const Timing churn = time_frames(ui, app, 50, [&] {
        app.comparison.judge_again(again);
        room.wait_until_idle(std::chrono::seconds(5));
    });
    app.shown_groups.set(VerdictGroup::Identical, true);
    const Timing shown_again = time_frames(ui, app, kTimedFrames, {});

    std::printf("%-44s %9s %9s\n", "frame", "median", "worst");
    std::printf("%-44s %9.0f %9.0f\n", "idle, every group shown", idle.median, idle.worst);
    std::printf("%-44s %9.0f %9.0f\n", "idle, identical pairs hidden", hidden.median, hidden.worst);
    std::printf("%-44s %9.0f %9.0f\n", "a verdict changing each frame, identical hidden",
                churn.median, churn.worst);
    std::printf("%-44s %9.0f %9.0f\n", "idle, every group shown again", shown_again.median,
                shown_again.worst);
    std::printf("over an idle frame: hidden %+.0f µs, verdict changing %+.0f µs (median)\n",
                hidden.median - idle.median, churn.median - idle.median);
    ui.room = nullptr;
    fs::remove_all(scratch);
    return 0;
}
