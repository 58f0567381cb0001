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

// The on-screen form of a byte string, on one line, as UTF-8 in drawing order: each invalid byte
// replaced by U+FFFD, control characters by visible stand-ins (see visible_chars.h), each line
// of the text put in visual order with Arabic joined (see bidi.h), and invisible formatting
// characters dropped. A text made only of blank characters shows each of them by a stand-in.
// Only for showing: the bytes themselves stay the name.
std::string display_text(std::string_view bytes);

// Whether the display form leaves out what the bytes are: they are not valid UTF-8, or hold
// control characters or blank ones other than the plain space, or nothing but blank ones.
bool display_hides_bytes(std::string_view bytes);

// The bytes written out: printable ASCII as it is but for the space and the backslash, every
// other byte as \xHH.
std::string escaped_bytes(std::string_view bytes);

// Appends one character (at most U+10FFFF) encoded as UTF-8.
void append_utf8(std::string& out, char32_t c);
// Appends each character of `text` encoded as UTF-8.
void append_utf8(std::string& out, std::u32string_view text);

}  // namespace zintara::ui
