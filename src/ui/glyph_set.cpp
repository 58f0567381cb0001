/*
 * Turns text into what a toolkit with 16-bit characters can draw, and measures it without relying
 * on the atlas. Both paths split the text into the same units, single characters or whole emoji
 * sequences. Drawing maps each unit to a code, lending one from the private-use range where
 * needed, and notes the codes the atlas must supply; measuring lends and notes nothing. The frame
 * counter ties it together: a code drawn in the current frame is not taken back, so next_frame
 * must run between frames.
 */
#include "ui/glyph_set.h"

#include <cmath>

#include "ui/emoji_sequence.h"
#include "ui/utf8.h"

namespace zintara::ui {

namespace {

// The toolkit is built with 16-bit characters: only the Basic Multilingual Plane renders.
constexpr char32_t kLastCodepoint = 0xFFFF;
constexpr char32_t kEllipsisCharacter = 0x2026;
constexpr char32_t kFirstControlPicture = 0x2400;
constexpr char32_t kLastControlPicture = 0x2426;

std::u32string codepoints_of(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for_each_codepoint(utf8, [&out](char32_t c) { out.push_back(c); });
    return out;
}

}  // namespace

// Must agree with fixed_ranges: code_for does not note a character accepted here, so one missing
// from those ranges would never be requested for the atlas.
bool GlyphSet::always_in_atlas(char32_t c) {
    return (c >= 0x20 && c <= 0xFF) || c == kReplacementCharacter || c == kEllipsisCharacter ||
           (c >= kFirstControlPicture && c <= kLastControlPicture);
}

std::vector<ImWchar> GlyphSet::fixed_ranges() {
    return {0x0020,
            0x00FF,
            static_cast<ImWchar>(kEllipsisCharacter),
            static_cast<ImWchar>(kEllipsisCharacter),
            static_cast<ImWchar>(kFirstControlPicture),
            static_cast<ImWchar>(kLastControlPicture),
            static_cast<ImWchar>(kReplacementCharacter),
            static_cast<ImWchar>(kReplacementCharacter),
            0};
}

bool GlyphSet::needs_lent_code(char32_t c) {
    return c > kLastCodepoint || (c >= kFirstLentCode && c <= kLastLentCode);
}

// The unit passed to `fn` is one buffer reused for the whole text, so a callback that keeps it
// must copy it, as lend does.
template <typename Fn>
void GlyphSet::for_each_unit(std::string_view utf8, const ImFont* font, Fn&& fn) {
    const std::u32string text = codepoints_of(utf8);
    std::u32string unit;
    size_t at = 0;
    while (at < text.size()) {
        const size_t length = emoji_sequence_length(text, at);
        // A sequence no font draws as one picture is drawn as its characters.
        if (length > 1 && source_ != nullptr &&
            source_->advance(font, std::u32string_view(text).substr(at, length)) >= 0.0f) {
            unit.assign(text, at, length);
            fn(unit);
            at += length;
            continue;
        }
        // Only one character is consumed, so the rest of a refused sequence is examined again and
        // may still hold a shorter one that a font draws.
        unit.assign(1, text[at]);
        fn(unit);
        ++at;
    }
}

ImWchar GlyphSet::lend(const std::u32string& unit) {
    size_t slot = lent_.size();
    // The range holds 0xF8FF - 0xE000 + 1 = 6400 codes, so slots run from 0 to 6399 and a size of
    // 6400 means none is unused.
    if (slot > kLastLentCode - kFirstLentCode) {
        // Every code is out: take back the one drawn longest ago, unless this frame drew it.
        slot = 0;
        for (size_t i = 1; i < lent_.size(); ++i) {
            if (lent_[i].last_drawn < lent_[slot].last_drawn) slot = i;
        }
        // If even the oldest was drawn in this frame, all were; reusing one would change text
        // already prepared.
        if (lent_[slot].last_drawn >= frame_) return static_cast<ImWchar>(kReplacementCharacter);
        // Erased while the slot still holds the old unit, which is the map's key.
        lent_code_of_.erase(lent_[slot].unit);
        reclaimed_.push_back(static_cast<ImWchar>(kFirstLentCode + slot));
        lent_[slot] = Lent{unit, frame_};
    } else {
        lent_.push_back(Lent{unit, frame_});
    }
    const auto code = static_cast<ImWchar>(kFirstLentCode + slot);
    lent_code_of_.emplace(unit, code);
    return code;
}

ImWchar GlyphSet::code_for(const std::u32string& unit, const ImFont* font) {
    const char32_t first = unit[0];
    if (unit.size() == 1 && !needs_lent_code(first)) {
        if (!always_in_atlas(first)) note_drawn(font, static_cast<ImWchar>(first));
        return static_cast<ImWchar>(first);
    }
    ImWchar code = 0;
    auto known = lent_code_of_.find(unit);
    if (known != lent_code_of_.end()) {
        code = known->second;
        // Renewing the stamp keeps lend from taking this code back during the frame.
        lent_[code - kFirstLentCode].last_drawn = frame_;
    } else {
        code = lend(unit);
        if (code == kReplacementCharacter) return code;
    }
    // A unit has one code whatever the font, but is noted per font, since each needs its own
    // glyph.
    note_drawn(font, code);
    return code;
}

void GlyphSet::note_drawn(const ImFont* font, ImWchar code) {
    size_t index = 0;
    while (index < fonts_.size() && fonts_[index] != font) ++index;
    if (index == fonts_.size()) fonts_.push_back(font);
    // The code fills the low 16 bits and the font's index the rest: index 1 with code 0xE000 gives
    // 0x1E000. Fonts are never removed, so indices stay stable.
    const uint64_t key = (static_cast<uint64_t>(index) << 16) | code;
    if (drawn_keys_.insert(key).second) drawn_.push_back(DrawnGlyph{font, code});
}

std::string GlyphSet::drawable(std::string_view utf8, const ImFont* font) {
    std::string out;
    out.reserve(utf8.size());
    for_each_unit(utf8, font,
                  [&](const std::u32string& unit) { append_utf8(out, code_for(unit, font)); });
    return out;
}

float GlyphSet::width(std::string_view utf8, const ImFont* font, float font_size) {
    if (font == nullptr) return 0.0f;
    float pixels = 0.0f;
    for_each_unit(utf8, font, [&](const std::u32string& unit) {
        const char32_t first = unit[0];
        if (first == '\r') return;  // the toolkit skips it
        // The size check keeps a sequence from being measured as its first character alone.
        if (unit.size() == 1 && (first < 0x20 || always_in_atlas(first))) {
            pixels += font->GetCharAdvance(static_cast<ImWchar>(first));
            return;
        }
        const float advance = source_ != nullptr ? source_->advance(font, unit) : -1.0f;
        pixels += advance >= 0.0f ? advance : font->FallbackAdvanceX;
    });
    // Rounded up as the toolkit rounds its own measurements.
    return std::floor(pixels * font_size / font->FontSize + 0.95f);
}

std::u32string GlyphSet::unit_of(ImWchar code) const {
    const size_t slot = static_cast<size_t>(code) - kFirstLentCode;
    // For a code below the range the subtraction wraps to a huge slot; such codes, and those not
    // lent, stand for themselves.
    if (code >= kFirstLentCode && slot < lent_.size()) return lent_[slot].unit;
    return std::u32string(1, code);
}

std::vector<ImWchar> GlyphSet::take_reclaimed() {
    std::vector<ImWchar> out;
    out.swap(reclaimed_);
    return out;
}

void GlyphSet::next_frame() {
    ++frame_;
    drawn_.clear();
    drawn_keys_.clear();
}

bool GlyphSet::contains(char32_t c) const {
    if (always_in_atlas(c)) return true;
    // A lent character counts even if this frame has not drawn it, unlike the ordinary ones below.
    if (needs_lent_code(c)) return lent_code_of_.count(std::u32string(1, c)) != 0;
    for (const DrawnGlyph& glyph : drawn_) {
        if (glyph.code == c) return true;
    }
    return false;
}

}  // namespace zintara::ui
