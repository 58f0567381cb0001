#include "shell/fonts.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fonts_fixture.h"
#include "ui/utf8.h"

namespace zintara::shell {
namespace {

std::vector<char32_t> codepoints_of(std::string_view text) {
    std::vector<char32_t> out;
    ui::for_each_codepoint(text, [&out](char32_t c) { out.push_back(c); });
    return out;
}

TEST_F(FontsTest, FamiliesAreRealOutlineFontFiles) {
    for (const FontFamily* family : {&catalog_->body, &catalog_->monospace}) {
        ASSERT_FALSE(family->faces().empty());
        for (const FontFace& face : family->faces()) {
            const std::filesystem::path path(face.path);
            EXPECT_TRUE(std::filesystem::is_regular_file(path)) << face.path;
            const std::string extension = path.extension().string();
            EXPECT_TRUE(extension == ".ttf" || extension == ".otf" || extension == ".ttc" ||
                        extension == ".TTF" || extension == ".OTF" || extension == ".TTC")
                << face.path;
        }
    }
    EXPECT_NE(catalog_->body.faces()[0].path, catalog_->monospace.faces()[0].path)
        << "the monospace family resolved to the body font";
}

TEST_F(FontsTest, EveryShownScriptGetsRealGlyphsAfterTheFrameThatShowsIt) {
    const std::string text = "Zintara àß Ελληνικά Кириллица 日本語 \xEF\xBF\xBD \xF0\xA0\x80\x8B";
    FontSet set = build(1.0f);
    ASSERT_NE(set.body, nullptr);
    // Only the fixed set is in a new atlas: these are not there yet.
    EXPECT_EQ(set.body->FindGlyphNoFallback(U'日'), nullptr);
    EXPECT_EQ(set.body->FindGlyphNoFallback(U'Ж'), nullptr);

    for (ImFont* font : {set.body, set.monospace}) {
        ASSERT_NE(font, nullptr);
        const std::string drawn = show(text, font);
        for (char32_t c : codepoints_of(drawn)) {
            EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
                << "U+" << std::hex << static_cast<unsigned>(c) << " in "
                << (font == set.body ? "body" : "monospace");
        }
    }
}

TEST_F(FontsTest, CjkComesFromAFallbackFaceNotTheMainOne) {
    // DejaVu has no CJK: the glyph must have been merged from another installed font.
    EXPECT_GT(catalog_->body.face_for(U'日'), 0);
    EXPECT_EQ(catalog_->body.face_for(U'A'), 0);
    EXPECT_GT(catalog_->monospace.face_for(U'語'), 0);
}

TEST_F(FontsTest, CharacterNoFontHasIsSkippedAndDrawnAsReplacement) {
    // A private-use codepoint: no installed font should claim it.
    const char32_t private_use = 0xE7FF;
    ASSERT_EQ(catalog_->body.face_for(private_use), -1);
    // Private-use characters are drawn under a lent code, like those beyond U+FFFF.
    FontSet set = build(1.0f);
    ASSERT_NE(set.body, nullptr);
    EXPECT_EQ(show("\xEE\x9F\xBF", set.body), "\xEE\x80\x80");
    EXPECT_FALSE(cache_->holds(set.body, 0xE000));
    EXPECT_EQ(set.body->FindGlyphNoFallback(static_cast<ImWchar>(ui::GlyphSet::kFirstLentCode)),
              nullptr);
    EXPECT_EQ(set.body->FallbackChar, static_cast<ImWchar>(0xFFFD));
}

TEST_F(FontsTest, EmojiOnlyAColourFontHasIsDrawnInColourOnTheLine) {
    // U+1FAE0 (melting face): only colour emoji fonts have it, as bitmaps the toolkit cannot
    // load itself.
    const char32_t melting_face = 0x1FAE0;
    ASSERT_FALSE(catalog_->body.all_faces_with(melting_face).empty()) << "no colour emoji font";
    ASSERT_EQ(catalog_->body.face_for(melting_face), -1) << "an outline font has it after all";
    const FontSet set = build(2.0f);
    ASSERT_NE(set.body, nullptr);
    EXPECT_EQ(show("\xF0\x9F\xAB\xA0", set.body), "\xEE\x80\x80");

    const ImFontGlyph* glyph =
        set.body->FindGlyphNoFallback(static_cast<ImWchar>(ui::GlyphSet::kFirstLentCode));
    ASSERT_NE(glyph, nullptr);
    EXPECT_TRUE(glyph->Colored);
    EXPECT_TRUE(glyph->Visible);
    // Shrunk from the font's large bitmap to the text's size, and set on its line.
    EXPECT_GE(glyph->Y0, -1.0f);
    EXPECT_LE(glyph->Y1, set.body->FontSize + 2.0f);
    EXPECT_GT(glyph->Y1 - glyph->Y0, set.body->FontSize * 0.6f);
    EXPECT_GT(glyph->AdvanceX, set.body->FontSize * 0.6f);

    // Its pixels are coloured, not the white coverage of text.
    ImFontAtlas& fonts = atlas();
    ASSERT_NE(fonts.TexPixelsRGBA32, nullptr);
    const int x0 = static_cast<int>(glyph->U0 * static_cast<float>(fonts.TexWidth) + 0.5f);
    const int x1 = static_cast<int>(glyph->U1 * static_cast<float>(fonts.TexWidth) + 0.5f);
    const int y0 = static_cast<int>(glyph->V0 * static_cast<float>(fonts.TexHeight) + 0.5f);
    const int y1 = static_cast<int>(glyph->V1 * static_cast<float>(fonts.TexHeight) + 0.5f);
    int coloured = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const unsigned pixel = fonts.TexPixelsRGBA32[y * fonts.TexWidth + x];
            const unsigned r = pixel & 0xFF;
            const unsigned b = (pixel >> 16) & 0xFF;
            const unsigned a = pixel >> 24;
            if (a > 200 && r > b + 60) ++coloured;  // the yellow of the face
        }
    }
    EXPECT_GT(coloured, (x1 - x0) * (y1 - y0) / 8);
}

