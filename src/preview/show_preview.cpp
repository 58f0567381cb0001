#include "preview/show_preview.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <system_error>
#include <thread>

#include "preview/load_image.h"
#include "preview/prepare_side.h"
#include "preview/preview_cache.h"
#include "preview/preview_size.h"
#include "ui/busy.h"
#include "ui/widgets.h"

namespace zintara {

namespace {

// One side within a frame: the file, open for this frame only, and what it shows.
struct Side {
    std::optional<PictureFile> file;
    std::shared_ptr<const PreparedSide> shown;  // null until prepared or found kept
    PreparedSide fresh;                         // prepared in this frame
    bool needs_decode() const { return file && file->format() && !shown; }
};

Side open_side(const std::string& path, PreviewCache& cache) {
    Side side;
    auto opened = PictureFile::open(path);
    if (opened) side.file.emplace(std::move(opened.value()));
    if (!side.file || !side.file->format()) {
        side.shown = std::make_shared<const PreparedSide>();  // nothing to read
        return side;
    }
    side.shown = cache.find(side.file->identity(), *side.file->format());
    return side;
}

// Decodes what is not kept, both sides at once when both need it. Only this thread touches
// the toolkit: the other one only reads, decodes and scales.
void prepare(Side& a, Side& b, PreviewCache& cache) {
    const PreviewSettings settings = cache.settings();
    if (a.needs_decode() && b.needs_decode()) {
        std::optional<std::jthread> other;
        try {
            other.emplace([&b, &settings] { b.fresh = prepare_side(*b.file, settings); });
        } catch (const std::system_error&) {
            b.fresh = prepare_side(*b.file, settings);  // no thread to be had: one after the other
        }
        a.fresh = prepare_side(*a.file, settings);
    } else if (a.needs_decode()) {
        a.fresh = prepare_side(*a.file, settings);
    } else if (b.needs_decode()) {
        b.fresh = prepare_side(*b.file, settings);
    }
    for (Side* side : {&a, &b}) {
        if (!side->needs_decode()) continue;
        cache.count_decode();
        side->shown =
            cache.store(side->file->identity(), *side->file->format(), std::move(side->fresh));
    }
}

void unknown_type(ui::UiContext& ui) { ui::label(ui, "Unknown type"); }

void lay_out(ui::UiContext& ui, const std::string& path, const PreparedSide& side) {
    if (!side.loads) return unknown_type(ui);
    const float height = preview_height(side.size.width, side.size.height);
    // The registry takes its own copy: the kept pixels stay for later frames.
    const ui::TextureHandle texture = ui.textures.register_texture(path, side.pixels);
    ui::image(ui, texture, ImVec2(kPreviewWidth, height));
    ui.textures.release(texture);
}

// The toolkit measures a newly shown tooltip in a frame it does not display. That frame needs
// only the pictures' sizes: kept ones, or what the headers say.
bool measuring_only() { return ImGui::GetCurrentWindowRead()->Hidden; }

void measure_side(ui::UiContext& ui, const std::string& path, PreviewCache& cache) {
    auto file = PictureFile::open(path);
    if (!file || !file.value().format()) return unknown_type(ui);
    std::optional<image::ImageSize> size;
    if (auto kept = cache.find(file.value().identity(), *file.value().format())) {
        if (kept->loads) size = kept->size;
    } else if (auto probed = load_image_size(file.value())) {
        size = probed.value();
    }
    if (!size || size->width == 0 || size->height == 0) return unknown_type(ui);
    ImGui::Dummy(ImVec2(kPreviewWidth, preview_height(size->width, size->height)));
}

void between_sides(ui::UiContext& ui) {
    ImGui::SameLine();
    ui::separator(ui, ui::SeparatorDirection::Vertical);
    ImGui::SameLine();
}

}  // namespace

void show_preview(ui::UiContext& ui, const std::string& full_path_a,
                  const std::string& full_path_b) {
    // Without a cache from the window, one that lasts this call: every frame decodes again.
    std::optional<PreviewCache> own_cache;
    PreviewCache& cache = ui.previews != nullptr ? *ui.previews : own_cache.emplace();
    cache.use_settings(PreviewSettings{ui.display_scale, ui.textures.max_texture_size()});

    if (measuring_only()) {
        measure_side(ui, full_path_a, cache);
        between_sides(ui);
        measure_side(ui, full_path_b, cache);
        return;
    }
    Side a = open_side(full_path_a, cache);
    Side b = open_side(full_path_b, cache);
    {
        // A decode blocks the window; a kept picture is shown at once, with no wait pointer.
        std::optional<ui::BusyScope> busy;
        if (a.needs_decode() || b.needs_decode()) busy.emplace(ui.busy);
        prepare(a, b, cache);
    }
    lay_out(ui, full_path_a, *a.shown);
    between_sides(ui);
    lay_out(ui, full_path_b, *b.shown);
}

}  // namespace zintara
