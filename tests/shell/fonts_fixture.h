#pragma once
// The real installed fonts in a toolkit context of the test's own, with the glyph cache the
// window uses, for tests of the atlas without a window.

#include <gtest/gtest.h>
#include <imgui.h>

#include <memory>
#include <string>
#include <string_view>

#include "shell/fonts.h"
#include "shell/glyph_cache.h"
#include "ui/glyph_set.h"

namespace zintara::shell {

// A toolkit context of its own per test, so atlases never leak between tests.
class FontsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        context_ = ImGui::CreateContext();
        auto loaded = FontCatalog::load();
        ASSERT_TRUE(loaded.ok()) << loaded.error().message;
        catalog_ = std::make_unique<FontCatalog>(std::move(loaded.value()));
        cache_ = std::make_unique<GlyphCache>(*catalog_, cells_, first_cells_);
        glyphs_.set_source(cache_.get());
    }
    void TearDown() override { ImGui::DestroyContext(context_); }

    ImFontAtlas& atlas() { return *ImGui::GetIO().Fonts; }

    FontSet build(float pixel_scale) {
        auto built = cache_->build(atlas(), pixel_scale);
        EXPECT_TRUE(built.ok()) << built.error().message;
        EXPECT_TRUE(atlas().IsBuilt());
        return built.ok() ? std::move(built.value()) : FontSet{};
    }

    // One frame that draws `text` in `font`, and the atlas brought up to date after it.
    // Returns the text as the toolkit was given it.
    std::string show(std::string_view text, ImFont* font) {
        glyphs_.next_frame();
        std::string drawn = glyphs_.drawable(text, font);
        cache_->update(glyphs_, atlas());
        return drawn;
    }

    int cells_ = GlyphCache::kDefaultCells;  // a test may set fewer before SetUp
    int first_cells_ = GlyphCache::kFirstCells;
    ImGuiContext* context_ = nullptr;
    std::unique_ptr<FontCatalog> catalog_;
    std::unique_ptr<GlyphCache> cache_;
    ui::GlyphSet glyphs_;
};

}  // namespace zintara::shell
