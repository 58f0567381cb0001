#include "ui/glyph_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/emoji_sequence.h"
#include "ui/utf8.h"

namespace zintara::ui {
namespace {

std::string utf8_of(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) append_utf8(out, c);
    return out;
}

std::vector<ImWchar> drawn_codes(const GlyphSet& glyphs) {
    std::vector<ImWchar> out;
    for (const DrawnGlyph& glyph : glyphs.drawn()) out.push_back(glyph.code);
    return out;
}

// Fonts as a test wants them: every sequence of regional indicators is one glyph.
class FlagsOnly : public GlyphSource {
  public:
    float advance(const ImFont*, std::u32string_view glyph) override {
        const bool flag = glyph.size() == 2 && glyph[0] >= 0x1F1E6 && glyph[0] <= 0x1F1FF;
        return glyph.size() == 1 || flag ? 10.0f : -1.0f;
    }
};

TEST(GlyphSet, TheFixedSetIsNeverRecordedAndOtherCharactersAreOncePerFrame) {
    GlyphSet glyphs;
    glyphs.next_frame();
    EXPECT_EQ(glyphs.drawable("caf\xC3\xA9 \xE2\x80\xA6 \xE2\x90\x8A", nullptr),
              "caf\xC3\xA9 \xE2\x80\xA6 \xE2\x90\x8A");  // Latin-1, "…", ␊
    EXPECT_TRUE(glyphs.drawn().empty());
    EXPECT_TRUE(glyphs.contains(U'A'));
    EXPECT_FALSE(glyphs.contains(U'日'));

    glyphs.drawable("\xE6\x97\xA5\xE6\x97\xA5\xCE\xB2", nullptr);  // 日日β
    EXPECT_EQ(drawn_codes(glyphs), (std::vector<ImWchar>{0x65E5, 0x3B2}));
    EXPECT_TRUE(glyphs.contains(U'日'));
    glyphs.next_frame();
    EXPECT_TRUE(glyphs.drawn().empty());
    EXPECT_FALSE(glyphs.contains(U'日'));
}

TEST(GlyphSet, InvalidBytesNeedOnlyTheReplacement) {
    GlyphSet glyphs;
    EXPECT_EQ(glyphs.drawable("caf\xE9 \xFF", nullptr), "caf\xEF\xBF\xBD \xEF\xBF\xBD");
    EXPECT_TRUE(glyphs.drawn().empty());
}

TEST(GlyphSet, CharactersBeyond16BitsAndPrivateUseOnesGetStableLentCodes) {
    GlyphSet glyphs;
    // U+1F600, a private-use U+E000 found in a name, U+2000B, then U+1F600 again.
    const std::string text = "\xF0\x9F\x98\x80\xEE\x80\x80\xF0\xA0\x80\x8B\xF0\x9F\x98\x80";
    EXPECT_EQ(glyphs.drawable(text, nullptr), "\xEE\x80\x80\xEE\x80\x81\xEE\x80\x82\xEE\x80\x80");
    EXPECT_EQ(glyphs.lent_count(), 3u);
    EXPECT_EQ(glyphs.unit_of(0xE000), U"\U0001F600");
    EXPECT_EQ(glyphs.unit_of(0xE001), U"\uE000");
    EXPECT_EQ(glyphs.unit_of(0xE002), U"\U0002000B");
    EXPECT_EQ(drawn_codes(glyphs), (std::vector<ImWchar>{0xE000, 0xE001, 0xE002}));
    glyphs.next_frame();
    EXPECT_EQ(glyphs.drawable("\xF0\xA0\x80\x8B", nullptr), "\xEE\x80\x82");
    EXPECT_TRUE(glyphs.contains(0x1F600));
    EXPECT_FALSE(glyphs.contains(0x1F601));
}

TEST(GlyphSet, CodesDrawnLongestAgoAreTakenBackAndThoseOfTheFrameNever) {
    GlyphSet glyphs;
    const char32_t codes = GlyphSet::kLastLentCode - GlyphSet::kFirstLentCode + 1;
    // Every code lent, one frame per hundred characters: U+20000 first, the last ones latest.
    for (char32_t c = 0; c < codes; ++c) {
        if (c % 100 == 0) glyphs.next_frame();
        glyphs.drawable(utf8_of(std::u32string(1, 0x20000 + c)), nullptr);
    }
    ASSERT_EQ(glyphs.lent_count(), codes);
    glyphs.next_frame();
    // U+20001 drawn again now: the next new character takes U+20000's code, then U+20002's.
    EXPECT_EQ(glyphs.drawable("\xF0\xA0\x80\x81", nullptr), "\xEE\x80\x81");
    EXPECT_EQ(glyphs.drawable(utf8_of(U"\U00030000\U00030001"), nullptr),
              "\xEE\x80\x80\xEE\x80\x82");
    EXPECT_EQ(glyphs.take_reclaimed(), (std::vector<ImWchar>{0xE000, 0xE002}));
    EXPECT_TRUE(glyphs.take_reclaimed().empty());
    EXPECT_EQ(glyphs.unit_of(0xE000), U"\U00030000");
    EXPECT_FALSE(glyphs.contains(0x20000));
    EXPECT_TRUE(glyphs.contains(0x20001));
    // Characters beyond what fits are all lent in later frames: none is left without a code.
    for (char32_t c = 0; c < 3 * codes; ++c) {
        if (c % 500 == 0) glyphs.next_frame();
        const std::string shown = glyphs.drawable(utf8_of(std::u32string(1, 0x40000 + c)), nullptr);
        ASSERT_NE(shown, "\xEF\xBF\xBD") << "character " << static_cast<unsigned>(c);
    }
}

TEST(GlyphSet, AFrameThatDrawsMoreThanThereAreCodesShowsTheReplacementForTheRest) {
    GlyphSet glyphs;
    const char32_t codes = GlyphSet::kLastLentCode - GlyphSet::kFirstLentCode + 1;
    std::u32string many;
    for (char32_t c = 0; c < codes; ++c) many += static_cast<char32_t>(0x20000 + c);
    glyphs.drawable(utf8_of(many), nullptr);
    EXPECT_EQ(glyphs.drawable("\xF0\x9F\x98\x80", nullptr), "\xEF\xBF\xBD");
    EXPECT_EQ(glyphs.drawable("\xF0\xA0\x80\x80", nullptr), "\xEE\x80\x80");  // lent before stays
    EXPECT_TRUE(glyphs.take_reclaimed().empty());
}

TEST(GlyphSet, AnEmojiSequenceIsOneLentCodeOnlyWhereAFontDrawsItAsOne) {
    const std::string flag = "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5";  // regional indicators J P
    const std::string family = utf8_of(U"\U0001F468\u200D\U0001F469\u200D\U0001F467");
    GlyphSet without_fonts;
    EXPECT_EQ(without_fonts.drawable(flag, nullptr), "\xEE\x80\x80\xEE\x80\x81");

    FlagsOnly fonts;
    GlyphSet glyphs;
    glyphs.set_source(&fonts);
    EXPECT_EQ(glyphs.drawable(flag + flag, nullptr), "\xEE\x80\x80\xEE\x80\x80");
    EXPECT_EQ(glyphs.unit_of(0xE000), U"\U0001F1EF\U0001F1F5");
    // The family has no glyph of its own here: its people and joiners are drawn one by one.
    EXPECT_EQ(glyphs.drawable(family, nullptr), utf8_of(U"\uE001\u200D\uE002\u200D\uE003"));
}

TEST(EmojiSequence, LengthsOfSequencesAndOfCharactersThatStartNone) {
    const struct {
        std::u32string text;
        size_t at;
        size_t length;
    } cases[] = {
        {U"\U0001F1EF\U0001F1F5x", 0, 2},                        // a flag
        {U"\U0001F1EF\U0001F1F5\U0001F1EB\U0001F1F7", 2, 2},     // the second of two flags
        {U"\U0001F1EFx", 0, 1},                                  // a lone regional indicator
        {U"\U0001F468\u200D\U0001F469\u200D\U0001F467!", 0, 5},  // a family
        {U"\U0001F44D\U0001F3FD", 0, 2},                         // thumbs up, medium skin
        {U"\U0001F469\U0001F3FD\u200D\U0001F4BB", 0, 4},         // a skin tone inside a ZWJ
        {U"\u2764\uFE0F", 0, 2},                                 // red heart, emoji style
        {U"1\uFE0F\u20E3", 0, 3},                                // keycap one
        {U"#\u20E3", 0, 2},                                      // keycap number sign
        {U"12", 0, 1},                                           // digits alone
        {U"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F", 0, 7},
        {U"\u0915\u094D\u200D\u0937", 0, 1},  // a Devanagari joiner is not an emoji's
        {U"\U0001F600\u200D", 0, 1},          // a joiner at the end joins nothing
        {U"a", 1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(emoji_sequence_length(c.text, c.at), c.length) << utf8_of(c.text);
    }
}

}  // namespace
}  // namespace zintara::ui
