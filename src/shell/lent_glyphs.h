#pragma once
// Glyphs the toolkit's font loader cannot add itself: characters beyond U+FFFF, and
// private-use ones, drawn under the codes the glyph set lent them. They are rasterised here
// with FreeType from whichever installed font has them and copied into custom rectangles of
// the atlas.

#include <imgui.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "shell/fonts.h"

namespace zintara::shell {

// One glyph as FreeType drew it, sized for the atlas.
struct RasterGlyph {
    int width = 0;
    int height = 0;
    int left = 0;  // from the pen position to the first column
    int top = 0;   // from the baseline up to the first row
    float advance = 0.0f;
    bool colored = false;
    std::vector<uint32_t> pixels;  // straight-alpha RGBA, row by row; outlines are white
};

class LentGlyphs {
  public:
    LentGlyphs();
    ~LentGlyphs();
    LentGlyphs(const LentGlyphs&) = delete;
    LentGlyphs& operator=(const LentGlyphs&) = delete;

    // Before atlas.Build(): reserves a rectangle in `font` for each lent character that some
    // face of `family` has, sized as the toolkit sizes its fonts (ascent to descent in
    // `size_pixels`). A character no face has gets nothing and shows the replacement glyph.
    void add(ImFontAtlas& atlas, ImFont* font, FontFamily& family,
             const std::vector<char32_t>& lent, float size_pixels);
    // After atlas.Build(): copies each glyph into its rectangle and sets it on the baseline.
    void paint(ImFontAtlas& atlas);

  private:
    struct Placed {
        ImFont* font;
        ImWchar code;
        int rect;
        RasterGlyph bitmap;
    };
    struct FreeType;

    std::unique_ptr<FreeType> freetype_;
    std::vector<Placed> placed_;
};

}  // namespace zintara::shell
