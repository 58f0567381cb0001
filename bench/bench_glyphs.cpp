// Scrolls page by page through lists of names whose characters the window has never shown, in
// the real panel run headless with the real installed fonts, and prints the CPU time of each
// page (frames until the new glyphs show), then of paging back and forth between the last two
// pages, and the resident memory afterwards.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/my_app.h"
#include "bench_dates.h"
#include "bench_util.h"
#include "quiet_app.h"
#include "shell/fonts.h"
#include "shell/glyph_cache.h"
#include "support/headless_ui.h"
#include "ui/utf8.h"

namespace {

using zintara::MyApp;
using zintara::testing::HeadlessUi;

const ImVec2 kDisplay(1024.0f, 768.0f);
constexpr int kCharsPerName = 10;

double resident_mb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// Resident memory of anonymous pages only (the heap), without font files mapped by FreeType.
double anonymous_mb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("RssAnon:", 0) == 0) return std::stod(line.substr(8)) / 1024.0;
    }
    return 0.0;
}

// `count` distinct characters from `first` on, `kCharsPerName` to a name.
std::vector<std::string> names_of_distinct(char32_t first, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; i += kCharsPerName) {
        std::string name;
        for (int k = 0; k < kCharsPerName && i + k < count; ++k) {
            zintara::ui::append_utf8(name, first + static_cast<char32_t>(i + k));
        }
        names.push_back(name + ".txt");
    }
    return names;
}

// Names as a hostile folder holds them: many scripts, symbols, emoji, controls and marks.
std::vector<std::string> hostile_names(int count) {
    struct Block {
        char32_t first;
        char32_t last;
    };
    const std::vector<Block> blocks = {
        {0x21, 0x7E},       {0xA1, 0x24F},      {0x370, 0x3FF},     {0x400, 0x4FF},
        {0x591, 0x5F4},     {0x600, 0x6FF},     {0x900, 0x97F},     {0xE01, 0xE5B},
        {0x1100, 0x11FF},   {0x2000, 0x206F},   {0x2190, 0x23FF},   {0x2500, 0x27BF},
        {0x3040, 0x30FF},   {0x4E00, 0x9FFF},   {0xAC00, 0xD7A3},   {0xE000, 0xE0FF},
        {0x1F300, 0x1FAFF}, {0x1D400, 0x1D7FF}, {0x20000, 0x2A6DF}, {0x1, 0x1F}};
    std::mt19937 random(18);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        std::string name;
        const int length = 5 + static_cast<int>(random() % 36);
        for (int k = 0; k < length; ++k) {
            const Block& block = blocks[random() % blocks.size()];
            const char32_t c =
                block.first + static_cast<char32_t>(random() % (block.last - block.first + 1));
            if (c == '/') continue;
            zintara::ui::append_utf8(name, c);
        }
        names.push_back(name + "." + std::to_string(i));
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

void fill(MyApp& app, const std::vector<std::string>& names) {
    app.path_a = app.list_path_a = "/bench/folder-a";
    app.path_b = app.list_path_b = "/bench/folder-b";
    app.searched = true;
    app.files.clear();
    for (const std::string& name : names) {
        app.files.push_back(zintara::File{name, zintara::bench::sized(zintara::bench::kDateA, 12),
                                          zintara::bench::sized(zintara::bench::kDateB, 34)});
    }
    std::sort(app.files.begin(), app.files.end(),
              [](const auto& x, const auto& y) { return x.name < y.name; });
}

// The window's fonts, kept up to date after each frame as the shell keeps them.
class Fonts {
  public:
    explicit Fonts(HeadlessUi& ui) : ui_(ui) {
        auto loaded = zintara::shell::FontCatalog::load();
        if (!loaded) {
            std::fprintf(stderr, "fonts: %s\n", loaded.error().message.c_str());
            std::exit(1);
        }
        catalog_ = std::make_unique<zintara::shell::FontCatalog>(std::move(loaded.value()));
        cache_ = std::make_unique<zintara::shell::GlyphCache>(*catalog_);
        ui_.glyphs.set_source(cache_.get());
        auto built = cache_->build(*ImGui::GetIO().Fonts, 1.0f);
        if (!built) {
            std::fprintf(stderr, "fonts: %s\n", built.error().message.c_str());
            std::exit(1);
        }
        set_ = std::move(built.value());
        ImGui::GetIO().Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(0xF0)));
    }
    // After a frame: true when the atlas changed and the frame must be drawn again.
    bool update() {
        ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
        const auto changed = cache_->update(ui_.glyphs, atlas);
        // What the renderer uploads: each changed cell, copied out of the atlas.
        for (const auto& rect : changed) {
            for (int y = 0; y < rect.height; ++y) {
                const unsigned* row =
                    atlas.TexPixelsRGBA32 +
                    static_cast<size_t>(rect.y + y) * static_cast<size_t>(atlas.TexWidth) +
                    static_cast<size_t>(rect.x);
                upload_.assign(row, row + rect.width);
            }
        }
        return !changed.empty();
    }
    ImFont* body() const { return set_.body; }

  private:
    HeadlessUi& ui_;
    std::unique_ptr<zintara::shell::FontCatalog> catalog_;
    std::unique_ptr<zintara::shell::GlyphCache> cache_;
    zintara::shell::FontSet set_;
    std::vector<unsigned> upload_;
};

