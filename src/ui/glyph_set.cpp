#include "ui/glyph_set.h"

#include "ui/utf8.h"

namespace zintara::ui {

namespace {
// The toolkit is built with 16-bit characters: only the Basic Multilingual Plane renders.
constexpr char32_t kLastCodepoint = 0xFFFF;
}  // namespace

GlyphSet::GlyphSet() : seen_(kLastCodepoint + 1, false) {
    // Printable ASCII, Latin-1 and the replacement character are always in the atlas.
    for (char32_t c = 0x20; c <= 0xFF; ++c) seen_[c] = true;
    seen_[kReplacementCharacter] = true;
}

void GlyphSet::note(std::string_view utf8) {
    for_each_codepoint(utf8, [this](char32_t c) {
        if (c > kLastCodepoint || seen_[c]) return;
        seen_[c] = true;
        changed_ = true;
    });
}

bool GlyphSet::take_changed() {
    bool was = changed_;
    changed_ = false;
    return was;
}

bool GlyphSet::contains(char32_t codepoint) const {
    return codepoint <= kLastCodepoint && seen_[codepoint];
}

std::vector<ImWchar> GlyphSet::ranges() const {
    std::vector<ImWchar> out;
    char32_t c = 1;
    while (c <= kLastCodepoint) {
        if (!seen_[c]) {
            ++c;
            continue;
        }
        char32_t first = c;
        while (c + 1 <= kLastCodepoint && seen_[c + 1]) ++c;
        out.push_back(static_cast<ImWchar>(first));
        out.push_back(static_cast<ImWchar>(c));
        ++c;
    }
    out.push_back(0);
    return out;
}

}  // namespace zintara::ui
