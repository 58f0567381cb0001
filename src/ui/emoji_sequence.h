#pragma once
// Emoji sequences: several characters that a colour emoji font may draw as one picture (a flag
// from two regional indicators, a family joined by zero-width joiners, a skin tone, a keycap,
// an emoji presentation selector).

#include <string_view>

namespace zintara::ui {

// How many characters from `at` on form one emoji sequence; 1 when `text[at]` starts none.
// Only the shape is checked: whether a font has a glyph for it is the font's business.
size_t emoji_sequence_length(std::u32string_view text, size_t at);

}  // namespace zintara::ui
