#include "shell/lent_glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

namespace zintara::shell {

namespace {

uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return (a << 24) | (b << 16) | (g << 8) | r;  // the atlas's byte order, as IM_COL32
}

}  // namespace

// One FreeType library and the faces opened with it, for one atlas build.
struct LentGlyphs::FreeType {
    FT_Library library = nullptr;
    std::map<std::pair<std::string, int>, FT_Face> faces;  // null: the file cannot be opened

    ~FreeType() {
        for (auto& entry : faces) {
            if (entry.second != nullptr) FT_Done_Face(entry.second);
        }
        if (library != nullptr) FT_Done_FreeType(library);
    }

    FT_Face face(const FontFace& which) {
        const auto key = std::make_pair(which.path, which.index);
        auto known = faces.find(key);
        if (known != faces.end()) return known->second;
        FT_Face opened = nullptr;
        if (FT_New_Face(library, which.path.c_str(), which.index, &opened) != 0) opened = nullptr;
        faces.emplace(key, opened);
        return opened;
    }
};

LentGlyphs::LentGlyphs() : freetype_(std::make_unique<FreeType>()) {
    if (FT_Init_FreeType(&freetype_->library) != 0) freetype_->library = nullptr;
}

LentGlyphs::~LentGlyphs() = default;

namespace {

// Rasterises `c` as the toolkit sizes its own fonts: `size_pixels` from ascent to descent.
bool rasterise(FT_Face face, char32_t c, float size_pixels, int& width, int& height, int& left,
               int& top, float& advance, std::vector<uint32_t>& pixels) {
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
    request.height = std::lround(size_pixels * 64.0f);
    if (FT_Request_Size(face, &request) != 0) return false;
    const FT_UInt index = FT_Get_Char_Index(face, c);
    if (index == 0) return false;
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    width = static_cast<int>(bitmap.width);
    height = static_cast<int>(bitmap.rows);
    left = slot->bitmap_left;
    top = slot->bitmap_top;
    advance = static_cast<float>(slot->advance.x) / 64.0f;
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        for (int x = 0; x < width; ++x) {
            uint32_t coverage = 0;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                coverage = row[x];
            } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                coverage = ((row[x / 8] >> (7 - x % 8)) & 1) != 0 ? 255 : 0;
            } else {
                return false;
            }
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                rgba(255, 255, 255, coverage);
        }
    }
    return true;
}

}  // namespace

void LentGlyphs::add(ImFontAtlas& atlas, ImFont* font, FontFamily& family,
                     const std::vector<char32_t>& lent, float size_pixels) {
    if (freetype_->library == nullptr) return;
    for (size_t i = 0; i < lent.size(); ++i) {
        const int face_index = family.face_for(lent[i]);
        if (face_index < 0) continue;
        FT_Face face = freetype_->face(family.faces()[static_cast<size_t>(face_index)]);
        if (face == nullptr) continue;
        Bitmap bitmap;
        if (!rasterise(face, lent[i], size_pixels, bitmap.width, bitmap.height, bitmap.left,
                       bitmap.top, bitmap.advance, bitmap.pixels)) {
            continue;
        }
        const auto code = static_cast<ImWchar>(ui::GlyphSet::kFirstLentCode + i);
        // An empty rectangle cannot be packed: an invisible glyph still gets one pixel.
        const int rect = atlas.AddCustomRectFontGlyph(font, code, std::max(bitmap.width, 1),
                                                      std::max(bitmap.height, 1), bitmap.advance);
        placed_.push_back(Placed{font, code, rect, std::move(bitmap)});
    }
}

void LentGlyphs::paint(ImFontAtlas& atlas) {
    const bool colored = std::any_of(placed_.begin(), placed_.end(),
                                     [](const Placed& p) { return p.bitmap.colored; });
    if (colored) {
        // Colour glyphs need the RGBA form of the atlas; the outline glyphs go there too.
        unsigned char* unused = nullptr;
        int width = 0;
        int height = 0;
        atlas.GetTexDataAsRGBA32(&unused, &width, &height);
        atlas.TexPixelsUseColors = true;
    }
    for (const Placed& placed : placed_) {
        const ImFontAtlasCustomRect* rect = atlas.GetCustomRectByIndex(placed.rect);
        const Bitmap& bitmap = placed.bitmap;
        for (int y = 0; y < bitmap.height; ++y) {
            const size_t row =
                static_cast<size_t>(rect->Y + y) * static_cast<size_t>(atlas.TexWidth);
            for (int x = 0; x < bitmap.width; ++x) {
                const uint32_t pixel =
                    bitmap.pixels[static_cast<size_t>(y) * static_cast<size_t>(bitmap.width) +
                                  static_cast<size_t>(x)];
                const size_t at = row + rect->X + static_cast<size_t>(x);
                if (atlas.TexPixelsRGBA32 != nullptr) atlas.TexPixelsRGBA32[at] = pixel;
                if (atlas.TexPixelsAlpha8 != nullptr) {
                    atlas.TexPixelsAlpha8[at] = static_cast<unsigned char>(pixel >> 24);
                }
            }
        }
        // The atlas placed the glyph at its rectangle's origin; set it on the font's baseline.
        ImFont* font = placed.font;
        if (placed.code >= font->IndexLookup.Size) continue;
        const ImWchar index = font->IndexLookup[placed.code];
        if (index == static_cast<ImWchar>(-1)) continue;
        ImFontGlyph& glyph = font->Glyphs[index];
        const float baseline = std::round(font->Ascent);
        glyph.X0 = static_cast<float>(bitmap.left);
        glyph.X1 = glyph.X0 + static_cast<float>(bitmap.width);
        glyph.Y0 = baseline - static_cast<float>(bitmap.top);
        glyph.Y1 = glyph.Y0 + static_cast<float>(bitmap.height);
        glyph.Visible = bitmap.width > 0 && bitmap.height > 0;
        glyph.Colored = bitmap.colored;
    }
}

}  // namespace zintara::shell
