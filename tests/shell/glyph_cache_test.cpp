// The atlas's glyph cache with the real installed fonts: bounded, least recently drawn glyphs
// make room first, lent codes never run out, widths do not depend on what the atlas holds, and
// emoji sequences become one colour glyph.

#include "shell/glyph_cache.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "fonts_fixture.h"
#include "ui/utf8.h"

namespace zintara::shell {
namespace {

std::string utf8_of(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) ui::append_utf8(out, c);
    return out;
}

std::vector<ImWchar> codes_of(std::string_view drawn) {
    std::vector<ImWchar> out;
    ui::for_each_codepoint(drawn, [&out](char32_t c) { out.push_back(static_cast<ImWchar>(c)); });
    return out;
}

// The width the toolkit measures for what it was given, rounded as it rounds.
float toolkit_width(const ImFont& font, std::string_view drawn) {
    const float width =
        font.CalcTextSizeA(font.FontSize, FLT_MAX, 0.0f, drawn.data(), drawn.data() + drawn.size())
            .x;
    return std::floor(width + 0.95f);
}

class SmallCache : public FontsTest {
  protected:
    SmallCache() { cells_ = 8; }
};

TEST_F(SmallCache, EveryGlyphOfTheFrameIsKeptAndTheLeastRecentlyDrawnMakeRoom) {
    const FontSet set = build(1.0f);
    ImFont* body = set.body;
    ASSERT_NE(body, nullptr);
    const std::u32string old_ones = U"一丁七万丈三上下";  // fill all eight cells
    show(utf8_of(old_ones), body);
    for (char32_t c : old_ones) ASSERT_TRUE(cache_->holds(body, static_cast<ImWchar>(c)));
    show(utf8_of(U"一丁"), body);  // drawn again: recent now

    // Three new ones beside 七: the three drawn longest ago and not now make room.
    show(utf8_of(U"七不与丐"), body);
    for (char32_t c : std::u32string(U"一丁七万丈三上下不与丐")) {
        const bool gone = c == U'万' || c == U'丈' || c == U'三';
        EXPECT_EQ(cache_->holds(body, static_cast<ImWchar>(c)), !gone)
            << "U+" << std::hex << static_cast<unsigned>(c);
        EXPECT_EQ(body->FindGlyphNoFallback(static_cast<ImWchar>(c)) == nullptr, gone);
    }

    // A frame of more glyphs than cells: the cells all go to it, none is taken from it again.
    const std::u32string crowd = U"丑专且丕世丗丘丙业丛";
    const std::string drawn = show(utf8_of(crowd), body);
    int held = 0;
    for (char32_t c : crowd) held += cache_->holds(body, static_cast<ImWchar>(c)) ? 1 : 0;
    EXPECT_EQ(held, cache_->cells());
    EXPECT_EQ(body->FindGlyphNoFallback(U'不'), nullptr);
    // Drawn again next frame, the ones it kept stay and the rest wait for room.
    show(utf8_of(crowd), body);
    held = 0;
    for (char32_t c : crowd) held += cache_->holds(body, static_cast<ImWchar>(c)) ? 1 : 0;
    EXPECT_EQ(held, cache_->cells());
}

TEST_F(FontsTest, BeyondTheLentCodesEveryCharacterAFontHasStillGetsItsGlyph) {
    const FontSet set = build(1.0f);
    ImFont* body = set.body;
    ASSERT_NE(body, nullptr);
    ASSERT_FALSE(catalog_->body.all_faces_with(0x20000).empty()) << "no font for Extension B";
    const char32_t codes = ui::GlyphSet::kLastLentCode - ui::GlyphSet::kFirstLentCode + 1;
    const char32_t total = codes + 1600;  // well past the last code
    constexpr char32_t kPerFrame = 200;
    for (char32_t first = 0; first < total; first += kPerFrame) {
        std::u32string page;
        for (char32_t c = first; c < first + kPerFrame; ++c) page += 0x20000 + c;
        const std::string drawn = show(utf8_of(page), body);
        const std::vector<ImWchar> codes_drawn = codes_of(drawn);
        ASSERT_EQ(codes_drawn.size(), page.size());
        for (size_t i = 0; i < page.size(); ++i) {
            const ImWchar code = codes_drawn[i];
            ASSERT_NE(code, 0xFFFD) << "U+" << std::hex << static_cast<unsigned>(page[i]);
            EXPECT_EQ(glyphs_.unit_of(code), std::u32string(1, page[i]));
            const ImFontGlyph* glyph = body->FindGlyphNoFallback(code);
            ASSERT_NE(glyph, nullptr) << "U+" << std::hex << static_cast<unsigned>(page[i]);
            EXPECT_TRUE(glyph->Visible);
        }
    }
    EXPECT_EQ(glyphs_.lent_count(), codes);
}

TEST_F(SmallCache, WidthsAreTheSameWhateverTheAtlasHolds) {
    const FontSet set = build(1.0f);
    ImFont* body = set.body;
    ASSERT_NE(body, nullptr);
    const std::vector<std::string> texts = {
        "\xE6\x97\xA5\xE6\x9C\xAC.txt",              // 日本.txt
        utf8_of(U"\U0002000B\U000200CC\U00020000"),  // beyond U+FFFF
        "a \xF0\x9F\x87\xAF\xF0\x9F\x87\xB5 b",      // a flag between letters
        "\xE2\x98\x83 \xD0\x96 \xCE\xB2",            // ☃ Ж β
    };
    for (const std::string& text : texts) {
        const float before = glyphs_.width(text, body, body->FontSize);
        const std::string drawn = show(text, body);
        const float held = glyphs_.width(text, body, body->FontSize);
        // What the toolkit lays out once the glyphs are in.
        EXPECT_EQ(toolkit_width(*body, drawn), held) << text;
        show(
            "\xE4\xB8\x80\xE4\xB8\x81\xE4\xB8\x83\xE4\xB8\x87\xE4\xB8\x88\xE4\xB8\x89\xE4\xB8\x8A"
            "\xE4\xB8\x8B",
            body);  // eight other glyphs push these out
        EXPECT_EQ(glyphs_.width(text, body, body->FontSize), before) << text;
        EXPECT_EQ(held, before) << text;
    }
    // Characters beyond U+FFFF measure as the ideographs they are, not as one narrow fallback.
    EXPECT_GT(glyphs_.width(texts[1], body, body->FontSize), 3 * 0.7f * body->FontSize);
}

TEST_F(FontsTest, EmojiSequencesBecomeOneLentCodeAndOneColourGlyph) {
    const FontSet set = build(2.0f);
    ImFont* body = set.body;
    ASSERT_NE(body, nullptr);
    const std::vector<std::u32string> sequences = {
        U"\U0001F1EF\U0001F1F5",                        // flag of Japan
        U"\U0001F468\u200D\U0001F469\u200D\U0001F467",  // family: man, woman, girl
        U"\U0001F44D\U0001F3FD",                        // thumbs up, medium skin tone
        U"1\uFE0F\u20E3",                               // keycap one
        U"\u2764\uFE0F",                                // red heart, emoji style
    };
    for (const std::u32string& sequence : sequences) {
        // Appended, not added: GCC 12 at -O3 warns falsely about "a" + string.
        std::string name("a");
        name.append(utf8_of(sequence)).append("b");
        const std::vector<ImWchar> codes = codes_of(show(name, body));
        ASSERT_EQ(codes.size(), 3u) << utf8_of(sequence);
        const ImWchar code = codes[1];
        EXPECT_GE(code, ui::GlyphSet::kFirstLentCode);
        EXPECT_LE(code, ui::GlyphSet::kLastLentCode);
        EXPECT_EQ(glyphs_.unit_of(code), sequence);
        const ImFontGlyph* glyph = body->FindGlyphNoFallback(code);
        ASSERT_NE(glyph, nullptr) << utf8_of(sequence);
        EXPECT_TRUE(glyph->Colored) << utf8_of(sequence);
        // One picture the size of a letter line, not its parts side by side.
        EXPECT_GT(glyph->AdvanceX, 0.6f * body->FontSize) << utf8_of(sequence);
        EXPECT_LT(glyph->AdvanceX, 1.6f * body->FontSize) << utf8_of(sequence);
        EXPECT_LE(glyph->Y1 - glyph->Y0, body->FontSize + 2.0f) << utf8_of(sequence);
    }
}

}  // namespace
}  // namespace zintara::shell
