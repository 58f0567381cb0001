#pragma once
// Stand-ins for the characters that would break a name's one line, or show as nothing at all, so
// that every name is drawn on one line and two different names never look alike.

#include <optional>
#include <string>

namespace zintara::ui {

// A control character's visible stand-in; nothing for any other character. C0 controls and DEL
// show as their Control Pictures (␊ for a newline, ␉ for a tab, ␡ for DEL). C1 controls and the
// line and paragraph separators (U+2028, U+2029) have no picture: they show escaped, as \u{85}.
std::optional<std::u32string> control_stand_in(char32_t c);

// Characters that show as empty room or as nothing: spaces of every width, the Hangul fillers,
// the blank Braille pattern, the soft hyphen and the invisible formatting characters.
bool is_blank(char32_t c);

// How a blank character shows in a name made only of them: a space as ␣ (U+2423, which the body
// font has), any other escaped, as \u{A0} for a no-break space.
std::u32string blank_stand_in(char32_t c);

// The escaped form of a character: \u{ and its code in upper-case hexadecimal, then }.
std::u32string escaped_char(char32_t c);

}  // namespace zintara::ui
