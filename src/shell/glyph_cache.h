#pragma once
// The atlas's cache of glyphs beyond the fixed set: what is on screen plus the glyphs drawn most
// recently, in cells of one area of the atlas. A glyph a frame draws for the first time is drawn
// into a cell after that frame and shown by the next; when every cell is taken, the one drawn
// longest ago (never one the frame drew) is given to it. The area starts small and grows at the
// atlas's bottom, up to its most cells, only when a frame finds every cell taken; the atlas is
// never built again for a new character, only for a new scale.

#include <imgui.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "shell/fonts.h"
#include "shell/glyph_raster.h"
#include "ui/glyph_set.h"

namespace zintara::shell {

// A rectangle of the atlas texture, in pixels.
struct AtlasRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class GlyphCache : public ui::GlyphSource {
  public:
    // Enough for the most glyphs a large window shows at once, with room for what was scrolled
    // past a moment ago.
    static constexpr int kDefaultCells = 2048;
    // What a window of names in one script shows at once: the atlas starts with this many and
    // its memory grows with what is drawn.
    static constexpr int kFirstCells = 256;

    explicit GlyphCache(FontCatalog& catalog, int most_cells = kDefaultCells,
                        int first_cells = kFirstCells);

    // Clears `atlas` and builds it anew at `pixel_scale`: the fixed characters and an empty
    // cache area. Every glyph cached before is gone.
    image::Result<FontSet> build(ImFontAtlas& atlas, float pixel_scale);
    // After a frame: forgets the glyphs of lent codes taken back, then gives each glyph the
    // frame drew (`glyphs.drawn()`) its cell, growing the cache area when every cell is taken.
    // Returns the parts of the atlas that changed, for the renderer to upload; when the atlas
    // grew (its TexHeight changed), all of it must be uploaded again.
    std::vector<AtlasRect> update(ui::GlyphSet& glyphs, ImFontAtlas& atlas);

    float advance(const ImFont* font, std::u32string_view glyph) override;

    int cells() const { return static_cast<int>(cells_.size()); }
    // True when a cell holds the glyph of `code` in `font`.
    bool holds(const ImFont* font, ImWchar code) const;

  private:
    struct Cell {
        const ImFont* font = nullptr;  // null: free
        ImWchar code = 0;
        uint64_t last_drawn = 0;
        int x = 0;
        int y = 0;
    };
    // 0 for the body font, 1 for the monospace one, -1 for neither.
    int family_index(const ImFont* font) const;
    static uint64_t key(int family, ImWchar code) {
        return (static_cast<uint64_t>(family) << 16) | code;
    }
    size_t cell_to_reuse() const;
    void empty_cell(Cell& cell);
    bool fill_cell(Cell& cell, ImFont* font, ImWchar code, const std::u32string& glyph,
                   ImFontAtlas& atlas);
    void begin_change(ImFont* font);
    // Adds rows of cells at the atlas's bottom so that it has at least `wanted` cells (at most
    // the most it may have); the coordinates of every glyph drawn before follow.
    void grow(size_t wanted, ImFontAtlas& atlas);
    void add_cells(int count, int first_x, int first_y);

    FontCatalog& catalog_;
    GlyphRaster raster_;
    int most_cells_;
    int first_cells_;
    int columns_ = 1;
    ImFont* fonts_[2] = {nullptr, nullptr};
    float size_pixels_[2] = {0.0f, 0.0f};
    int cell_size_ = 0;
    std::vector<Cell> cells_;
    std::unordered_map<uint64_t, size_t> cell_of_;
    std::unordered_map<std::u32string, float> advances_[2];
    std::vector<ImFont*> changed_fonts_;
    uint64_t frame_ = 1;
};

}  // namespace zintara::shell
