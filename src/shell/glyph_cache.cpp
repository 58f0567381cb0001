#include "shell/glyph_cache.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zintara::shell {

namespace {

// Room around a glyph of the font's size for accents, tall scripts and wide signs; larger
// glyphs are shrunk to fit.
constexpr float kCellPerFontSize = 1.3f;
// The widest texture the atlas is allowed: every OpenGL 3 driver in use takes 2048.
constexpr int kAtlasWidth = 2048;

}  // namespace

GlyphCache::GlyphCache(FontCatalog& catalog, int most_cells, int first_cells)
    : catalog_(catalog),
      most_cells_(most_cells),
      first_cells_(std::clamp(first_cells, 1, most_cells)) {}

image::Result<FontSet> GlyphCache::build(ImFontAtlas& atlas, float pixel_scale) {
    size_pixels_[0] = kBodyFontPoints * pixel_scale;
    size_pixels_[1] = kMonospaceFontPoints * pixel_scale;
    // One pixel between cells, so that filtering never reaches a neighbour's glyph.
    cell_size_ =
        static_cast<int>(std::ceil(std::max(size_pixels_[0], size_pixels_[1]) * kCellPerFontSize)) +
        1;
    columns_ = std::clamp((kAtlasWidth - 2 * atlas.TexGlyphPadding) / cell_size_, 1, most_cells_);
    const int rows = (first_cells_ + columns_ - 1) / columns_;
    auto built =
        build_fonts(atlas, catalog_, pixel_scale, columns_ * cell_size_, rows * cell_size_);
    cells_.clear();
    cell_of_.clear();
    advances_[0].clear();
    advances_[1].clear();
    fonts_[0] = fonts_[1] = nullptr;
    if (!built) return built;
    FontSet& set = built.value();
    fonts_[0] = set.body;
    fonts_[1] = set.monospace;
    const ImFontAtlasCustomRect* area = atlas.GetCustomRectByIndex(set.cache_area);
    add_cells(first_cells_, area->X, area->Y);
    return built;
}

void GlyphCache::add_cells(int count, int first_x, int first_y) {
    for (int i = 0; i < count; ++i) {
        Cell cell;
        cell.x = first_x + (i % columns_) * cell_size_;
        cell.y = first_y + (i / columns_) * cell_size_;
        cells_.push_back(cell);
    }
}

void GlyphCache::grow(size_t wanted, ImFontAtlas& atlas) {
    const auto most = static_cast<size_t>(most_cells_);
    if (cells_.size() >= most || wanted <= cells_.size()) return;
    // Doubling keeps the copies few while a long list of distinct glyphs is paged through.
    const size_t target = std::min(most, std::max(wanted, cells_.size() * 2));
    const auto columns = static_cast<size_t>(columns_);
    const auto rows = static_cast<int>((target - cells_.size() + columns - 1) / columns);
    const int old_height = atlas.TexHeight;
    // One empty row keeps the new cells apart from what the atlas held at its bottom.
    const int first_row = old_height + 1;
    const int new_height = first_row + rows * cell_size_;
    const size_t width = static_cast<size_t>(atlas.TexWidth);
    auto* pixels = static_cast<unsigned int*>(
        IM_ALLOC(width * static_cast<size_t>(new_height) * sizeof(unsigned int)));
    const size_t kept = width * static_cast<size_t>(old_height);
    std::copy(atlas.TexPixelsRGBA32, atlas.TexPixelsRGBA32 + kept, pixels);
    std::fill(pixels + kept, pixels + width * static_cast<size_t>(new_height), 0u);
    IM_FREE(atlas.TexPixelsRGBA32);
    // The smaller copy let go is returned to the system, not kept by the allocator.
    malloc_trim(0);
    atlas.TexPixelsRGBA32 = pixels;
    atlas.TexHeight = new_height;

    // The toolkit keeps texture coordinates as fractions of the atlas's size: every vertical one
    // shrinks by the same ratio, so each still points at the same pixels.
    const float ratio = static_cast<float>(old_height) / static_cast<float>(new_height);
    atlas.TexUvScale.y = 1.0f / static_cast<float>(new_height);
    atlas.TexUvWhitePixel.y *= ratio;
    for (ImVec4& line : atlas.TexUvLines) {
        line.y *= ratio;
        line.w *= ratio;
    }
    for (ImFont* font : atlas.Fonts) {
        for (ImFontGlyph& glyph : font->Glyphs) {
            glyph.V0 *= ratio;
            glyph.V1 *= ratio;
        }
    }
    add_cells(static_cast<int>(target - cells_.size()), atlas.TexGlyphPadding, first_row);
}

int GlyphCache::family_index(const ImFont* font) const {
    if (font == nullptr) return -1;
    if (font == fonts_[0]) return 0;
    if (font == fonts_[1]) return 1;
    return -1;
}

float GlyphCache::advance(const ImFont* font, std::u32string_view glyph) {
    const int family = family_index(font);
    if (family < 0) return -1.0f;
    auto& known = advances_[family];
    const std::u32string text(glyph);
    auto found = known.find(text);
    if (found != known.end()) return found->second;
    FontFamily& fonts = family == 0 ? catalog_.body : catalog_.monospace;
    const float pixels = raster_.advance(fonts, glyph, size_pixels_[family]);
    known.emplace(text, pixels);
    return pixels;
}

bool GlyphCache::holds(const ImFont* font, ImWchar code) const {
    const int family = family_index(font);
    return family >= 0 && cell_of_.count(key(family, code)) != 0;
}

