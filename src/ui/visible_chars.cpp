#include "ui/visible_chars.h"

#include <array>
#include <utility>

#include "ui/bidi.h"

namespace zintara::ui {

namespace {

constexpr char32_t kControlPictures = 0x2400;  // U+2400 + code for each C0 control
constexpr char32_t kDeletePicture = 0x2421;
constexpr char32_t kOpenBox = 0x2423;  // the usual symbol for a space that must be seen

}  // namespace

std::u32string escaped_char(char32_t c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::u32string digits;
    do {
        digits.insert(digits.begin(), static_cast<char32_t>(kHex[c & 0xF]));
        c >>= 4;
    } while (c != 0);
    if (digits.size() < 2) digits.insert(digits.begin(), U'0');
    return U"\\u{" + digits + U"}";
}

std::optional<std::u32string> control_stand_in(char32_t c) {
    if (c < 0x20) return std::u32string(1, kControlPictures + c);
    if (c == 0x7F) return std::u32string(1, kDeletePicture);
    if ((c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029) return escaped_char(c);
    return std::nullopt;
}

bool is_blank(char32_t c) {
    static constexpr std::array<std::pair<char32_t, char32_t>, 11> kRanges = {{
        {0x0020, 0x0020},  // space
        {0x00A0, 0x00A0},  // no-break space
        {0x00AD, 0x00AD},  // soft hyphen
        {0x115F, 0x1160},  // Hangul choseong and jungseong fillers
        {0x1680, 0x1680},  // Ogham space mark
        {0x2000, 0x200A},  // the typographic spaces
        {0x202F, 0x202F},  // narrow no-break space
        {0x205F, 0x205F},  // medium mathematical space
        {0x2800, 0x2800},  // blank Braille pattern
        {0x3000, 0x3000},  // ideographic space
        {0x3164, 0x3164},  // Hangul filler
    }};
    for (const auto& [first, last] : kRanges) {
        if (c >= first && c <= last) return true;
    }
    return c == 0xFFA0 || is_invisible_format(c);  // halfwidth Hangul filler
}

std::u32string blank_stand_in(char32_t c) {
    if (c == U' ') return std::u32string(1, kOpenBox);
    return escaped_char(c);
}

}  // namespace zintara::ui