TEST_F(FontsTest, RasterisedAtPixelScaleForCrispText) {
    const FontSet one = build(1.0f);
    ASSERT_NE(one.body, nullptr);
    EXPECT_FLOAT_EQ(one.body->FontSize, kBodyFontPoints);
    EXPECT_FLOAT_EQ(one.monospace->FontSize, kMonospaceFontPoints);
    const float width_one = one.body->CalcTextSizeA(one.body->FontSize, 1e9f, 0.0f, "Zintara").x;

    const FontSet two = build(2.0f);
    ASSERT_NE(two.body, nullptr);
    EXPECT_EQ(two.pixel_scale, 2.0f);
    EXPECT_FLOAT_EQ(two.body->FontSize, 2.0f * kBodyFontPoints);
    const float width_two = two.body->CalcTextSizeA(two.body->FontSize, 1e9f, 0.0f, "Zintara").x;
    // Twice the pixels for the same text, so at FontGlobalScale 1/2 it measures the same points.
    EXPECT_NEAR(width_two / 2.0f, width_one, 1.0f);
}

TEST_F(FontsTest, BuiltAtlasHoldsNoFontFileAndStillGainsGlyphs) {
    // The files' bytes (megabytes each) are needed only while the atlas builds.
    for (const float scale : {1.0f, 2.0f}) {
        const FontSet set = build(scale);
        ASSERT_NE(set.body, nullptr);
        ASSERT_FALSE(atlas().ConfigData.empty());
        for (const ImFontConfig& config : atlas().ConfigData) {
            EXPECT_EQ(config.FontData, nullptr) << "scale " << scale;
        }
        // Glyphs beyond the fixed set are still drawn from the files, and a fallback face's
        // glyph merged at build (U+2400, a control picture DejaVu lacks) is there.
        show("\xE6\x97\xA5", set.body);
        EXPECT_TRUE(cache_->holds(set.body, U'日')) << "scale " << scale;
        EXPECT_NE(set.body->FindGlyphNoFallback(0x2400), nullptr) << "scale " << scale;
    }
}

TEST_F(FontsTest, MonospaceFontHasEqualAdvances) {
    const FontSet set = build(1.0f);
    ASSERT_NE(set.monospace, nullptr);
    const float narrow = set.monospace->CalcTextSizeA(15.0f, 1e9f, 0.0f, "iiii").x;
    const float wide = set.monospace->CalcTextSizeA(15.0f, 1e9f, 0.0f, "WWWW").x;
    EXPECT_FLOAT_EQ(narrow, wide);
    const float body_narrow = set.body->CalcTextSizeA(15.0f, 1e9f, 0.0f, "iiii").x;
    const float body_wide = set.body->CalcTextSizeA(15.0f, 1e9f, 0.0f, "WWWW").x;
    EXPECT_LT(body_narrow, body_wide);
}

}  // namespace
}  // namespace zintara::shell