void GlyphCache::begin_change(ImFont* font) {
    if (std::find(changed_fonts_.begin(), changed_fonts_.end(), font) != changed_fonts_.end()) {
        return;
    }
    // The toolkit keeps its Tab glyph last and adds another unless it finds it there.
    if (!font->Glyphs.empty() && font->Glyphs.back().Codepoint == '\t') font->Glyphs.pop_back();
    changed_fonts_.push_back(font);
}

void GlyphCache::empty_cell(Cell& cell) {
    const int family = family_index(cell.font);
    ImFont* font = fonts_[family];
    begin_change(font);
    for (int i = font->Glyphs.Size - 1; i >= 0; --i) {
        if (font->Glyphs[i].Codepoint == cell.code) {
            font->Glyphs[i] = font->Glyphs.back();
            font->Glyphs.pop_back();
            break;
        }
    }
    cell_of_.erase(key(family, cell.code));
    cell.font = nullptr;
    cell.last_drawn = 0;
}

size_t GlyphCache::cell_to_reuse() const {
    size_t best = cells_.size();
    uint64_t oldest = std::numeric_limits<uint64_t>::max();
    for (size_t i = 0; i < cells_.size(); ++i) {
        if (cells_[i].last_drawn < oldest) {
            oldest = cells_[i].last_drawn;
            best = i;
            if (oldest == 0) break;  // a free cell
        }
    }
    return oldest < frame_ ? best : cells_.size();
}

bool GlyphCache::fill_cell(Cell& cell, ImFont* font, ImWchar code, const std::u32string& glyph,
                           ImFontAtlas& atlas) {
    const int family = family_index(font);
    RasterGlyph bitmap;
    if (!raster_.rasterise(family == 0 ? catalog_.body : catalog_.monospace, glyph,
                           size_pixels_[family], bitmap)) {
        return false;
    }
    const int room = cell_size_ - 1;
    fit_into(bitmap, room, room);
    // The whole cell is written: nothing of the glyph it held before stays.
    for (int y = 0; y < room; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(atlas.TexPixelsRGBA32) +
                        static_cast<size_t>(cell.y + y) * static_cast<size_t>(atlas.TexWidth) +
                        static_cast<size_t>(cell.x);
        for (int x = 0; x < room; ++x) {
            const bool inside = x < bitmap.width && y < bitmap.height;
            row[x] = inside ? bitmap.pixels[static_cast<size_t>(y * bitmap.width + x)] : 0;
        }
    }
    begin_change(font);
    // Set on the font's baseline, as the toolkit sets its own glyphs.
    const float baseline = std::round(font->Ascent);
    const float x0 = static_cast<float>(bitmap.left);
    const float y0 = baseline - static_cast<float>(bitmap.top);
    const float u0 = static_cast<float>(cell.x) * atlas.TexUvScale.x;
    const float v0 = static_cast<float>(cell.y) * atlas.TexUvScale.y;
    font->AddGlyph(nullptr, code, x0, y0, x0 + static_cast<float>(bitmap.width),
                   y0 + static_cast<float>(bitmap.height), u0, v0,
                   u0 + static_cast<float>(bitmap.width) * atlas.TexUvScale.x,
                   v0 + static_cast<float>(bitmap.height) * atlas.TexUvScale.y,
                   advance(font, glyph));
    font->Glyphs.back().Colored = bitmap.colored;
    cell.font = font;
    cell.code = code;
    cell.last_drawn = frame_;
    cell_of_[key(family, code)] = static_cast<size_t>(&cell - cells_.data());
    return true;
}

std::vector<AtlasRect> GlyphCache::update(ui::GlyphSet& glyphs, ImFontAtlas& atlas) {
    std::vector<AtlasRect> changed;
    for (const ImWchar code : glyphs.take_reclaimed()) {
        for (int family = 0; family < 2; ++family) {
            auto held = cell_of_.find(key(family, code));
            if (held != cell_of_.end()) empty_cell(cells_[held->second]);
        }
    }
    // Every glyph of the frame is marked first, so none of them is given away below.
    std::vector<const ui::DrawnGlyph*> missing;
    for (const ui::DrawnGlyph& drawn : glyphs.drawn()) {
        const int family = family_index(drawn.font);
        if (family < 0) continue;
        auto held = cell_of_.find(key(family, drawn.code));
        if (held != cell_of_.end()) {
            cells_[held->second].last_drawn = frame_;
        } else {
            missing.push_back(&drawn);
        }
    }
    size_t free_cells = 0;
    for (const Cell& cell : cells_) free_cells += cell.font == nullptr ? 1 : 0;
    if (missing.size() > free_cells) grow(cells_.size() + missing.size() - free_cells, atlas);
    for (const ui::DrawnGlyph* wanted : missing) {
        const ui::DrawnGlyph& drawn = *wanted;
        const int family = family_index(drawn.font);
        const std::u32string glyph = glyphs.unit_of(drawn.code);
        // No installed font draws it: the toolkit's fallback glyph stands in.
        if (advance(drawn.font, glyph) < 0.0f) continue;
        const size_t reuse = cell_to_reuse();
        // The frame drew more glyphs than there are cells: the rest show the fallback glyph.
        if (reuse == cells_.size()) continue;
        Cell& cell = cells_[reuse];
        if (cell.font != nullptr) empty_cell(cell);
        if (fill_cell(cell, fonts_[family], drawn.code, glyph, atlas)) {
            changed.push_back(AtlasRect{cell.x, cell.y, cell_size_ - 1, cell_size_ - 1});
        }
    }
    for (ImFont* font : changed_fonts_) font->BuildLookupTable();
    changed_fonts_.clear();
    ++frame_;
    return changed;
}

}  // namespace zintara::shell
