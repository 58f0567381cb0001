#include "ui/elide.h"

#include <vector>

#include "ui/utf8.h"

namespace zintara::ui {

namespace {

// Byte offsets of the character boundaries of `text`, 0 and text.size() included.
std::vector<size_t> boundaries(std::string_view text) {
    std::vector<size_t> out{0};
    size_t pos = 0;
    while (pos < text.size()) {
        next_codepoint(text, pos);
        out.push_back(pos);
    }
    return out;
}

std::string joined(std::string_view text, size_t head_end, size_t tail_begin) {
    std::string out(text.substr(0, head_end));
    out += kEllipsis;
    out += text.substr(tail_begin);
    return out;
}

// `snap_tail`: the end kept begins at this character where one lies in it.
std::string elide(std::string_view text, float max_width, float head_share, char snap_tail,
                  const TextWidth& width) {
    if (width(text) <= max_width) return std::string(text);
    const std::vector<size_t> cuts = boundaries(text);
    const size_t last = cuts.size() - 1;  // index of text.size()
    const float room = max_width - width(kEllipsis);
    // Character widths summed, then the joined text measured to settle rounding.
    auto span_width = [&](size_t from, size_t to) {
        return to <= from ? 0.0f : width(text.substr(cuts[from], cuts[to] - cuts[from]));
    };
    size_t head = 0;  // characters kept at the start
    while (head < last && span_width(0, head + 1) <= room * head_share) ++head;
    size_t tail = last;  // first character kept at the end
    while (tail > head && span_width(0, head) + span_width(tail - 1, last) <= room) --tail;
    if (snap_tail != '\0') {
        size_t snapped = tail;
        while (snapped < last && text[cuts[snapped]] != snap_tail) ++snapped;
        if (snapped < last) tail = snapped;
    }
    // The end may have left room the start can still take.
    while (head < tail && span_width(0, head + 1) + span_width(tail, last) <= room) ++head;
    std::string out = joined(text, cuts[head], cuts[tail]);
    while (width(out) > max_width && (head > 0 || tail < last)) {
        if (tail < last && (last - tail) >= head) {
            ++tail;
        } else {
            --head;
        }
        out = joined(text, cuts[head], cuts[tail]);
    }
    return out;
}

}  // namespace

std::string elide_middle(std::string_view text, float max_width, float head_share,
                         const TextWidth& width) {
    return elide(text, max_width, head_share, '\0', width);
}

std::string elide_path(std::string_view path, float max_width, const TextWidth& width) {
    // Whole folder names from the end first; the start gets what room is left.
    return elide(path, max_width, 0.0f, '/', width);
}

}  // namespace zintara::ui
