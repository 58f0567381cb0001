/*
 * Measures one emoji by trying its possible shapes in order: a pair of regional indicators, a
 * keycap, then a pictograph with its modifiers and joined pictographs. Anything else counts as 1,
 * so a caller stepping by the result always moves forward within the text.
 */
#include "ui/emoji_sequence.h"

namespace zintara::ui {

namespace {

constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr char32_t kEmojiPresentation = 0xFE0F;
constexpr char32_t kCombiningKeycap = 0x20E3;

bool is_regional_indicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }
bool is_skin_tone(char32_t c) { return c >= 0x1F3FB && c <= 0x1F3FF; }
bool is_tag(char32_t c) { return c >= 0xE0020 && c <= 0xE007F; }
bool is_keycap_base(char32_t c) { return (c >= '0' && c <= '9') || c == '#' || c == '*'; }

// Characters that can be drawn as emoji: the pictographic blocks and the few symbols outside
// them that emoji fonts carry.
bool is_pictographic(char32_t c) {
    // The first range also holds the regional indicators and skin tones, so flags must be tested
    // before this.
    return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2190 && c <= 0x21FF) ||
           (c >= 0x2300 && c <= 0x23FF) || (c >= 0x25A0 && c <= 0x27BF) ||
           (c >= 0x2900 && c <= 0x297F) || (c >= 0x2B00 && c <= 0x2BFF) || c == 0x00A9 ||
           c == 0x00AE || c == 0x203C || c == 0x2049 || c == 0x2122 || c == 0x2139 || c == 0x24C2 ||
           c == 0x3030 || c == 0x303D || c == 0x3297 || c == 0x3299;
}

// A character that changes the emoji before it rather than standing alone.
bool is_modifier(char32_t c) {
    return c == kEmojiPresentation || is_skin_tone(c) || is_tag(c) || c == kCombiningKeycap;
}

}  // namespace

size_t emoji_sequence_length(std::u32string_view text, size_t at) {
    // Zero is returned only here, at or past the end.
    if (at >= text.size()) return 0;
    const char32_t first = text[at];
    if (is_regional_indicator(first)) {
        // Pairs are counted from `at`, so starting on a flag's second half would pair it with the
        // next flag's first.
        return at + 1 < text.size() && is_regional_indicator(text[at + 1]) ? 2 : 1;
    }
    if (is_keycap_base(first)) {
        if (at + 1 < text.size() && text[at + 1] == kCombiningKeycap) return 2;
        const bool keycap = at + 2 < text.size() && text[at + 1] == kEmojiPresentation &&
                            text[at + 2] == kCombiningKeycap;
        // Without the closing keycap mark the base stands alone, and a selector after it is not
        // counted.
        return keycap ? 3 : 1;
    }
    if (!is_pictographic(first)) return 1;
    size_t end = at + 1;
    while (end < text.size()) {
        if (is_modifier(text[end])) {
            // Woman, skin tone, joiner, rocket: `end` goes from 1 to 2 here, then to 4 below. A
            // joiner with no pictograph after it stays outside the sequence.
            ++end;
        } else if (text[end] == kZeroWidthJoiner && end + 1 < text.size() &&
                   is_pictographic(text[end + 1])) {
            end += 2;
        } else {
            break;
        }
    }
    return end - at;
}

}  // namespace zintara::ui
