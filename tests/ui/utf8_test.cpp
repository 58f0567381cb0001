/*
 * Checks how raw bytes, such as file names that may not be UTF-8, are decoded, drawn as one line
 * of text, and spelled out byte by byte. Each test walks a table of inputs and expected results,
 * and the EXPECT macros let the remaining rows run after a mismatch. The first test fixes the
 * decoding rule of one U+FFFD per invalid byte, and the display tests expect that same replacement
 * in their output. The last test pairs the escaped spelling with the question of whether the
 * display loses information about the bytes.
 */
#include "ui/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zintara::ui {
namespace {

// Gathers the callback's code points into one string, so a row compares their number and order as
// well as their values.
std::u32string decode(std::string_view text) {
    std::u32string out;
    for_each_codepoint(text, [&out](char32_t c) { out.push_back(c); });
    return out;
}

TEST(Utf8, DecodesValidTextAndReplacesEachInvalidByte) {
    struct Case {
        const char* what;
        std::string bytes;
        std::u32string codepoints;
    };
    // A broken sequence is not collapsed into one mark: E6 97 without its third byte gives two
    // U+FFFD, and the surrogate ED A0 80 gives three. After a bad lead byte, decoding resumes at
    // the very next byte, so the x in E6 x survives.
    const std::vector<Case> cases = {
        {"empty", "", U""},
        {"ascii", "ab", U"ab"},
        {"two, three and four bytes", "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80", U"é日😀"},
        {"real U+FFFD", "\xEF\xBF\xBD", U"\uFFFD"},
        {"lone continuation byte", "a\x80z", U"a\uFFFDz"},
        {"Latin-1 byte", "caf\xE9", U"caf\uFFFD"},
        {"truncated sequence at the end", "x\xE6\x97", U"x\uFFFD\uFFFD"},
        {"lead byte followed by ASCII", "\xE6x", U"\uFFFDx"},
        {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"0xFF", "\xFF", U"\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.codepoints) << c.what;
}

TEST(Utf8, DisplayTextKeepsValidTextAndReplacesInvalidBytes) {
    struct Case {
        std::string bytes;
        bool valid;
        std::string shown;
    };
    // A genuine U+FFFD in the input is valid, so finding that character in the shown text does not
    // prove the bytes were invalid.
    const std::vector<Case> cases = {
        {"plain.txt", true, "plain.txt"},
        {"\xE6\x97\xA5\xE6\x9C\xAC.png", true, "\xE6\x97\xA5\xE6\x9C\xAC.png"},
        {"already \xEF\xBF\xBD", true, "already \xEF\xBF\xBD"},
        {"caf\xE9.jpg", false, "caf\xEF\xBF\xBD.jpg"},
        {"\xFF\xFE", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.bytes;
        EXPECT_EQ(display_text(c.bytes), c.shown) << c.bytes;
    }
}

TEST(Utf8, DisplayTextShowsControlAndBlankCharactersOnOneLine) {
    struct Case {
        const char* what;
        std::string bytes;
        std::u32string shown;
    };
    const std::vector<Case> cases = {
        {"newline", "a\nb", U"a\u240Ab"},
        {"newline at the end", "a\n", U"a\u240A"},
        {"tab and carriage return", "x\ty\r", U"x\u2409y\u240D"},
        {"NUL and unit separator",
         std::string("\0\x1F"
                     "z",
                     3),
         U"\u2400\u241Fz"},
        {"DEL", "del\x7F", U"del\u2421"},
        {"C1 next line",
         "a\xC2\x85"
         "b",
         U"a\\u{85}b"},
        {"line and paragraph separators",
         "a\xE2\x80\xA8"
         "b\xE2\x80\xA9",
         U"a\\u{2028}b\\u{2029}"},
        {"only spaces", "   ", U"\u2423\u2423\u2423"},
        {"only a space", " ", U"\u2423"},
        {"spaces and a tab", " \t", U"\u2423\u2409"},
        {"no-break space alone", "\xC2\xA0", U"\\u{A0}"},
        {"zero-width space alone", "\xE2\x80\x8B", U"\\u{200B}"},
        {"ideographic space and a joiner", "\xE3\x80\x80\xE2\x80\x8D", U"\\u{3000}\\u{200D}"},
        {"spaces inside a name stay", "a b .png", U"a b .png"},
        {"zero-width space inside a name is not drawn",
         "a\xE2\x80\x8B"
         "b",
         U"ab"},
        {"invalid byte before a newline", "caf\xE9\n", U"caf\uFFFD\u240A"},
        // Right to left: the picture and the escape stand where the control stood, and the
        // escape reads left to right.
        {"Hebrew around a tab", "\xD7\x90\t\xD7\x91", U"\u05D1\u2409\u05D0"},
        {"Hebrew around a C1 control", "\xD7\x90\xC2\x85\xD7\x91", U"\u05D1\\u{85}\u05D0"},
    };
    for (const Case& c : cases) {
        std::string expected;
        append_utf8(expected, c.shown);
        const std::string shown = display_text(c.bytes);
        EXPECT_EQ(shown, expected) << c.what;
        EXPECT_EQ(shown.find_first_of("\n\r\t"), std::string::npos) << c.what;
    }
}

TEST(Utf8, BytesAreShownEscapedWhereTheDisplayHidesThem) {
    struct Case {
        std::string bytes;
        bool hidden;
        std::string escaped;
    };
    // Space and backslash are escaped even when the display hides nothing; escaping the backslash
    // keeps a literal one from being mistaken for the start of an escape.
    const std::vector<Case> cases = {
        {"plain.png", false, "plain.png"},
        {"a b.png", false, "a\\x20b.png"},
        {"\xE6\x97\xA5.png", false, "\\xE6\\x97\\xA5.png"},
        {"back\\slash", false, "back\\x5Cslash"},
        {"  ", true, "\\x20\\x20"},
        {"a\nb", true, "a\\x0Ab"},
        {"caf\xE9", true, "caf\\xE9"},
        {"no\xC2\xA0"
         "break",
         true, "no\\xC2\\xA0break"},
        {"zero\xE2\x80\x8Bwidth", true, "zero\\xE2\\x80\\x8Bwidth"},
    };
    // The escaped form labels the first check because it stays readable when the bytes hold a
    // newline or invalid UTF-8.
    for (const Case& c : cases) {
        EXPECT_EQ(display_hides_bytes(c.bytes), c.hidden) << c.escaped;
        EXPECT_EQ(escaped_bytes(c.bytes), c.escaped);
    }
}

}  // namespace
}  // namespace zintara::ui
