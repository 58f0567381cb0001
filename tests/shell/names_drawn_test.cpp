// Names in right-to-left scripts and with characters beyond U+FFFF, listed by the real
// application and drawn with the real installed fonts: every glyph the rows use is a real one.

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/my_app.h"
#include "shell/fonts.h"
#include "shell/glyph_cache.h"
#include "support/headless_ui.h"
#include "support/scripted_chooser.h"
#include "support/temp_folder.h"
#include "ui/utf8.h"

namespace zintara {
namespace {

using testing::exists_no_follow;
using testing::TempFolder;

const std::string kArabic = "\xD9\x85\xD9\x84\xD9\x81 \xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A.png";
const std::string kHebrew = "\xD7\xA7\xD7\x95\xD7\x91\xD7\xA5 2024.png";
const std::string kEmoji = "party \xF0\x9F\x8E\x89.png";                 // U+1F389
const std::string kExtensionB = "\xF0\xA0\x80\x8B\xF0\xA0\x83\x8C.txt";  // U+2000B U+200CC

// Largest coverage inside a glyph's rectangle of the atlas.
int darkest_pixel(const ImFontAtlas& atlas, const ImFontGlyph& glyph) {
    const int x0 = static_cast<int>(glyph.U0 * static_cast<float>(atlas.TexWidth) + 0.5f);
    const int x1 = static_cast<int>(glyph.U1 * static_cast<float>(atlas.TexWidth) + 0.5f);
    const int y0 = static_cast<int>(glyph.V0 * static_cast<float>(atlas.TexHeight) + 0.5f);
    const int y1 = static_cast<int>(glyph.V1 * static_cast<float>(atlas.TexHeight) + 0.5f);
    int darkest = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const unsigned pixel = atlas.TexPixelsRGBA32[y * atlas.TexWidth + x];
            darkest = std::max<int>(darkest, static_cast<int>(pixel >> 24));
        }
    }
    return darkest;
}

TEST(NamesDrawn, RightToLeftAndAstralNamesUseRealGlyphsAndKeepTheirBytes) {
    const std::vector<std::string> names = {kArabic, kHebrew, kEmoji, kExtensionB};
    TempFolder a;
    TempFolder b;
    for (const auto& name : names) {
        a.write(name, 10);
        b.write(name, 20);
    }
    auto script = std::make_shared<testing::ChooserScript>();
    script->answers = {a.str(), b.str()};
    MyApp app{testing::scripted_chooser(script)};
    testing::HeadlessUi ui;
    // The window's fonts and glyph cache, as the shell keeps them.
    auto catalog = shell::FontCatalog::load();
    ASSERT_TRUE(catalog.ok()) << catalog.error().message;
    shell::GlyphCache cache(catalog.value());
    ui.glyphs.set_source(&cache);
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    auto fonts = cache.build(atlas, 1.0f);
    ASSERT_TRUE(fonts.ok()) << fonts.error().message;
    const ImFont& body = *fonts.value().body;
    ui.frame(app);
    ASSERT_TRUE(ui.click(app, "Open folder A"));
    ASSERT_TRUE(ui.click(app, "Open folder B"));
    ASSERT_TRUE(ui.click(app, "Find matching files"));
    ui.frame(app);
    cache.update(ui.glyphs, atlas);
    ui.frame(app);

    // The list holds the names as stored, in byte order.
    std::vector<std::string> listed;
    for (const File& file : app.files) listed.push_back(file.name);
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(listed, sorted);

    // Emoji, and two Extension B ideographs in one name.
    const size_t lent_by_the_frame = ui.glyphs.lent_count();
    EXPECT_EQ(lent_by_the_frame, 3u);

    for (const auto& name : names) {
        const std::string shown = ui::display_text(name);
        ASSERT_TRUE(ui.find(shown)) << "no row drawn for " << name;
        // What the label handed the toolkit: the same lent codes as in the frame.
        const std::string drawn = ui.glyphs.drawable(shown, &body);
        ui::for_each_codepoint(drawn, [&](char32_t c) {
            const ImFontGlyph* glyph = body.FindGlyphNoFallback(static_cast<ImWchar>(c));
            ASSERT_NE(glyph, nullptr)
                << name << ": no glyph for U+" << std::hex << static_cast<unsigned>(c);
            if (c == U' ') return;
            EXPECT_TRUE(glyph->Visible) << name << " U+" << std::hex << static_cast<unsigned>(c);
            EXPECT_GT(darkest_pixel(atlas, *glyph), 128)
                << name << ": blank glyph for U+" << std::hex << static_cast<unsigned>(c);
            // On the line with the other letters, not above or below it.
            EXPECT_GE(glyph->Y0, -1.0f) << name;
            EXPECT_LE(glyph->Y1, body.FontSize + 2.0f) << name;
        });
    }
    EXPECT_EQ(ui.glyphs.lent_count(), lent_by_the_frame) << "the rows drew other codes";

    // Removing a copy goes by the stored bytes, not by what is shown.
    ASSERT_TRUE(ui.click(app, "Remove from B", 2));  // the third name in byte order: Arabic
    EXPECT_FALSE(exists_no_follow(b / kArabic));
    EXPECT_TRUE(exists_no_follow(a / kArabic));
    EXPECT_TRUE(exists_no_follow(b / kHebrew));
}

}  // namespace
}  // namespace zintara
