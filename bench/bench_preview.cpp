// What hovering a pair's name costs in the real app, run headless: the frames that bring the
// tooltip up (both copies read and decoded), a later frame while it stays, the peak memory it
// adds and the decodes it runs; beside it, a file manager's thumbnail load of the same file.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/my_app.h"
#include "bench_util.h"
#include "photo_files.h"
#include "preview/load_image.h"
#include "support/headless_ui.h"
#include "support/temp_folder.h"

namespace {

namespace bench = zintara::bench;
using zintara::MyApp;
using zintara::testing::HeadlessUi;
using Path = std::filesystem::path;

struct Case {
    std::string name;  // the pair's file name
    std::string label;
    int runs;  // timed rounds: fewer for the pictures that take seconds a frame
};

struct Cost {
    double cpu = 0;  // seconds, every thread of the process
    double wall = 0;
};

struct Figures {
    Cost enter;   // the frame measuring the new tooltip plus the first that shows it
    Cost later;   // one more frame while the pointer stays
    Cost pixbuf;  // one copy through gdk-pixbuf; cpu < 0: it has no loader for the format
    Cost alone;   // one copy through the app's own load call, on its own
    double peak_mb = 0;
    size_t decodes_enter = 0;
    size_t decodes_stay = 0;  // over kStayFrames frames
    size_t decodes_back = 0;  // coming back after another name's tooltip
};

constexpr int kStayFrames = 10;

void check(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

Cost measure(const std::function<void()>& work) {
    const double cpu = bench::cpu_seconds();
    const double wall = bench::wall_seconds();
    work();
    return Cost{bench::cpu_seconds() - cpu, bench::wall_seconds() - wall};
}

Cost median(const std::vector<Cost>& costs) {
    std::vector<double> cpu;
    std::vector<double> wall;
    for (const Cost& cost : costs) {
        cpu.push_back(cost.cpu);
        wall.push_back(cost.wall);
    }
    return Cost{bench::median(cpu), bench::median(wall)};
}

// Folders A and B get the same files: a big photo in four formats, a 16-bit picture at the
// decoders' memory cap, and a small PNG.
std::vector<Case> write_pictures(const Path& a, const Path& b) {
    std::fprintf(stderr, "making the pictures...\n");
    const bench::RgbPicture photo = bench::make_photo(6000, 4000, 2024);
    const bench::RgbPicture small = bench::make_photo(400, 300, 7);
    bench::write_bytes(a / "photo.jpg", bench::encode_jpeg(photo, 90));
    bench::write_bytes(a / "photo.png", bench::encode_png(photo));
    bench::write_bytes(a / "photo.webp", bench::encode_webp(photo, 90.0f));
    bench::write_tiff(a / "photo.tif", photo);
    bench::write_deep_png(a / "deep.png", 8192, 8192);
    bench::write_bytes(a / "small.png", bench::encode_png(small));
    std::vector<Case> cases = {
        {"photo.jpg", "JPEG 6000x4000", 5},  {"photo.png", "PNG 6000x4000", 5},
        {"photo.webp", "WebP 6000x4000", 5}, {"photo.tif", "TIFF 6000x4000", 5},
        {"deep.png", "PNG16 8192x8192", 3},  {"small.png", "PNG 400x300", 5}};
    for (const Case& pair : cases) {
        std::filesystem::copy_file(a / pair.name, b / pair.name);
        std::fprintf(stderr, "  %s: %.1f MB\n", pair.name.c_str(),
                     static_cast<double>(std::filesystem::file_size(a / pair.name)) / 1e6);
    }
    return cases;
}

void list_pairs(MyApp& app, const Path& a, const Path& b, const std::vector<std::string>& names) {
    app.path_a = app.list_path_a = a.string();
    app.path_b = app.list_path_b = b.string();
    app.searched = true;
    for (const std::string& name : names) app.files.push_back(zintara::File{name});
    std::sort(app.files.begin(), app.files.end(),
              [](const auto& left, const auto& right) { return left.name < right.name; });
}

// Files the app has read and decoded for the tooltip so far.
size_t decodes(const MyApp& app) { return app.previews.decodes(); }

void check_shown(const HeadlessUi& ui, const std::string& name) {
    check(ui.tooltip_texts() == std::vector<std::string>{"image", "|", "image"},
          "the tooltip of " + name + " shows no two pictures");
    for (const auto& uploaded : ui.textures.last_frame_images()) {
        // Scaled to fit 400 x H pixels, the width may round down by one.
        check(uploaded.width == 400 || uploaded.width == 399,
              "the preview of " + name + " is not 400 pixels wide");
    }
}

// Takes the pointer off every name, then rests it on this one: the toolkit measures the new
// tooltip in one frame and shows it in the next. Returns the cost of those two frames.
Cost enter(HeadlessUi& ui, MyApp& app, const std::string& name) {
    ui.move_pointer(ImVec2(-1.0f, -1.0f));
    ui.frame(app);
    const auto label = ui.find(name);
    check(label.has_value(), "no row for " + name);
    ui.move_pointer(ImVec2(label->min.x + 2.0f, label->min.y + 2.0f));
    const Cost cost = measure([&] {
        ui.frame(app);
        ui.frame(app);
    });
    check_shown(ui, name);
    return cost;
}

Cost pixbuf_load(const Path& path) {
    GError* error = nullptr;
    GdkPixbuf* pixbuf = nullptr;
    const Cost cost = measure(
        [&] { pixbuf = gdk_pixbuf_new_from_file_at_scale(path.c_str(), 400, -1, TRUE, &error); });
    if (pixbuf == nullptr) {
        g_clear_error(&error);
        return Cost{-1, -1};
    }
    check(gdk_pixbuf_get_width(pixbuf) == 400, "gdk-pixbuf gave another width");
    g_object_unref(pixbuf);
    return cost;
}

// The rounds take turns between the app and gdk-pixbuf, so that load from other programs
// falls on both alike. Each round starts from a fresh app: nothing of an earlier round helps.
void time_rounds(const Path& a, const Path& b, const Case& pair, Figures& figures) {
    std::vector<Cost> enters;
    std::vector<Cost> laters;
    std::vector<Cost> pixbufs;
    std::vector<Cost> alones;
    HeadlessUi ui(ImVec2(1024.0f, 768.0f));
    for (int round = 0; round <= pair.runs; ++round) {  // round 0 warms the caches
        MyApp app;
        list_pairs(app, a, b, {pair.name});
        const Cost entered = enter(ui, app, pair.name);
        const Cost later = measure([&] { ui.frame(app); });
        check_shown(ui, pair.name);
        const Cost pixbuf = pixbuf_load(a / pair.name);
        const Cost alone = measure([&] {
            check(zintara::load_image_from_path((a / pair.name).string(), {400, 16384}).ok(),
                  "cannot load " + pair.name);
        });
        if (round == 0) continue;
        enters.push_back(entered);
        laters.push_back(later);
        pixbufs.push_back(pixbuf);
        alones.push_back(alone);
    }
    figures.enter = median(enters);
    figures.later = median(laters);
    figures.pixbuf = median(pixbufs);
    figures.alone = median(alones);
}

void count_decodes(const Path& a, const Path& b, const Case& pair, const std::string& other,
                   Figures& figures) {
    HeadlessUi ui(ImVec2(1024.0f, 768.0f));
    MyApp app;
    list_pairs(app, a, b, {pair.name, other});
    size_t before = decodes(app);
    enter(ui, app, pair.name);
    figures.decodes_enter = decodes(app) - before;
    before = decodes(app);
    for (int frame = 0; frame < kStayFrames; ++frame) ui.frame(app);
    check_shown(ui, pair.name);
    figures.decodes_stay = decodes(app) - before;
    enter(ui, app, other);
    before = decodes(app);
    enter(ui, app, pair.name);
    figures.decodes_back = decodes(app) - before;
}

// Run in a fresh process, so that no earlier case's freed memory is reused and hidden: the
// resident set's peak while the tooltip comes up and stays one frame, above what it was.
int peak_child(const Path& a, const Path& b, const std::string& name) {
    HeadlessUi ui(ImVec2(1024.0f, 768.0f));
    MyApp app;
    list_pairs(app, a, b, {name});
    ui.frame(app);
    const long before = bench::status_kb("VmRSS:");
    std::ofstream("/proc/self/clear_refs") << "5";  // restarts VmHWM from the current RSS
    enter(ui, app, name);
    ui.frame(app);
    check_shown(ui, name);
    const long peak = bench::status_kb("VmHWM:");
    check(before > 0 && peak > 0, "no memory figures in /proc/self/status");
    std::printf("%ld\n", peak - before);
    return 0;
}

double peak_mb(const Path& a, const Path& b, const std::string& name) {
    const std::string command = "/proc/" + std::to_string(getpid()) + "/exe --peak '" + a.string() +
                                "' '" + b.string() + "' '" + name + "'";
    FILE* child = popen(command.c_str(), "r");
    check(child != nullptr, "cannot start the memory run");
    long kb = -1;
    const int read = std::fscanf(child, "%ld", &kb);
    check(pclose(child) == 0 && read == 1, "the memory run of " + name + " failed");
    return static_cast<double>(kb) / 1024.0;
}

void print_row(const Case& pair, const Figures& f) {
    char pixbuf_cpu[16] = "n/a";
    char pixbuf_wall[16] = "n/a";
    char ratio[16] = "n/a";
    char ratio_alone[16] = "n/a";
    if (f.pixbuf.cpu >= 0) {
        std::snprintf(pixbuf_cpu, sizeof pixbuf_cpu, "%.1f", f.pixbuf.cpu * 1e3);
        std::snprintf(pixbuf_wall, sizeof pixbuf_wall, "%.1f", f.pixbuf.wall * 1e3);
        std::snprintf(ratio, sizeof ratio, "%.2f", f.enter.cpu / 2.0 / f.pixbuf.cpu);
        std::snprintf(ratio_alone, sizeof ratio_alone, "%.2f", f.alone.cpu / f.pixbuf.cpu);
    }
    std::printf("%-16s %9.1f %9.1f %9.3f %9.3f %9s %9s %6s %9.1f %6s %8.1f  %zu/%zu/%zu\n",
                pair.label.c_str(), f.enter.cpu * 1e3, f.enter.wall * 1e3, f.later.cpu * 1e3,
                f.later.wall * 1e3, pixbuf_cpu, pixbuf_wall, ratio, f.alone.cpu * 1e3, ratio_alone,
                f.peak_mb, f.decodes_enter, f.decodes_stay, f.decodes_back);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--peak") return peak_child(argv[2], argv[3], argv[4]);

    const zintara::testing::TempFolder root("zintara-bench-preview");
    const Path a = root.path() / "a";
    const Path b = root.path() / "b";
    std::filesystem::create_directory(a);
    std::filesystem::create_directory(b);
    const std::vector<Case> cases = write_pictures(a, b);

    std::printf(
        "Hovering a pair's name (files in the page cache; medians of the rounds; CPU summed\n"
        "over the process's threads). enter = the frame measuring the new tooltip + the first\n"
        "showing it; later = one more frame while it stays; pixbuf = one copy through\n"
        "gdk_pixbuf_new_from_file_at_scale(400, -1), ratio = enter CPU per side / pixbuf CPU;\n"
        "alone = one copy through load_image_from_path into a 400-wide box, with nothing\n"
        "running beside it, and its ratio to pixbuf CPU; peak = resident memory the tooltip\n"
        "adds; decodes = on entering / over %d frames staying / on coming back after another\n"
        "name.\n",
        kStayFrames);
    bench::print_load();
    std::printf("%-16s %9s %9s %9s %9s %9s %9s %6s %9s %6s %8s  %s\n", "format", "enter cpu",
                "wall ms", "later cpu", "wall ms", "pixbuf cpu", "wall ms", "ratio", "alone cpu",
                "ratio", "peak MB", "decodes");
    // Names given on the command line pick the cases to run; none runs all.
    const std::vector<std::string> only(argv + 1, argv + argc);
    for (const Case& pair : cases) {
        if (!only.empty() && std::find(only.begin(), only.end(), pair.name) == only.end()) continue;
        Figures figures;
        time_rounds(a, b, pair, figures);
        figures.peak_mb = peak_mb(a, b, pair.name);
        count_decodes(a, b, pair, pair.name == "small.png" ? "photo.jpg" : "small.png", figures);
        print_row(pair, figures);
    }
    return 0;
}
