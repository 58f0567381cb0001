// Wall time of one preview frame (both copies read, decoded, scaled and handed over as
// textures) beside a plain full decode of each copy, and the decodes the tooltip costs before
// it is first shown.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/my_app.h"
#include "bench_util.h"
#include "image_decoders/formats.h"
#include "photo_files.h"
#include "support/headless_ui.h"
#include "support/temp_folder.h"

namespace {

namespace bench = zintara::bench;
namespace image = zintara::image;
using zintara::MyApp;
using zintara::testing::HeadlessUi;
using DecodeFn = image::Result<image::Decoded> (*)(image::Bytes, const image::DecodeRequest&);

constexpr int kRuns = 9;

struct Case {
    std::string name;  // the pair's file name
    std::string label;
    DecodeFn decode;
};

struct Figures {
    double preview_ms = 0;
    double plain_ms = 0;     // one copy, full size
    double reduced_ms = 0;   // one copy, decoded as small as the preview asks
    size_t measuring = 0;    // textures registered while the toolkit measured the tooltip
    size_t first_shown = 0;  // textures registered by the first frame that showed it
};

void check(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

// Folders A and B get the same files: a big photo in three formats and a small PNG.
std::vector<Case> write_pictures(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::fprintf(stderr, "making the pictures...\n");
    const bench::RgbPicture photo = bench::make_photo(6000, 4000, 2024);
    const bench::RgbPicture small = bench::make_photo(400, 300, 7);
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
        {"photo.jpg", bench::encode_jpeg(photo, 90)},
        {"photo.png", bench::encode_png(photo)},
        {"photo.webp", bench::encode_webp(photo, 90.0f)},
        {"small.png", bench::encode_png(small)},
    };
    for (const auto& [name, bytes] : files) {
        bench::write_bytes(a / name, bytes);
        bench::write_bytes(b / name, bytes);
        std::fprintf(stderr, "  %s: %.1f MB\n", name.c_str(),
                     static_cast<double>(bytes.size()) / 1e6);
    }
    return {{"photo.jpg", "JPEG 6000x4000", image::decode_jpeg},
            {"photo.png", "PNG 6000x4000", image::decode_png},
            {"photo.webp", "WebP 6000x4000", image::decode_webp},
            {"small.png", "PNG 400x300", image::decode_png}};
}

size_t registered(const HeadlessUi& ui) { return ui.textures.registered_total(); }

// Rests the pointer on the pair's name and counts what the tooltip registers until it is shown.
void show_tooltip(HeadlessUi& ui, MyApp& app, const Case& pair, Figures& figures) {
    ui.move_pointer(ImVec2(-1.0f, -1.0f));
    ui.frame(app);
    const auto name = ui.find(pair.name);
    check(name.has_value(), "no row for " + pair.name);
    ui.move_pointer(ImVec2(name->min.x + 2.0f, name->min.y + 2.0f));

    size_t before = registered(ui);
    ui.frame(app);
    figures.measuring = registered(ui) - before;
    before = registered(ui);
    ui.frame(app);
    figures.first_shown = registered(ui) - before;
    check(ui.tooltip_texts() == std::vector<std::string>{"image", "|", "image"},
          "the tooltip of " + pair.name + " shows no two pictures");
}

// Reads the file and decodes it alone, outside any frame.
void decode_alone(const std::filesystem::path& path, DecodeFn decode,
                  const image::DecodeRequest& request) {
    const std::vector<uint8_t> bytes = bench::read_bytes(path);
    const auto decoded = decode(bytes, request);
    check(decoded.ok() && !decoded.value().rgba.pixels.empty(),
          "decoding " + path.string() + " failed");
}

// Preview frames and both decodes take turns, so that load from other programs falls on all
// three alike.
void time_rounds(HeadlessUi& ui, MyApp& app, const std::filesystem::path& path, DecodeFn decode,
                 Figures& figures) {
    // What the preview asks for at a display scale of 1: 400 pixels wide, any height.
    const image::DecodeRequest reduced{400, 1};
    const auto times =
        bench::median_walls(kRuns, {[&] { ui.frame(app); }, [&] { decode_alone(path, decode, {}); },
                                    [&] { decode_alone(path, decode, reduced); }});
    figures.preview_ms = times[0] * 1e3;
    figures.plain_ms = times[1] * 1e3;
    figures.reduced_ms = times[2] * 1e3;
}

}  // namespace

int main() {
    const zintara::testing::TempFolder root("zintara-bench-preview");
    const auto a = root.path() / "a";
    const auto b = root.path() / "b";
    std::filesystem::create_directory(a);
    std::filesystem::create_directory(b);
    const std::vector<Case> cases = write_pictures(a, b);

    MyApp app;
    app.path_a = app.list_path_a = a.string();
    app.path_b = app.list_path_b = b.string();
    app.searched = true;
    for (const Case& pair : cases) app.files.push_back(zintara::File{pair.name, 1, "", 1, ""});
    std::sort(app.files.begin(), app.files.end(),
              [](const auto& left, const auto& right) { return left.name < right.name; });
    HeadlessUi ui(ImVec2(1024.0f, 768.0f));

    std::printf("One preview frame (both sides) vs. a plain full decode of each copy\n");
    std::printf(
        "(wall time, median of %d rounds, files in the page cache; reduced = each copy\n"
        " decoded only as large as a 400-pixel-wide preview needs; decodes = textures\n"
        " registered by the frame that measures the tooltip + the first that shows it)\n",
        kRuns);
    bench::print_load();
    std::printf("%-15s  %10s  %11s  %5s  %13s  %7s\n", "format", "preview ms", "plain x2 ms",
                "ratio", "reduced x2 ms", "decodes");
    for (const Case& pair : cases) {
        Figures figures;
        show_tooltip(ui, app, pair, figures);
        time_rounds(ui, app, a / pair.name, pair.decode, figures);
        const double both = 2.0 * figures.plain_ms;
        std::printf("%-15s  %10.1f  %11.1f  %5.2f  %13.1f  %zu + %zu\n", pair.label.c_str(),
                    figures.preview_ms, both, figures.preview_ms / both, 2.0 * figures.reduced_ms,
                    figures.measuring, figures.first_shown);
        std::fflush(stdout);
    }
    return 0;
}
