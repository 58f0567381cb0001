#include "ui/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zintara::ui {
namespace {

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

}  // namespace
}  // namespace zintara::ui