// Names of the last frame whose glyphs the atlas lacks (drawn as U+FFFD or not at all).
int names_missing_glyphs(HeadlessUi& ui, const MyApp& app, const Fonts& fonts) {
    int missing = 0;
    for (const auto& widget : ui.last().widgets) {
        if (widget.in_tooltip || widget.kind != zintara::ui::WidgetKind::Label) continue;
        const auto listed = std::find_if(app.files.begin(), app.files.end(), [&](const auto& f) {
            return zintara::ui::display_text(f.name) == widget.text;
        });
        if (listed == app.files.end()) continue;
        bool lacks = false;
        zintara::ui::for_each_codepoint(
            ui.glyphs.drawable(widget.text, fonts.body()), [&](char32_t c) {
                if (c == 0xFFFD ||
                    fonts.body()->FindGlyphNoFallback(static_cast<ImWchar>(c)) == nullptr)
                    lacks = true;
            });
        missing += lacks ? 1 : 0;
    }
    return missing;
}

void scroll_through(const char* title, const std::vector<std::string>& names) {
    MyApp app;
    HeadlessUi ui(kDisplay);
    Fonts fonts(ui);
    zintara::bench::QuietApp quiet(app);
    for (int i = 0; i < 3; ++i) {
        ui.frame(app);
        fonts.update();
    }
    const double empty_mb = resident_mb();
    const double empty_anonymous_mb = anonymous_mb();
    fill(app, names);
    std::vector<double> page_ms;
    int pages_missing = 0;
    double peak_mb = empty_mb;
    const int pages = static_cast<int>(names.size()) / 12 + 2;
    for (int page = 0; page < pages; ++page) {
        const double start = zintara::bench::cpu_seconds();
        if (page > 0) ui.press_key(quiet, ImGuiKey_PageDown);
        // Frames until the new glyphs are in and drawn, as the shell runs them.
        for (int frame = 0; frame < 8; ++frame) {
            ui.frame(quiet);
            if (!fonts.update()) break;
        }
        page_ms.push_back((zintara::bench::cpu_seconds() - start) * 1e3);
        peak_mb = std::max(peak_mb, resident_mb());
        ui.frame(app);  // with the widget log, to check what it drew
        if (names_missing_glyphs(ui, app, fonts) > 0) ++pages_missing;
    }
    // The whole list once more from the top: the cache holds fewer glyphs than the list, so
    // pages whose glyphs were let go are drawn again.
    ui.press_key(quiet, ImGuiKey_Home);
    for (int frame = 0; frame < 8; ++frame) {
        ui.frame(quiet);
        if (!fonts.update()) break;
    }
    std::vector<double> second_ms;
    for (int page = 1; page < pages; ++page) {
        const double start = zintara::bench::cpu_seconds();
        ui.press_key(quiet, ImGuiKey_PageDown);
        for (int frame = 0; frame < 8; ++frame) {
            ui.frame(quiet);
            if (!fonts.update()) break;
        }
        second_ms.push_back((zintara::bench::cpu_seconds() - start) * 1e3);
    }
    // Back and forth between the last two pages, whose glyphs were all just drawn: a cache
    // that holds two screens draws them without rasterising anything again.
    std::vector<double> again_ms;
    int again_rasterised = 0;
    for (int turn = 0; turn < 20; ++turn) {
        const double start = zintara::bench::cpu_seconds();
        ui.press_key(quiet, turn % 2 == 0 ? ImGuiKey_PageUp : ImGuiKey_PageDown);
        for (int frame = 0; frame < 8; ++frame) {
            ui.frame(quiet);
            if (!fonts.update()) break;
            if (frame == 0) ++again_rasterised;
        }
        again_ms.push_back((zintara::bench::cpu_seconds() - start) * 1e3);
    }
    const double after_mb = resident_mb();
    const double after_anonymous_mb = anonymous_mb() - empty_anonymous_mb;
    std::vector<double> sorted = page_ms;
    std::sort(sorted.begin(), sorted.end());
    std::printf(
        "%-34s %6zu %6zu  %8.1f %8.1f %8.1f  %7.1f %7.1f %7.1f %7.1f  %6d  %7.1f %7.1f %4d\n",
        title, names.size(), page_ms.size(), zintara::bench::median(page_ms),
        sorted[sorted.size() * 9 / 10], sorted.back(), empty_mb, after_mb - empty_mb,
        peak_mb - empty_mb, after_anonymous_mb, pages_missing, zintara::bench::median(second_ms),
        zintara::bench::median(again_ms), again_rasterised);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::printf(
        "Page Down through new glyphs, %.0f x %.0f points, CPU ms per page (frames until "
        "the glyphs show), resident MB\n",
        kDisplay.x, kDisplay.y);
    zintara::bench::print_load();
    std::printf("%-34s %6s %6s  %8s %8s %8s  %7s %7s %7s %7s  %6s  %7s %7s %4s\n", "list", "names",
                "pages", "median", "p90", "max", "emptyMB", "+after", "+peak", "+anon", "U+FFFD",
                "2nd", "back/fw", "new");
    const std::string only = argc > 1 ? argv[1] : "";
    if (only.empty() || only == "cjk")
        scroll_through("20,000 ideographs U+4E00..", names_of_distinct(0x4E00, 20'000));
    if (only.empty() || only == "hostile")
        scroll_through("2,000 hostile names", hostile_names(2'000));
    if (only.empty() || only == "extb")
        scroll_through("20,000 beyond U+FFFF, U+20000..", names_of_distinct(0x20000, 20'000));
    return 0;
}
