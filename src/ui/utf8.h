#pragma once
// Decoding of UTF-8 that never fails: every byte that is not part of a valid sequence stands
// for U+FFFD, so names that are not UTF-8 can still be shown.

#include <string>
#include <string_view>

namespace zintara::ui {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes one character at `pos` and advances `pos` past it (one byte for an invalid one).
char32_t next_codepoint(std::string_view text, size_t& pos);

template <typename Fn>
void for_each_codepoint(std::string_view text, Fn&& fn) {
    size_t pos = 0;
    while (pos < text.size()) fn(next_codepoint(text, pos));
}

bool is_valid_utf8(std::string_view text);

// The on-screen form of a byte string, as UTF-8 in drawing order: each invalid byte replaced by
// U+FFFD, each line put in visual order with Arabic joined (see bidi.h), and invisible
// formatting characters dropped. Only for showing: the bytes themselves stay the name.
std::string display_text(std::string_view bytes);

// Appends one character (at most U+10FFFF) encoded as UTF-8.
void append_utf8(std::string& out, char32_t c);

}  // namespace zintara::ui
