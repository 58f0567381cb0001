#pragma once
// Glyphs drawn with FreeType from whichever installed font has them, for the atlas's cache
// area: a character, or an emoji sequence that HarfBuzz shapes into one glyph of a colour font.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "shell/fonts.h"

namespace zintara::shell {

// One glyph as FreeType drew it, sized for the atlas.
struct RasterGlyph {
    int width = 0;
    int height = 0;
    int left = 0;  // from the pen position to the first column
    int top = 0;   // from the baseline up to the first row
    bool colored = false;
    std::vector<uint32_t> pixels;  // straight-alpha RGBA, row by row; outlines are white
};

class GlyphRaster {
  public:
    GlyphRaster();
    ~GlyphRaster();
    GlyphRaster(const GlyphRaster&) = delete;
    GlyphRaster& operator=(const GlyphRaster&) = delete;

    // The advance in pixels of `glyph` (one character, or an emoji sequence) drawn from `family`
    // at `size_pixels` from ascent to descent; negative when no installed font draws it (as
    // one glyph). Characters of the 16-bit range come from the family's outline faces, as the
    // toolkit's own glyphs do; the others from any face, colour ones first.
    float advance(FontFamily& family, std::u32string_view glyph, float size_pixels);
    // Draws it; false when no installed font can.
    bool rasterise(FontFamily& family, std::u32string_view glyph, float size_pixels,
                   RasterGlyph& out);

  private:
    struct Found;
    struct FreeType;
    bool find(FontFamily& family, std::u32string_view glyph, float size_pixels, Found& found);

    std::unique_ptr<FreeType> freetype_;
};

// Shrinks a glyph that does not fit a `width` x `height` cell, keeping its proportions.
void fit_into(RasterGlyph& glyph, int width, int height);

}  // namespace zintara::shell
