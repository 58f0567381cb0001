#include "match_list/row_columns.h"

#include <algorithm>

#include "ui/utf8.h"

namespace zintara {

namespace {

float text_width(const std::string& text) {
    return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
}

}  // namespace

std::string shown_name(const std::string& name) { return ui::display_text(name); }

std::string size_text(uint64_t kib) { return std::to_string(kib) + " Kb"; }

const ColumnWidths& ColumnCache::widths(const std::vector<File>& files) {
    const ImFont* font = ImGui::GetFont();
    const float font_size = ImGui::GetFontSize();
    const int glyph_count = font != nullptr ? font->Glyphs.Size : 0;
    if (valid_ && count_ == files.size() && font_ == font && font_size_ == font_size &&
        glyph_count_ == glyph_count) {
        return widths_;
    }
    widths_ = ColumnWidths{};
    for (const File& file : files) {
        widths_.name = std::max(widths_.name, text_width(shown_name(file.name)));
        widths_.size = std::max(
            {widths_.size, text_width(size_text(file.size_a)), text_width(size_text(file.size_b))});
        widths_.date = std::max({widths_.date, text_width(file.date_a), text_width(file.date_b)});
    }
    valid_ = true;
    count_ = files.size();
    font_ = font;
    font_size_ = font_size;
    glyph_count_ = glyph_count;
    return widths_;
}

RowLayout row_layout(const ColumnWidths& widths, float window_width, float name_share) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float gap = style.ItemSpacing.x;
    RowLayout layout;
    layout.name_width = std::min(widths.name, std::max(0.0f, window_width * name_share));
    // 10 points between the name and its side lines, besides the usual gap.
    layout.label_x = layout.name_width + gap + 10.0f;
    const float label_width = std::max(text_width("A:"), text_width("B:"));
    layout.size_x = layout.label_x + label_width + gap;
    layout.size_width = widths.size;
    layout.date_x = layout.size_x + layout.size_width + gap;
    // 75 points between the date and the button.
    layout.button_x = layout.date_x + widths.date + gap + 75.0f;
    return layout;
}

}  // namespace zintara
