// What looking at a pair up close costs in the real app, run headless with its work room: the
// view opened on two 24-megapixel JPEGs (the frame that opens it, then until both pictures
// show) beside TurboJPEG alone decoding both files; a frame while zooming, panning and
// flicking; the difference map beside a plain loop over the same two buffers; and the
// memory the view holds while open and after it closes.

#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/large_blocks.h"
#include "app/my_app.h"
#include "background/work_room.h"
#include "bench_util.h"
#include "photo_files.h"
#include "review/picture_difference.h"
#include "support/headless_ui.h"
#include "support/temp_folder.h"

namespace {

namespace bench = zintara::bench;
using zintara::MyApp;
using zintara::testing::HeadlessUi;
using Path = std::filesystem::path;

constexpr uint32_t kWidth = 6000;
constexpr uint32_t kHeight = 4000;
constexpr int kRuns = 3;

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

struct Cost {
    double cpu = 0;  // seconds, every thread of the process
    double wall = 0;
    double thread = 0;  // the window's thread alone
};

template <typename Work>
Cost measure(Work&& work) {
    const double cpu = bench::cpu_seconds();
    const double thread = bench::thread_cpu_seconds();
    const double wall = bench::wall_seconds();
    work();
    return Cost{bench::cpu_seconds() - cpu, bench::wall_seconds() - wall,
                bench::thread_cpu_seconds() - thread};
}

zintara::image::RgbaImage turbojpeg_decode(const Path& path) {
    const std::vector<uint8_t> bytes = bench::read_bytes(path);
    tjhandle handle = tjInitDecompress();
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colours = 0;
    tjDecompressHeader3(handle, bytes.data(), bytes.size(), &width, &height, &subsampling,
                        &colours);
    zintara::image::RgbaImage out{static_cast<uint32_t>(width), static_cast<uint32_t>(height), {}};
    out.pixels.resize(size_t(width) * size_t(height) * 4);
    tjDecompress2(handle, bytes.data(), bytes.size(), out.pixels.data(), width, 0, height,
                  TJPF_RGBA, 0);
    tjDestroy(handle);
    return out;
}

// The plain loop the difference map is held against: count and bounds, nothing else.
struct Plain {
    uint64_t differing = 0;
    uint32_t left = 0, top = 0, right = 0, bottom = 0;
};
Plain plain_loop(const zintara::image::RgbaImage& a, const zintara::image::RgbaImage& b) {
    Plain found{0, a.width, a.height, 0, 0};
    const auto* pa = reinterpret_cast<const uint32_t*>(a.pixels.data());
    const auto* pb = reinterpret_cast<const uint32_t*>(b.pixels.data());
    for (uint32_t y = 0; y < a.height; ++y) {
        for (uint32_t x = 0; x < a.width; ++x) {
            const size_t i = size_t(y) * a.width + x;
            if (pa[i] != pb[i]) {
                ++found.differing;
                found.left = std::min(found.left, x);
                found.right = std::max(found.right, x + 1);
                found.top = std::min(found.top, y);
                found.bottom = y + 1;
            }
        }
    }
    return found;
}

// A registry that keeps nothing: the headless driver's own copies every picture in every frame,
// which the window's registry does not (it keeps last frame's texture of the same content).
class KeptTextures : public zintara::ui::TextureRegistry {
  public:
    zintara::ui::TextureHandle register_texture(std::string_view,
                                                const zintara::image::RgbaImage& image,
                                                uint64_t) override {
        return {reinterpret_cast<ImTextureID>(next_++), image.width, image.height};
    }
    void release(zintara::ui::TextureHandle) override {}
    uint32_t max_texture_size() const override { return 16384; }

  private:
    uintptr_t next_ = 1;
};

// The app's frame with textures kept as the window keeps them (the widgets are still recorded:
// the benchmark reads what each frame shows).
class WindowLikeApp : public zintara::shell::App {
  public:
    explicit WindowLikeApp(zintara::shell::App& app) : app_(app) {}
    void update(zintara::ui::UiContext& context, zintara::shell::Frame& frame) override {
        zintara::ui::UiContext quiet{
            textures_,        context.glyphs, context.monospace, context.display_scale,
            context.recorder, context.focus,  context.busy,      context.press_arrived,
            context.previews, context.room};
        app_.update(quiet, frame);
    }

  private:
    zintara::shell::App& app_;
    KeptTextures textures_;
};

bool shows_both(const HeadlessUi& ui) {
    bool a = false;
    bool b = false;
    for (const auto& widget : ui.last().widgets) {
        if (!widget.in_modal || widget.kind != zintara::ui::WidgetKind::Image) continue;
        a = a || widget.text == "A's copy";
        b = b || widget.text == "B's copy" || widget.text == "Differences";
    }
    return a && b;
}

bool shows_placeholder(const HeadlessUi& ui) {
    for (const auto& widget : ui.last().widgets) {
        if (widget.in_modal && widget.text.find("(loading)") != std::string::npos) return true;
    }
    return false;
}

void print(const char* what, const Cost& cost) {
    std::printf("%-44s %9.1f ms wall %9.1f ms CPU %9.1f ms window thread\n", what, cost.wall * 1e3,
                cost.cpu * 1e3, cost.thread * 1e3);
}

}  // namespace

