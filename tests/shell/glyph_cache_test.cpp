// The atlas's glyph cache with the real installed fonts: bounded, least recently drawn glyphs
// make room first, lent codes never run out, widths do not depend on what the atlas holds, and
// emoji sequences become one colour glyph.

#include "shell/glyph_cache.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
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

// The atlas's pixels a glyph's texture coordinates point at, row by row.
std::vector<unsigned> pixels_of(const ImFontAtlas& atlas, const ImFontGlyph& glyph) {
    const auto at = [](float uv, int size) {
        return static_cast<int>(std::lround(uv * static_cast<float>(size)));
    };
    std::vector<unsigned> out;
    for (int y = at(glyph.V0, atlas.TexHeight); y < at(glyph.V1, atlas.TexHeight); ++y) {
        for (int x = at(glyph.U0, atlas.TexWidth); x < at(glyph.U1, atlas.TexWidth); ++x) {
            out.push_back(atlas.TexPixelsRGBA32[y * atlas.TexWidth + x]);
        }
    }
    return out;
}

bool has_ink(const std::vector<unsigned>& pixels) {
    return std::any_of(pixels.begin(), pixels.end(), [](unsigned p) { return (p >> 24) != 0; });
}

class GrowingCache : public FontsTest {
  protected:
    GrowingCache() {
        cells_ = 40;
        first_cells_ = 8;
    }
};

TEST_F(GrowingCache, GrowsWhenFullAndEveryGlyphStillPointsAtItsPixels) {
    const FontSet set = build(1.0f);
    ImFont* body = set.body;
    ASSERT_NE(body, nullptr);
    const int first_height = atlas().TexHeight;
    const std::u32string first = U"一丁七万丈三上下";
    show(utf8_of(first), body);
    EXPECT_EQ(atlas().TexHeight, first_height) << "eight glyphs fit the first cells";
    EXPECT_EQ(cache_->cells(), 8);

    // What the glyphs drawn so far, a fixed letter and the white pixel look like before growth.
    std::vector<char32_t> before_codes(first.begin(), first.end());
    before_codes.push_back(U'A');
    std::vector<std::vector<unsigned>> before;
    for (char32_t c : before_codes) {
        const ImFontGlyph* glyph = body->FindGlyphNoFallback(static_cast<ImWchar>(c));
        ASSERT_NE(glyph, nullptr);
        before.push_back(pixels_of(atlas(), *glyph));
        ASSERT_TRUE(has_ink(before.back()));
    }
    const auto white_at = [this] {
        const ImVec2 uv = atlas().TexUvWhitePixel;
        const int x = static_cast<int>(uv.x * static_cast<float>(atlas().TexWidth));
        const int y = static_cast<int>(uv.y * static_cast<float>(atlas().TexHeight));
        return atlas().TexPixelsRGBA32[y * atlas().TexWidth + x];
    };
    ASSERT_EQ(white_at(), 0xFFFFFFFFu);

    // Eight more while every cell is taken: the area grows instead of giving the old ones away.
    const std::u32string second = U"不与丐丑专且丕世";
    show(utf8_of(second), body);
    const int grown_height = atlas().TexHeight;
    EXPECT_GT(grown_height, first_height);
    EXPECT_GE(cache_->cells(), 16);
    for (size_t i = 0; i < before_codes.size(); ++i) {
        const char32_t c = before_codes[i];
        const ImFontGlyph* glyph = body->FindGlyphNoFallback(static_cast<ImWchar>(c));
        ASSERT_NE(glyph, nullptr) << "U+" << std::hex << static_cast<unsigned>(c);
        EXPECT_EQ(pixels_of(atlas(), *glyph), before[i])
            << "U+" << std::hex << static_cast<unsigned>(c);
    }
    EXPECT_EQ(white_at(), 0xFFFFFFFFu);
    for (char32_t c : second) {
        ASSERT_TRUE(cache_->holds(body, static_cast<ImWchar>(c)));
        const ImFontGlyph* glyph = body->FindGlyphNoFallback(static_cast<ImWchar>(c));
        ASSERT_NE(glyph, nullptr);
        // Drawn in the new rows, and its coordinates span exactly its bitmap's height.
        EXPECT_GT(glyph->V0 * static_cast<float>(grown_height), first_height - 0.5f);
        EXPECT_NEAR((glyph->V1 - glyph->V0) * static_cast<float>(grown_height),
                    glyph->Y1 - glyph->Y0, 0.01f);
        EXPECT_TRUE(has_ink(pixels_of(atlas(), *glyph)));
    }

    // A frame of more than the most cells: the area stops at its most, the rest wait.
    std::u32string crowd;
    for (char32_t c = 0x4E30; c < 0x4E30 + 60; ++c) crowd += c;
    show(utf8_of(crowd), body);
    EXPECT_EQ(cache_->cells(), 40);
    const int full_height = atlas().TexHeight;
    show(utf8_of(crowd.substr(0, 30)) + utf8_of(U"丁七"), body);
    EXPECT_EQ(atlas().TexHeight, full_height);
    EXPECT_EQ(cache_->cells(), 40);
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
