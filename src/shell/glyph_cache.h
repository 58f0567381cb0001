#pragma once
// The atlas's cache of glyphs beyond the fixed set: what is on screen plus the glyphs drawn most
// recently, in cells of one area of the atlas. A glyph a frame draws for the first time is drawn
// into a cell after that frame and shown by the next; when every cell is taken, the one drawn
// longest ago (never one the frame drew) is given to it. The atlas is never built again for a
// new character, only for a new scale.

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

    explicit GlyphCache(FontCatalog& catalog, int cells = kDefaultCells);

    // Clears `atlas` and builds it anew at `pixel_scale`: the fixed characters and an empty
    // cache area. Every glyph cached before is gone.
    image::Result<FontSet> build(ImFontAtlas& atlas, float pixel_scale);
    // After a frame: forgets the glyphs of lent codes taken back, then gives each glyph the
    // frame drew (`glyphs.drawn()`) its cell. Returns the parts of the atlas that changed, for
    // the renderer to upload.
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

    FontCatalog& catalog_;
    GlyphRaster raster_;
    int cell_count_;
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
