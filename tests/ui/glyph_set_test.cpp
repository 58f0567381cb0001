#include "ui/glyph_set.h"

#include <gtest/gtest.h>

#include <vector>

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

TEST(GlyphSet, InvalidBytesNeedOnlyTheReplacementAndAstralCharactersAreIgnored) {
    GlyphSet glyphs;
    glyphs.note("caf\xE9 \xFF");
    EXPECT_FALSE(glyphs.take_changed());
    glyphs.note("\xF0\x9F\x98\x80");  // beyond the 16-bit characters the toolkit renders
    EXPECT_FALSE(glyphs.take_changed());
    EXPECT_FALSE(glyphs.contains(0x1F600));
}

}  // namespace
}  // namespace zintara::ui
