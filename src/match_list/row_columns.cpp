#include "match_list/row_columns.h"

#include <algorithm>

#include "matching/date_text.h"
#include "ui/utf8.h"
#include "ui/widgets.h"

namespace zintara {

std::string shown_name(const std::string& name) { return ui::display_text(name); }

std::string kib_text(uint64_t kib) { return std::to_string(kib) + " Kb"; }

void ColumnCache::Widest::add(float text_width) {
    if (text_width > width) {
        width = text_width;
        count = 0;
    }
    if (text_width == width) ++count;
}

bool ColumnCache::Widest::remove(float text_width) {
    if (text_width < width) return true;
    return --count > 0;
}

void ColumnCache::restart(size_t count, bool keep_shown) {
    name_ = size_ = date_ = Widest{};
    next_ = 0;
    done_ = false;
    keep_shown_ = keep_shown;
    if (!keep_shown) shown_ = ColumnWidths{};
    count_ = count;
}

ColumnWidths ColumnCache::measured() const {
    return ColumnWidths{name_.width, 0.0f, size_.width, date_.width};
}

void ColumnCache::measure_step(ui::UiContext& ui, const std::vector<File>& files) {
    auto measure = [&ui](std::string_view text) { return ui::text_width(ui, text); };
    const auto start = std::chrono::steady_clock::now();
    do {
        const size_t end =
            std::min(files.size(), next_ + std::max<size_t>(budget_.pairs_per_step, 1));
        for (; next_ < end; ++next_) {
            const File& file = files[next_];
            name_.add(measure(shown_name(file.name)));
            size_.add(measure(kib_text(file.kib_a())));
            size_.add(measure(kib_text(file.kib_b())));
            date_.add(measure(date_text(file.entry_a)));
            date_.add(measure(date_text(file.entry_b)));
        }
    } while (next_ < files.size() && std::chrono::steady_clock::now() - start < budget_.per_frame);
    done_ = next_ == files.size();
    if (done_ || !keep_shown_) shown_ = measured();
}

const ColumnWidths& ColumnCache::widths(ui::UiContext& ui, const std::vector<File>& files) {
    const ImFont* font = ImGui::GetFont();
    const float font_size = ImGui::GetFontSize();
    if (font_ != font || font_size_ != font_size) {
        // Widths of another font are no guide for this one.
        restart(files.size(), false);
        font_ = font;
        font_size_ = font_size;
    } else if (count_ != files.size()) {
        restart(files.size(), true);
    }
    if (!done_) measure_step(ui, files);
    return shown_;
}

void ColumnCache::removed(ui::UiContext& ui, const File& pair, size_t count) {
    if (!done_ || count_ != count + 1) {
        // Mid-pass the pairs after the removed one moved up: start the pass again.
        restart(count, true);
        return;
    }
    auto measure = [&ui](std::string_view text) { return ui::text_width(ui, text); };
    // Every text is taken out of its count, so none is counted twice later.
    bool still_known = name_.remove(measure(shown_name(pair.name)));
    still_known = size_.remove(measure(kib_text(pair.kib_a()))) && still_known;
    still_known = size_.remove(measure(kib_text(pair.kib_b()))) && still_known;
    still_known = date_.remove(measure(date_text(pair.entry_a))) && still_known;
    still_known = date_.remove(measure(date_text(pair.entry_b))) && still_known;
    if (still_known) {
        count_ = count;
    } else {
        restart(count, true);
    }
}

RowLayout row_layout(const ColumnWidths& widths, float window_width, float name_share) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float gap = style.ItemSpacing.x;
    RowLayout layout;
    // The verdict column comes out of the name's share, so the buttons stay where they were;
    // in a narrow window names keep at least 60 % of their share.
    const float share = std::max(0.0f, window_width * name_share);
    const float verdict_room = widths.verdict > 0.0f ? widths.verdict + gap + 10.0f : 0.0f;
    layout.name_width = std::min(widths.name, std::max(share - verdict_room, 0.6f * share));
    // 10 points between the name, its verdict and its side lines, besides the usual gap.
    layout.verdict_x = layout.name_width + gap + 10.0f;
    layout.label_x = layout.verdict_x;
    if (widths.verdict > 0.0f) layout.label_x += widths.verdict + gap + 10.0f;
    const float label_width = std::max(ImGui::CalcTextSize("A:").x, ImGui::CalcTextSize("B:").x);
    layout.size_x = layout.label_x + label_width + gap;
    layout.size_width = widths.size;
    // Room for the hints on every row, so dates and buttons line up whether a row has them.
    layout.larger_x = layout.size_x + layout.size_width + gap;
    layout.date_x = layout.larger_x + ImGui::CalcTextSize("larger").x + gap;
    // "newer" stands in the 75 points between the date and the button.
    layout.newer_x = layout.date_x + widths.date + gap;
    layout.button_x = layout.date_x + widths.date + gap + 75.0f;
    return layout;
}

}  // namespace zintara