int main() {
    // Freed memory goes back as in the program: without it, the decodes' freed blocks stay in
    // the workers' arenas and read as memory the view kept.
    zintara::hand_large_blocks_back();
    bench::print_load();
    zintara::testing::TempFolder folder;
    const Path a = folder / "A";
    const Path b = folder / "B";
    std::filesystem::create_directories(a);
    std::filesystem::create_directories(b);
    std::fprintf(stderr, "writing two %ux%u JPEGs...\n", kWidth, kHeight);
    bench::RgbPicture photo = bench::make_photo(kWidth, kHeight, 2024);
    bench::write_bytes(a / "photo.jpg", bench::encode_jpeg(photo, 90));
    // An edit: a block near the middle, brightened.
    for (uint32_t y = 1800; y < 2100; ++y) {
        for (uint32_t x = 2500; x < 2900; ++x) {
            uint8_t* pixel = &photo.pixels[(size_t(y) * kWidth + x) * 3];
            for (int c = 0; c < 3; ++c) pixel[c] = static_cast<uint8_t>(255 - pixel[c] / 2);
        }
    }
    bench::write_bytes(b / "photo.jpg", bench::encode_jpeg(photo, 90));
    // A second pair, the same files, to go to and come back from.
    std::filesystem::copy_file(a / "photo.jpg", a / "photo2.jpg");
    std::filesystem::copy_file(b / "photo.jpg", b / "photo2.jpg");

    // TurboJPEG alone, both files at full size.
    zintara::image::RgbaImage decoded_a;
    zintara::image::RgbaImage decoded_b;
    std::vector<Cost> alone;
    for (int run = 0; run < kRuns; ++run) {
        alone.push_back(measure([&] {
            decoded_a = turbojpeg_decode(a / "photo.jpg");
            decoded_b = turbojpeg_decode(b / "photo.jpg");
        }));
    }

    // The difference map against the plain loop, on the same decoded buffers.
    std::vector<Cost> plain;
    std::vector<Cost> area;
    std::vector<Cost> with_map;
    Plain plain_found;
    for (int run = 0; run < kRuns; ++run) {
        plain.push_back(measure([&] { plain_found = plain_loop(decoded_a, decoded_b); }));
        area.push_back(measure([&] {
            const auto found = zintara::picture_difference(decoded_a, decoded_b, false);
            check(found.differing == plain_found.differing, "the two loops disagree");
        }));
        with_map.push_back(measure([&] {
            const auto found = zintara::picture_difference(decoded_a, decoded_b, true);
            check(found.map.width == kWidth, "no map");
        }));
    }
    const size_t buffers = decoded_a.pixels.size() + decoded_b.pixels.size();
    decoded_a = {};
    decoded_b = {};

    zintara::background::WorkRoom room;
    MyApp app;
    app.path_a = app.list_path_a = a.string();
    app.path_b = app.list_path_b = b.string();
    app.searched = true;
    app.files.push_back(zintara::File{"photo.jpg"});
    app.files.push_back(zintara::File{"photo2.jpg"});
    WindowLikeApp quiet(app);
    HeadlessUi ui(ImVec2(1000.0f, 700.0f));
    ui.room = &room;
    // The list's columns are measured and the pair judged (its pictures compared) first.
    for (int i = 0; i < 10; ++i) ui.frame(quiet);
    ui.finish_background_work(quiet);
    ui.frame(quiet);
    const long list_kb = bench::status_kb("RssAnon:");

    std::vector<Cost> open_frame;
    std::vector<Cost> until_both;
    std::vector<Cost> reopened;
    long open_kb = 0;
    long closed_kb = 0;
    for (int run = 0; run < kRuns; ++run) {
        const auto name = ui.find("photo.jpg");
        check(name.has_value(), "no row");
        ui.move_pointer(ImVec2(name->min.x + 2, name->min.y + 2));
        ui.frame(quiet);
        // The press opens the view: that frame, then frames until both pictures show.
        Cost first;
        Cost rest = measure([&] {
            first = measure([&] { ui.click(quiet, "photo.jpg"); });
            while (!shows_both(ui)) {
                room.wait_until_idle(std::chrono::milliseconds(5));
                ui.frame(quiet);
            }
        });
        check(app.review.is_open(), "the view did not open");
        open_frame.push_back(first);
        until_both.push_back(rest);
        // Moving on and back: the two are kept only while they fit the preview's budget.
        reopened.push_back(measure([&] {
            ui.frame(quiet);
            ui.frame(quiet);
        }));
        if (run == 0) {
            ui.type(quiet, 'd');
            while (!app.review.showing_differences() || app.review.working()) {
                room.wait_until_idle(std::chrono::milliseconds(5));
                ui.frame(quiet);
            }
            ui.frame(quiet);
            open_kb = bench::status_kb("RssAnon:");
            ui.type(quiet, 'd');
        }
        ui.press_key(quiet, ImGuiKey_Escape);
        ui.move_pointer(ImVec2(-1, -1));
        const double closed_at = bench::wall_seconds();
        while (bench::wall_seconds() - closed_at < 2.0) {
            ui.frame(quiet);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (run == 0) closed_kb = bench::status_kb("RssAnon:");
    }
    check(!shows_placeholder(ui), "a placeholder after closing");

    // Frames while zooming, panning and flicking, the view open and both pictures shown.
    ui.click(quiet, "photo.jpg");
    while (!shows_both(ui)) {
        room.wait_until_idle(std::chrono::milliseconds(5));
        ui.frame(quiet);
    }
    ui.move_pointer(ImVec2(250.0f, 300.0f));
    ui.frame(quiet);
    constexpr int kFrames = 30;
    const Cost zoom = measure([&] {
        for (int i = 0; i < kFrames; ++i) {
            ui.scroll(i < kFrames / 2 ? 1.0f : -1.0f);
            ui.frame(quiet);
        }
    });
    const Cost pan = measure([&] { ui.drag(quiet, ImVec2(250, 300), ImVec2(300, 330)); });
    const Cost flick = measure([&] {
        for (int i = 0; i < kFrames / 2; ++i) ui.type(quiet, 'x');
    });

    // Right, then Left: from the Left key until both of the first pair's pictures show again.
    const auto shows_both_of = [&](const char* name) {
        return shows_both(ui) && app.review.name() == std::optional<std::string>(name);
    };
    std::vector<Cost> back;
    std::vector<int> back_frames;
    long two_pairs_kb = 0;
    if (app.review.flicked()) ui.type(quiet, 'x');
    for (int run = 0; run < kRuns; ++run) {
        ui.press_key(quiet, ImGuiKey_RightArrow);
        while (!shows_both_of("photo2.jpg")) {
            room.wait_until_idle(std::chrono::milliseconds(5));
            ui.frame(quiet);
        }
        if (run == 0) two_pairs_kb = bench::status_kb("RssAnon:");
        int frames = 0;
        back.push_back(measure([&] {
            ui.press_key(quiet, ImGuiKey_LeftArrow);  // the key's frame and the next
            frames = 2;
            while (!shows_both_of("photo.jpg")) {
                room.wait_until_idle(std::chrono::milliseconds(5));
                ui.frame(quiet);
                ++frames;
            }
        }));
        back_frames.push_back(frames);
    }

    std::printf("two %u x %u baseline JPEGs (RGBA %.0f MB each)\n", kWidth, kHeight,
                static_cast<double>(buffers) / 2e6);
    std::printf("medians of %d runs\n", kRuns);
    const auto med = [](const std::vector<Cost>& costs) {
        std::vector<double> cpu, wall, thread;
        for (const Cost& cost : costs) {
            cpu.push_back(cost.cpu);
            wall.push_back(cost.wall);
            thread.push_back(cost.thread);
        }
        return Cost{bench::median(cpu), bench::median(wall), bench::median(thread)};
    };
    print("TurboJPEG alone, both files", med(alone));
    print("view: the frames of the click that opens it", med(open_frame));
    print("view: click until both pictures show", med(until_both));
    print("view: two frames more, both shown", med(reopened));
    print("plain loop over both RGBA buffers", med(plain));
    print("difference area (no map)", med(area));
    print("difference area and map", med(with_map));
    const Cost per_zoom{zoom.cpu / kFrames, zoom.wall / kFrames, zoom.thread / kFrames};
    const Cost per_pan{pan.cpu / 4, pan.wall / 4, pan.thread / 4};
    const Cost per_flick{flick.cpu / kFrames, flick.wall / kFrames, flick.thread / kFrames};
    print("a frame while zooming (headless, no GL)", per_zoom);
    print("a frame while panning (headless, no GL)", per_pan);
    print("a frame while flicking (headless, no GL)", per_flick);
    print("Right then Left: the Left key until both show", med(back));
    std::printf("  frames from the Left key until both show:");
    for (const int frames : back_frames) std::printf(" %d", frames);
    std::printf("\n");
    std::printf(
        "RssAnon: list %ld MB, view open with differences %ld MB (+%.2fx the two "
        "buffers), 2 s after closing %ld MB\n",
        list_kb / 1024, open_kb / 1024,
        static_cast<double>(open_kb - list_kb) * 1024.0 / static_cast<double>(buffers),
        closed_kb / 1024);
    std::printf(
        "RssAnon: the second pair shown, the first kept: %ld MB (+%.2fx the two buffers)\n",
        two_pairs_kb / 1024,
        static_cast<double>(two_pairs_kb - list_kb) * 1024.0 / static_cast<double>(buffers));
    return 0;
}
