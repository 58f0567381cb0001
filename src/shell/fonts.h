#pragma once
// Fonts found through fontconfig, and the toolkit's atlas built from them: the characters every
// window shows, and an empty area the glyph cache (glyph_cache.h) fills with what frames draw.
// Needs no window: UI tests load the same real fonts.

#include <imgui.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "image_decoders/decoded_image.h"
#include "ui/glyph_set.h"

namespace zintara::shell {

inline constexpr float kBodyFontPoints = 15.0f;
inline constexpr float kMonospaceFontPoints = 15.0f;

struct FontFace {
    std::string path;
    int index = 0;  // face within a collection file (.ttc)
};

// A generic family ("sans-serif", "monospace") as fontconfig resolves it: the main face, then
// in fontconfig's order of preference the outline faces that can stand in for characters it
// lacks.
class FontFamily {
  public:
    static image::Result<FontFamily> find(const std::string& generic_name);

    FontFamily(FontFamily&&) noexcept;
    FontFamily& operator=(FontFamily&&) noexcept;
    ~FontFamily();

    const std::vector<FontFace>& faces() const;  // faces()[0] is the main face
    // Index into faces() of the face that draws `c`, or -1 when no installed font has it.
    int face_for(char32_t c);
    // Every face that has `c`: colour emoji fonts (which faces() leaves out: the toolkit cannot
    // draw them), then the others, each in fontconfig's order. Empty when no font has it.
    std::vector<const FontFace*> all_faces_with(char32_t c) const;

  private:
    struct State;
    explicit FontFamily(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// Both families the window uses.
class FontCatalog {
  public:
    static image::Result<FontCatalog> load();

    FontFamily body;
    FontFamily monospace;

  private:
    FontCatalog(FontFamily body_family, FontFamily monospace_family);
};

// The fonts of one atlas build. Keep it as long as the atlas: the atlas points into `ranges`.
struct FontSet {
    ImFont* body = nullptr;
    ImFont* monospace = nullptr;
    float pixel_scale = 1.0f;  // pixels per point the glyphs were rasterised at
    std::deque<std::vector<ImWchar>> ranges;
    int cache_area = -1;  // the atlas's custom rectangle left empty for cached glyphs
};

// Clears `atlas`, adds the body font (the default, added first) and the monospace font,
// rasterised at `pixel_scale` pixels per point, and builds it in RGBA form. Each gets the
// characters every window shows (ui::GlyphSet::fixed_ranges) that some installed font has:
// those its main face lacks are merged in from fallback faces. An empty area of
// `cache_width` x `cache_height` pixels is kept for glyphs added later. The font files' bytes
// are let go once it is built: do not Build() the atlas again (it would have nothing to build
// from, and would drop the cached glyphs). Set io.FontGlobalScale to 1 / pixel_scale so text is
// measured in points.
image::Result<FontSet> build_fonts(ImFontAtlas& atlas, FontCatalog& catalog, float pixel_scale,
                                   int cache_width = 0, int cache_height = 0);

}  // namespace zintara::shell
