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

bool GlyphSet::needs_lent_code(char32_t codepoint) {
    return codepoint > kLastCodepoint ||
           (codepoint >= kFirstLentCode && codepoint <= kLastLentCode);
}

char32_t GlyphSet::code_for(char32_t c) {
    if (needs_lent_code(c)) {
        auto known = lent_code_of_.find(c);
        if (known != lent_code_of_.end()) return known->second;
        if (lent_.size() > kLastLentCode - kFirstLentCode) return kReplacementCharacter;
        const char32_t code = kFirstLentCode + static_cast<char32_t>(lent_.size());
        lent_.push_back(c);
        lent_code_of_.emplace(c, code);
        changed_ = true;
        return code;
    }
    if (!seen_[c]) {
        seen_[c] = true;
        changed_ = true;
    }
    return c;
}

void GlyphSet::note(std::string_view utf8) {
    for_each_codepoint(utf8, [this](char32_t c) { code_for(c); });
}

std::string GlyphSet::drawable(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for_each_codepoint(utf8, [&](char32_t c) { append_utf8(out, code_for(c)); });
    return out;
}

bool GlyphSet::take_changed() {
    bool was = changed_;
    changed_ = false;
    return was;
}

bool GlyphSet::contains(char32_t codepoint) const {
    if (needs_lent_code(codepoint)) return lent_code_of_.count(codepoint) != 0;
    return seen_[codepoint];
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
