#include "ui/bidi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/utf8.h"

namespace zintara::ui {
namespace {

std::string hex(const std::u32string& text) {
    std::string out;
    char buffer[16];
    for (char32_t c : text) {
        std::snprintf(buffer, sizeof buffer, "%04X ", static_cast<unsigned>(c));
        out += buffer;
    }
    return out;
}

TEST(Bidi, NamesComeOutInDrawingOrderWithArabicJoined) {
    struct Case {
        const char* what;
        std::u32string logical;
        std::u32string visual;
    };
    const std::vector<Case> cases = {
        {"Latin stays as it is", U"photo (1).jpg", U"photo (1).jpg"},
        // kaf teh beh: initial, medial, final forms, then right to left.
        {"Arabic word", U"\u0643\u062A\u0628", U"\uFE90\uFE98\uFEDB"},
        // seen lam alef meem: lam and alef become one ligature; alef never joins to its left,
        // so meem stands alone.
        {"Arabic with lam-alef", U"\u0633\u0644\u0627\u0645", U"\uFEE1\uFEFC\uFEB3"},
        // An Arabic word inside a Latin name: the name runs left to right, the word inside it
        // right to left.
        {"Arabic in a Latin name", U"photo \u0645\u0644\u0641.jpg",
         U"photo \uFED2\uFEE0\uFEE3.jpg"},
        // Hebrew first: the line runs right to left, the number keeps its own digit order.
        {"Hebrew with digits", U"\u05E7\u05D5\u05D1\u05E5 2024", U"2024 \u05E5\u05D1\u05D5\u05E7"},
        {"Hebrew with an extension", U"\u05E9\u05DC\u05D5\u05DD.txt",
         U"txt.\u05DD\u05D5\u05DC\u05E9"},
        {"brackets mirrored in a right-to-left run", U"(\u05E7\u05D5\u05D1\u05E5)",
         U"(\u05E5\u05D1\u05D5\u05E7)"},
    };
    for (const Case& c : cases) {
        std::u32string shown;
        for (char32_t ch : visual_line(c.logical)) {
            if (!is_invisible_format(ch)) shown += ch;
        }
        EXPECT_EQ(hex(shown), hex(c.visual)) << c.what;
    }
}

TEST(Bidi, DisplayTextDrawsEachLineInVisualOrderAndDropsInvisibleMarks) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"Hebrew", "\xD7\xA7\xD7\x95\xD7\x91\xD7\xA5 2024",
         "2024 \xD7\xA5\xD7\x91\xD7\x95\xD7\xA7"},
        {"direction mark between Latin letters",
         "a\xE2\x80\x8F"
         "b",
         "ab"},
        // The joiners and selectors of an emoji sequence stay: a colour font draws it as one.
        {"emoji presentation selector", "\xE2\x9D\xA4\xEF\xB8\x8F.png",
         "\xE2\x9D\xA4\xEF\xB8\x8F.png"},
        {"family joined by zero-width joiners", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA7 x",
         "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA7 x"},
        {"selector after a letter", "a\xEF\xB8\x8F", "a"},
        {"joiner between letters",
         "a\xE2\x80\x8D"
         "b",
         "ab"},
        {"each line its own paragraph", "\xD7\x90\xD7\x91\nab",
         "\xD7\x91\xD7\x90\xE2\x90\x8A"
         "ab"},
        {"invalid bytes still replaced", "\xD7\x90\xFF", "\xEF\xBF\xBD\xD7\x90"},
    };
    for (const Case& c : cases) EXPECT_EQ(display_text(c.bytes), c.shown) << c.what;
}

}  // namespace
}  // namespace zintara::ui
