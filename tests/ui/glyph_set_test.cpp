#include "ui/glyph_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/utf8.h"

namespace zintara::ui {
namespace {

TEST(GlyphSet, StartsWithLatin1AndTheReplacementCharacter) {
    GlyphSet glyphs;
    EXPECT_FALSE(glyphs.take_changed());
    const std::vector<ImWchar> expected = {0x20, 0xFF, 0xFFFD, 0xFFFD, 0};
    EXPECT_EQ(glyphs.ranges(), expected);
    EXPECT_TRUE(glyphs.contains(U'A'));
    EXPECT_FALSE(glyphs.contains(U'日'));
}

TEST(GlyphSet, ReportsNewCharactersOnceAndMergesNeighbours) {
    GlyphSet glyphs;
    glyphs.note("plain ASCII and \xC3\xA9");  // nothing new
    EXPECT_FALSE(glyphs.take_changed());

    glyphs.note("\xCE\xB2\xCE\xB1");  // β then α: adjacent, noted out of order
    glyphs.note("\xE6\x97\xA5");      // 日
    EXPECT_TRUE(glyphs.take_changed());
    EXPECT_FALSE(glyphs.take_changed());
    const std::vector<ImWchar> expected = {0x20,   0xFF,   0x3B1,  0x3B2, 0x65E5,
                                           0x65E5, 0xFFFD, 0xFFFD, 0};
    EXPECT_EQ(glyphs.ranges(), expected);

    glyphs.note("\xE6\x97\xA5");  // seen before
    EXPECT_FALSE(glyphs.take_changed());
}

TEST(GlyphSet, InvalidBytesNeedOnlyTheReplacement) {
    GlyphSet glyphs;
    glyphs.note("caf\xE9 \xFF");
    EXPECT_FALSE(glyphs.take_changed());
}

TEST(GlyphSet, CharactersBeyond16BitsAndPrivateUseOnesGetStableLentCodes) {
    GlyphSet glyphs;
    // An emoji twice, a real private-use character, a CJK Extension B ideograph.
    const std::string text =
        "a\xF0\x9F\x98\x80"
        "b\xF0\x9F\x98\x80\xEE\x80\x80\xF0\xA0\x80\x8B";
    EXPECT_EQ(glyphs.drawable(text),
              "a\xEE\x80\x80"
              "b\xEE\x80\x80\xEE\x80\x81\xEE\x80\x82");
    EXPECT_TRUE(glyphs.take_changed());
    EXPECT_EQ(glyphs.lent(), (std::vector<char32_t>{0x1F600, 0xE000, 0x2000B}));
    EXPECT_TRUE(glyphs.contains(0x1F600));
    EXPECT_FALSE(glyphs.contains(0x1F601));
    // The same characters later get the same codes and nothing new to build.
    EXPECT_EQ(glyphs.drawable("\xF0\xA0\x80\x8B"), "\xEE\x80\x82");
    EXPECT_FALSE(glyphs.take_changed());
    // Lent codes never reach the ranges the font loader fills.
    const std::vector<ImWchar> expected = {0x20, 0xFF, 0xFFFD, 0xFFFD, 0};
    EXPECT_EQ(glyphs.ranges(), expected);
}

TEST(GlyphSet, OnceEveryCodeIsLentFurtherCharactersShowTheReplacement) {
    GlyphSet glyphs;
    const char32_t count = GlyphSet::kLastLentCode - GlyphSet::kFirstLentCode + 1;
    std::string many;
    for (char32_t c = 0x20000; c < 0x20000 + count; ++c) append_utf8(many, c);
    glyphs.note(many);
    EXPECT_EQ(glyphs.lent().size(), count);
    EXPECT_EQ(glyphs.drawable("\xF0\x9F\x98\x80"), "\xEF\xBF\xBD");
    EXPECT_EQ(glyphs.drawable("\xF0\xA0\x80\x80"), "\xEE\x80\x80");  // lent before stays
}

}  // namespace
}  // namespace zintara::ui
