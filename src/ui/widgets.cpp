/*
 * Draws the application's labels, buttons, check boxes, images and separators through Dear ImGui
 * and, when a recorder is set, logs what was laid out. A widget function calls the toolkit first
 * and then record(), which reads the toolkit's last item, so no other item may come between the
 * two. Widgets that can be activated also wrap their toolkit call in a before_button / add_button
 * pair on the focus order, whose answer replaces the toolkit's own click. Drawn text may be a
 * substitute form, while the recorder gets the caller's text.
 */
#include "ui/widgets.h"

#include <imgui_internal.h>

#include <algorithm>
#include <string>

namespace zintara::ui {

namespace {

// Takes rectangle and id from the last item, but the disabled flag from the current flag stack, so
// it must run before the caller's ImGui::EndDisabled.
void record(UiContext& ui, WidgetKind kind, std::string_view text) {
    if (ui.recorder == nullptr) return;
    const ImGuiWindow* window = ImGui::GetCurrentWindowRead();
    RecordedWidget widget{kind, std::string(text), ImGui::GetItemRectMin(),
                          ImGui::GetItemRectMax()};
    widget.in_tooltip = (window->Flags & ImGuiWindowFlags_Tooltip) != 0;
    widget.id = ImGui::GetItemID();
    widget.window = window->ID;
    widget.disabled = (GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled) != 0;
    // Plain text has id 0, and NavId is 0 too when nothing has the focus; without the first test
    // such text would count as focused.
    widget.focused = widget.id != 0 && GImGui->NavId == widget.id;
    widget.row = ui.recorder->current_row;
    const ImGuiWindow* root = window->RootWindow;
    if ((root->Flags & ImGuiWindowFlags_Modal) != 0) {
        widget.in_modal = true;
        // The first widget laid out inside the modal fills this in, and later ones leave it alone.
        // A name without "##" is kept whole, since find then gives npos.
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

void mark_news(UiContext& ui, std::string_view news) {
    // Works on the newest recorded widget, so it must be called directly after the widget it is
    // meant for.
    if (ui.recorder == nullptr || ui.recorder->widgets.empty()) return;
    RecordedWidget& widget = ui.recorder->widgets.back();
    widget.news = news.empty() ? widget.text : std::string(news);
}

float text_width(UiContext& ui, std::string_view text) {
    return ui.glyphs.width(text, ImGui::GetFont(), ImGui::GetFontSize());
}

void label(UiContext& ui, std::string_view text) {
    // The end pointer is passed along, so a "##" in the text is drawn rather than cut off as in a
    // button's caption.
    const std::string shown = ui.glyphs.drawable(text, ImGui::GetFont());
    ImGui::TextUnformatted(shown.data(), shown.data() + shown.size());
    record(ui, WidgetKind::Label, text);
}

void mono_label(UiContext& ui, std::string_view text) {
    // Pushed before drawable(), which is given whatever font is current.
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
        // The id must be computed under the same id stack as the button below, or the two would
        // not match. A caption of 60 by 14 with padding 4 and 3 gives 68 by 20.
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

bool activatable_label(UiContext& ui, std::string_view text, std::string_view id) {
    const std::string shown = ui.glyphs.drawable(text, ImGui::GetFont());
    const std::string key(id);
    const ImGuiID item = ImGui::GetID(key.c_str());
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // Measured on the drawable form, which is what gets painted, not on the caller's text.
    const ImVec2 size = ImGui::CalcTextSize(shown.data(), shown.data() + shown.size());
    // Where a plain label would stand, on the line's text baseline.
    const ImVec2 at(window->DC.CursorPos.x,
                    window->DC.CursorPos.y + window->DC.CurrLineTextBaseOffset);
    if (ui.focus != nullptr) ui.focus->before_button(item, size);
    const ImRect rect(at, ImVec2(at.x + size.x, at.y + size.y));
    ImGui::ItemSize(size, 0.0f);
    bool pressed = false;
    // False when the item is clipped: nothing is drawn or pressed, yet add_button below still runs
    // to complete the pair.
    if (ImGui::ItemAdd(rect, item)) {
        bool hovered = false;
        bool held = false;
        // Acts as the pointer goes down, as a click on a text is taken; holds nothing after.
        pressed = ImGui::ButtonBehavior(
            rect, item, &hovered, &held,
            ImGuiButtonFlags_PressedOnClick | ImGuiButtonFlags_NoHoldingActiveId);
        ImGui::RenderNavHighlight(rect, item);
        window->DrawList->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), shown.data(),
                                  shown.data() + shown.size());
    }
    if (ui.focus != nullptr) pressed = ui.focus->add_button(pressed);
    record(ui, WidgetKind::Label, text);
    if (ui.recorder != nullptr) ui.recorder->widgets.back().activatable = true;
    return pressed;
}

bool checkbox(UiContext& ui, std::string_view caption, std::string_view id, bool& checked) {
    // The toolkit hashes only the part from "###" on, so "Identical 2" may become "Identical 3"
    // without the id changing.
    std::string label(caption);
    label.append("###").append(id);
    if (ui.focus != nullptr) {
        // The size the toolkit's check box takes: the box, the gap and the caption.
        const ImGuiStyle& style = ImGui::GetStyle();
        const float box = ImGui::GetFrameHeight();
        const ImVec2 caption_size = ImGui::CalcTextSize(label.c_str(), nullptr, true);
        const float gap = caption_size.x > 0.0f ? style.ItemInnerSpacing.x : 0.0f;
        ui.focus->before_button(
            ImGui::GetID(label.c_str()),
            ImVec2(box + gap + caption_size.x,
                   std::max(box, caption_size.y + 2.0f * style.FramePadding.y)));
    }
    // The toolkit flips its own copy; the flip that counts is the one the focus order reports.
    bool shown = checked;
    // The mark is painted here, so a flip that only the focus order reports shows from the next
    // frame on.
    bool pressed = ImGui::Checkbox(label.c_str(), &shown);
    if (ui.focus != nullptr) pressed = ui.focus->add_button(pressed);
    if ((GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled) != 0) pressed = false;
    if (pressed) checked = !checked;
    record(ui, WidgetKind::Button, caption);
    if (ui.recorder != nullptr) {
        ui.recorder->widgets.back().checkable = true;
        // Read after the flip, so the log holds the new state.
        ui.recorder->widgets.back().checked = checked;
    }
    return pressed;
}

void image(UiContext& ui, const TextureHandle& texture, ImVec2 size) {
    ImGui::Image(texture.id, size);
    record(ui, WidgetKind::Image, "image");
}

void separator(UiContext& ui, SeparatorDirection direction) {
    // The public Separator() takes no direction, so the vertical line needs the internal call.
    if (direction == SeparatorDirection::Vertical) {
        ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
    } else {
        ImGui::Separator();
    }
    record(ui, WidgetKind::Separator, "");
}

}  // namespace zintara::ui
