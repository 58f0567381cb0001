// What the question of "Remove copies from B…" costs the window's thread at 100,000 pairs: the
// frames that open it (the kept copies' look queued, then every pair's rule worked out), a frame
// that checks a rule, frames that scroll its list of copies, and idle frames while it is open;
// and the memory it holds. Real files in a scratch folder, judged by the real comparison on a
// work room, as in the window.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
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
using zintara::testing::HeadlessUi;
namespace fs = std::filesystem;

constexpr int kPairs = 100'000;
const ImVec2 kDisplay(1024.0f, 768.0f);

std::string pair_name(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "pair_%06d.dat", i);
    return name;
}

// Of every ten pairs: one differs with A's copy a minute newer, one has B's copy cut short, the
// others are the same empty file twice.
void make_folders(const fs::path& a, const fs::path& b) {
    fs::create_directories(a);
    fs::create_directories(b);
    for (int i = 0; i < kPairs; ++i) {
        const int kind = i % 10;
        std::ofstream(a / pair_name(i)) << (kind == 0 ? "a" : kind == 1 ? "ab" : "");
        std::ofstream(b / pair_name(i)) << (kind == 0 ? "b" : kind == 1 ? "a" : "");
        if (kind == 0) {
            fs::last_write_time(b / pair_name(i),
                                fs::last_write_time(a / pair_name(i)) - std::chrono::minutes(1));
        }
    }
}

// Runs the app's frames, recording the window's thread CPU time of each.
class TimedApp : public zintara::shell::App {
  public:
    explicit TimedApp(zintara::shell::App& app) : app_(app) {}
    void update(zintara::ui::UiContext& context, zintara::shell::Frame& frame) override {
        const double start = zintara::bench::thread_cpu_seconds();
        app_.update(context, frame);
        micros.push_back((zintara::bench::thread_cpu_seconds() - start) * 1e6);
    }
    double worst() const {
        return micros.empty() ? 0 : *std::max_element(micros.begin(), micros.end());
    }
    double median() const { return zintara::bench::median(micros); }
    std::vector<double> micros;

  private:
    zintara::shell::App& app_;
};

std::optional<zintara::ui::RecordedWidget> starting_with(const HeadlessUi& ui,
                                                         const std::string& prefix) {
    for (const auto& widget : ui.last().widgets) {
        if (widget.text.starts_with(prefix)) return widget;
    }
    return std::nullopt;
}

std::optional<zintara::ui::RecordedWidget> with_text(const HeadlessUi& ui,
                                                     const std::string& part) {
    for (const auto& widget : ui.last().widgets) {
        if (widget.text.find(part) != std::string::npos) return widget;
    }
    return std::nullopt;
}

}  // namespace

int main() {
    const fs::path scratch =
        fs::temp_directory_path() / ("zintara-bench-copy-rules-" + std::to_string(::getpid()));
    const fs::path folder_a = scratch / "A";
    const fs::path folder_b = scratch / "B";
    std::printf(
        "The question of removing copies at %d pairs, %.0f x %.0f points; CPU µs of the "
        "window's thread per frame (the widget log included where a frame clicks)\n",
        kPairs, kDisplay.x, kDisplay.y);
    zintara::bench::print_load();
    make_folders(folder_a, folder_b);

    MyApp app;
    HeadlessUi ui(kDisplay);
    zintara::background::WorkRoom room;
    ui.room = &room;
    if (!zintara::bench::list_and_judge(ui, app, room, folder_a, folder_b)) return 1;

    zintara::bench::QuietApp quiet(app);
    TimedApp idle_before(quiet);
    for (int i = 0; i < 100; ++i) ui.frame(idle_before);
    const long anon_before = zintara::bench::status_kb("RssAnon:");

    // Opening: the click's frames, then those until the kept copies' look is in.
    TimedApp opening(app);
    ui.frame(app);  // with the widget log, to find the button
    if (!ui.click(opening, "Remove copies from B\u2026")) {
        std::fprintf(stderr, "no button \"Remove copies from B\u2026\"\n");
        return 1;
    }
    while (!app.bulk_removal.looked) {
        room.wait_until_idle(std::chrono::seconds(10));
        ui.frame(opening);
    }
    ui.frame(opening);
    const auto confirm = with_text(ui, "copies from B (");
    const long anon_open = zintara::bench::status_kb("RssAnon:");

    TimedApp idle_open(quiet);
    for (int i = 0; i < 100; ++i) ui.frame(idle_open);

    // Checking a rule: the click's frames and the next.
    ui.frame(app);  // with the widget log, to find the rule
    const auto older = starting_with(ui, "Older in B:");
    if (!older) {
        std::fprintf(stderr, "no rule \"Older in B\"\n");
        return 1;
    }
    TimedApp checking(app);
    ui.click(checking, older->text);
    ui.frame(checking);
    const auto confirm_after = with_text(ui, "copies from B (");

    // Scrolling the list of copies: the wheel over its first row, a few lines a frame.
    const auto first_row = starting_with(ui, "pair_000000.dat");
    if (!first_row) {
        std::fprintf(stderr, "no first copy in the question's list\n");
        return 1;
    }
    ui.move_pointer(ImVec2(first_row->min.x + 5.0f, first_row->max.y));
    TimedApp scrolling(quiet);
    for (int i = 0; i < 200; ++i) {
        ui.scroll(-5.0f);
        ui.frame(scrolling);
    }
    const size_t selected = app.bulk_removal.selection.copies.size();
    const size_t capacity = app.bulk_removal.selection.copies.capacity();

    std::printf("selected: %s, then %s\n", confirm ? confirm->text.c_str() : "?",
                confirm_after ? confirm_after->text.c_str() : "?");
    std::printf("%-52s %9s %9s %7s\n", "frames", "median", "worst", "count");
    const auto row = [](const char* what, const TimedApp& timed) {
        std::printf("%-52s %9.0f %9.0f %7zu\n", what, timed.median(), timed.worst(),
                    timed.micros.size());
    };
    row("idle, the question closed", idle_before);
    row("opening it (click, look at kept copies, selection)", opening);
    std::printf("  its frames:");
    for (const double micros : opening.micros) std::printf(" %.0f", micros);
    std::printf("\n");
    row("idle, the question open", idle_open);
    row("checking \"Older in B\" (click and the next frame)", checking);
    row("scrolling its list, 5 lines a frame", scrolling);
    std::printf("selection: %zu copies in %zu bytes of list (%.1f bytes a pair)\n", selected,
                capacity * sizeof(zintara::SelectedCopy),
                static_cast<double>(capacity * sizeof(zintara::SelectedCopy)) / kPairs);
    std::printf("RssAnon: %ld kB closed, %ld kB open (%+.1f bytes a pair)\n", anon_before,
                anon_open, (anon_open - anon_before) * 1024.0 / kPairs);
    ui.room = nullptr;
    fs::remove_all(scratch);
    return 0;
}
