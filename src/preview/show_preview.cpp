#include "preview/show_preview.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "image_decoders/resize.h"
#include "preview/load_image.h"
#include "preview/preview_size.h"
#include "ui/widgets.h"

namespace zintara {

namespace {

void unknown_type(ui::UiContext& ui) { ui::label(ui, "Unknown type"); }

uint32_t to_pixels(float points, float scale) {
    return static_cast<uint32_t>(std::max(1.0f, std::ceil(points * scale)));
}

// The toolkit measures a newly shown tooltip in a frame it does not display. That frame needs
// only the pictures' sizes, which their headers hold.
bool measuring_only() { return ImGui::GetCurrentWindowRead()->Hidden; }

void measure_side(ui::UiContext& ui, const std::string& path) {
    const auto size = load_image_size_from_path(path);
    if (!size || size.value().width == 0 || size.value().height == 0) return unknown_type(ui);
    ImGui::Dummy(ImVec2(kPreviewWidth, preview_height(size.value().width, size.value().height)));
}

void picture_side(ui::UiContext& ui, const std::string& path) {
    // Pixels beyond what the screen shows are not needed: decoders that can, decode smaller.
    const uint32_t wanted_width = to_pixels(kPreviewWidth, ui.display_scale);
    const uint32_t max_side = ui.textures.max_texture_size();
    auto decoded = load_image_from_path(
        path, image::DecodeRequest{std::min(wanted_width, max_side), max_side});
    if (!decoded) return unknown_type(ui);
    const image::ImageSize size = decoded.value().size;
    if (size.width == 0 || size.height == 0 || decoded.value().rgba.pixels.empty()) {
        return unknown_type(ui);
    }

    const float height = preview_height(size.width, size.height);
    image::RgbaImage pixels = image::downscale_to_fit(
        std::move(decoded.value().rgba), std::min(wanted_width, max_side),
        std::min(to_pixels(height, ui.display_scale), max_side));

    const ui::TextureHandle texture = ui.textures.register_texture(path, std::move(pixels));
    ui::image(ui, texture, ImVec2(kPreviewWidth, height));
    ui.textures.release(texture);
}

void side(ui::UiContext& ui, const std::string& path) {
    if (measuring_only()) {
        measure_side(ui, path);
    } else {
        picture_side(ui, path);
    }
}

}  // namespace

void show_preview(ui::UiContext& ui, const std::string& full_path_a,
                  const std::string& full_path_b) {
    side(ui, full_path_a);
    ImGui::SameLine();
    ui::separator(ui, ui::SeparatorDirection::Vertical);
    ImGui::SameLine();
    side(ui, full_path_b);
}

}  // namespace zintara
