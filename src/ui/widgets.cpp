#include "ui/widgets.h"

#include <imgui_internal.h>

#include <string>

namespace zintara::ui {

namespace {

void record(UiContext& ui, WidgetKind kind, std::string_view text) {
    if (ui.recorder == nullptr) return;
    const ImGuiWindow* window = ImGui::GetCurrentWindowRead();
    RecordedWidget widget{kind, std::string(text), ImGui::GetItemRectMin(),
                          ImGui::GetItemRectMax()};
    widget.in_tooltip = (window->Flags & ImGuiWindowFlags_Tooltip) != 0;
    widget.id = ImGui::GetItemID();
    widget.window = window->ID;
    widget.disabled = (GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled) != 0;
    widget.focused = widget.id != 0 && GImGui->NavId == widget.id;
    widget.row = ui.recorder->current_row;
    const ImGuiWindow* root = window->RootWindow;
    if ((root->Flags & ImGuiWindowFlags_Modal) != 0) {
        widget.in_modal = true;
        if (!ui.recorder->dialog) {
            // The title without the part after "##" that only makes it unique.
            const std::string_view name(root->Name);
            ui.recorder->dialog = RecordedDialog{std::string(name.substr(0, name.find("##"))),
                                                 root->Rect().Min, root->Rect().Max};
        }
    }
    ui.recorder->widgets.push_back(std::move(widget));
}

}  // namespace

float text_width(UiContext& ui, std::string_view text) {
    return ui.glyphs.width(text, ImGui::GetFont(), ImGui::GetFontSize());
}

void label(UiContext& ui, std::string_view text) {
    const std::string shown = ui.glyphs.drawable(text, ImGui::GetFont());
    ImGui::TextUnformatted(shown.data(), shown.data() + shown.size());
    record(ui, WidgetKind::Label, text);
}

void mono_label(UiContext& ui, std::string_view text) {
    if (ui.monospace != nullptr) ImGui::PushFont(ui.monospace);
    const std::string shown = ui.glyphs.drawable(text, ImGui::GetFont());
    ImGui::TextUnformatted(shown.data(), shown.data() + shown.size());
    if (ui.monospace != nullptr) ImGui::PopFont();
    record(ui, WidgetKind::MonoLabel, text);
}

bool button(UiContext& ui, std::string_view caption) {
    const std::string text(caption);
    if (ui.focus != nullptr) {
        // The size the toolkit's button takes: its caption and the frame padding around it.
        const ImVec2 caption_size = ImGui::CalcTextSize(text.c_str(), nullptr, true);
        const ImVec2 padding = ImGui::GetStyle().FramePadding;
        ui.focus->before_button(
            ImGui::GetID(text.c_str()),
            ImVec2(caption_size.x + 2.0f * padding.x, caption_size.y + 2.0f * padding.y));
    }
    bool clicked = ImGui::Button(text.c_str());
    if (ui.focus != nullptr) clicked = ui.focus->add_button(clicked);
    // A disabled button takes the focus like any other, but no key presses it.
    if ((GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled) != 0) clicked = false;
    record(ui, WidgetKind::Button, caption);
    return clicked;
}

void image(UiContext& ui, const TextureHandle& texture, ImVec2 size) {
    ImGui::Image(texture.id, size);
    record(ui, WidgetKind::Image, "image");
}

void separator(UiContext& ui, SeparatorDirection direction) {
    if (direction == SeparatorDirection::Vertical) {
        ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
    } else {
        ImGui::Separator();
    }
    record(ui, WidgetKind::Separator, "");
}

}  // namespace zintara::ui
