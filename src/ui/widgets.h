#pragma once
// The toolkit's standard widgets as the application uses them. Each notes the characters it
// shows (so the font atlas can grow) and reports itself to a test's recorder when one is set.

#include <string_view>

#include "ui/ui_context.h"

namespace zintara::ui {

// The width of a text in the current font, in points, as drawn: the same whichever glyphs the
// atlas holds at the moment.
float text_width(UiContext& ui, std::string_view text);
// A plain text label in the body font.
void label(UiContext& ui, std::string_view text);
// A text label in the monospace font.
void mono_label(UiContext& ui, std::string_view text);
// A button; true in the frame in which it is activated (pointer click or keyboard), never while
// disabled (ImGui::BeginDisabled).
bool button(UiContext& ui, std::string_view caption);
// A text that is also a stop of the focus order, shown as a plain label: a pointer press on it
// or Enter / Space on its focus activates it (true in that frame). `id` keeps its identity.
bool activatable_label(UiContext& ui, std::string_view text, std::string_view id);
// A check box with its caption after it, in the focus order like a button: the pointer or
// Enter / Space on the focus flips `checked`; true in the frame it flips. `id` keeps its
// identity (and the keyboard focus) while the caption changes, as a count in it does.
bool checkbox(UiContext& ui, std::string_view caption, std::string_view id, bool& checked);
// An image of a texture at a size in points, reacting only to hovering.
void image(UiContext& ui, const TextureHandle& texture, ImVec2 size);
// Marks the widget just laid out as news: assistive programs read `news` (its text when
// empty) out as it appears or changes, wherever the keyboard focus is.
void mark_news(UiContext& ui, std::string_view news = {});
enum class SeparatorDirection { Horizontal, Vertical };
// The default separator line: a horizontal rule across the layout, or a vertical one between
// items on one line.
void separator(UiContext& ui, SeparatorDirection direction = SeparatorDirection::Horizontal);

}  // namespace zintara::ui
