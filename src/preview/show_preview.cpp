#include "preview/show_preview.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <optional>

#include "preview/load_image.h"
#include "preview/prepare_side.h"
#include "preview/preview_cache.h"
#include "preview/preview_size.h"
#include "preview/preview_work.h"
#include "preview/side_caption.h"
#include "ui/busy.h"
#include "ui/widgets.h"

namespace zintara {

namespace {

// The size a placeholder takes until the header tells the picture's own: a common photo shape.
constexpr image::ImageSize kUnknownSize{4, 3};

// The toolkit measures a newly shown tooltip in a frame it does not display. That frame needs
// only the pictures' sizes: kept ones, or what the headers say.
bool measuring_only() { return ImGui::GetCurrentWindowRead()->Hidden; }

// Without a room: one side as this thread reads it now, the file opened in every frame.
struct InlineSide {
    std::optional<PictureFile> file;
    std::shared_ptr<const PreparedSide> kept;
    bool needs_decode() const { return file && file->format() && !kept; }
};

InlineSide open_side(const std::string& path, PreviewCache& cache) {
    InlineSide side;
    auto opened = PictureFile::open(path);
    if (opened) side.file.emplace(std::move(opened.value()));
    if (side.file && side.file->format()) {
        side.kept = cache.find(side.file->identity(), *side.file->format());
    }
    return side;
}

SideView view_of(const std::shared_ptr<const PreparedSide>& side) {
    if (!side || !side->loads) return {};
    return SideView{SideView::Kind::Picture, side->size, side};
}

// The measuring frame reads only the header of a file that is not kept.
SideView measured(InlineSide& side) {
    if (!side.needs_decode()) return view_of(side.kept);
    const auto size = load_image_size(*side.file);
    if (!size || size.value().width == 0 || size.value().height == 0) return {};
    return SideView{SideView::Kind::Placeholder, size.value(), nullptr};
}

SideView prepared(InlineSide& side, const std::string& path, PreviewCache& cache) {
    if (!side.needs_decode()) return view_of(side.kept);
    cache.count_decode();
    const FileState identity = side.file->identity();
    const image::Format format = *side.file->format();
    return view_of(cache.store(identity, format, prepare_side(*side.file, cache.settings()), path));
}

void unknown_type(ui::UiContext& ui) { ui::label(ui, "Unknown type"); }

ImVec2 shown_size(const SideView& view) {
    const image::ImageSize size = view.size.width == 0 ? kUnknownSize : view.size;
    return ImVec2(kPreviewWidth, preview_height(size.width, size.height));
}

// A dim rectangle where the picture will be, until it is ready.
void placeholder(ui::UiContext& ui, ImVec2 size) {
    const ImVec2 top_left = ImGui::GetCursorScreenPos();
    ImGui::Dummy(size);
    const ImVec2 bottom_right(top_left.x + size.x, top_left.y + size.y);
    // The frame colour made opaque and darker: nothing shows through, nothing draws the eye.
    const ImVec4 frame = ImGui::GetStyleColorVec4(ImGuiCol_FrameBg);
    const ImVec4 dim(frame.x * 0.6f, frame.y * 0.6f, frame.z * 0.6f, 1.0f);
    ImGui::GetWindowDrawList()->AddRectFilled(top_left, bottom_right, ImGui::GetColorU32(dim));
    if (ui.recorder != nullptr) {
        ui.recorder->widgets.push_back(
            ui::RecordedWidget{ui::WidgetKind::Image, "placeholder", top_left, bottom_right, true});
    }
}

void lay_out_picture(ui::UiContext& ui, const std::string& path, const SideView& view) {
    if (view.kind == SideView::Kind::Unknown) return unknown_type(ui);
    const ImVec2 size = shown_size(view);
    if (measuring_only()) return ImGui::Dummy(size);
    if (view.kind == SideView::Kind::Placeholder) return placeholder(ui, size);
    // Every frame that shows the picture registers it; its digest, made once with the pixels,
    // lets the registry hand back last frame's texture without reading them again.
    const ui::TextureHandle texture =
        ui.textures.register_texture(path, view.picture->pixels, view.picture->content);
    ui::image(ui, texture, size);
    ui.textures.release(texture);
}

// The picture with its caption under it, as one block beside the other side's.
void lay_out(ui::UiContext& ui, const std::string& path, const SideView& view,
             const std::optional<FileState>& state) {
    ImGui::BeginGroup();
    lay_out_picture(ui, path, view);
    const image::ImageSize size =
        view.kind == SideView::Kind::Unknown ? image::ImageSize{} : view.size;
    const std::string caption =
        side_caption(size, state ? std::optional<int64_t>(state->size) : std::nullopt);
    if (!caption.empty()) ui::label(ui, caption);
    ImGui::EndGroup();
}

void between_sides(ui::UiContext& ui) {
    ImGui::SameLine();
    ui::separator(ui, ui::SeparatorDirection::Vertical);
    ImGui::SameLine();
}

}  // namespace

PreviewSeen show_preview(ui::UiContext& ui, const std::string& full_path_a,
                         const std::string& full_path_b) {
    // Without a cache from the window, one that lasts this call: every frame decodes again.
    std::optional<PreviewCache> own_cache;
    PreviewCache& cache = ui.previews != nullptr ? *ui.previews : own_cache.emplace();
    cache.use_settings(PreviewSettings{ui.display_scale, ui.textures.max_texture_size()});

    SideView a;
    SideView b;
    PreviewSeen seen;
    if (ui.room != nullptr) {
        // Nothing here reads the files: the room's jobs do, and the pictures follow when ready.
        a = cache.work().want(*ui.room, cache, full_path_a, background::Priority::Visible);
        b = cache.work().want(*ui.room, cache, full_path_b, background::Priority::Visible);
        // A user who moves the pointer over a name looks at it: the files are checked again.
        const ImVec2 moved = ImGui::GetIO().MouseDelta;
        if (moved.x != 0.0f || moved.y != 0.0f) {
            cache.work().look_again(*ui.room, full_path_a);
            cache.work().look_again(*ui.room, full_path_b);
        }
        seen = PreviewSeen{cache.work().seen(full_path_a), cache.work().seen(full_path_b)};
    } else {
        InlineSide side_a = open_side(full_path_a, cache);
        InlineSide side_b = open_side(full_path_b, cache);
        if (side_a.file) seen.a = side_a.file->identity();
        if (side_b.file) seen.b = side_b.file->identity();
        if (measuring_only()) {
            a = measured(side_a);
            b = measured(side_b);
        } else {
            // A decode blocks the window; a kept picture is shown at once, with no wait pointer.
            std::optional<ui::BusyScope> busy;
            if (side_a.needs_decode() || side_b.needs_decode()) busy.emplace(ui.busy);
            a = prepared(side_a, full_path_a, cache);
            b = prepared(side_b, full_path_b, cache);
        }
    }
    lay_out(ui, full_path_a, a, seen.a);
    between_sides(ui);
    lay_out(ui, full_path_b, b, seen.b);
    return seen;
}

void prepare_ahead(ui::UiContext& ui, const std::vector<std::string>& full_paths) {
    if (ui.room == nullptr || ui.previews == nullptr) return;  // inline work would block
    ui.previews->work().ahead(*ui.room, *ui.previews, full_paths);
}

void settle_previews(ui::UiContext& ui) {
    if (ui.previews != nullptr) ui.previews->work().settle(*ui.previews);
}

}  // namespace zintara
