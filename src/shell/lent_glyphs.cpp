/*
 * Draws characters with FreeType and places them in the toolkit's font atlas in two passes. Before
 * the atlas is built, add() takes for each character the first face that can draw it, and reserves
 * a rectangle of the bitmap's size. After the build, when rectangles have positions and the
 * texture has pixels, paint() copies the bitmaps in and corrects each glyph's quad. Between the
 * passes the bitmaps wait in placed_ with a font pointer and a rectangle index, so the font and
 * atlas must outlive both. Pixels are premultiplied floats from 0 to 255 until rasterise() ends by
 * making them straight-alpha words.
 */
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

// Nothing is masked, so each argument must already be within 0 to 255, or it spills into the next
// channel. Red at half alpha, rgba(255, 0, 0, 128), gives 0x800000FF.
uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return (a << 24) | (b << 16) | (g << 8) | r;  // the atlas's byte order, as IM_COL32
}

}  // namespace

// One FreeType library and the faces opened with it, for one atlas build.
struct LentGlyphs::FreeType {
    FT_Library library = nullptr;
    std::map<std::pair<std::string, int>, FT_Face> faces;  // null: the file cannot be opened

    // Faces are closed before the library, because FT_Done_FreeType frees whatever faces are still
    // open and closing one afterwards would touch freed memory.
    ~FreeType() {
        for (auto& entry : faces) {
            if (entry.second != nullptr) FT_Done_Face(entry.second);
        }
        if (library != nullptr) FT_Done_FreeType(library);
    }

    // The map keeps ownership: callers must not close the face. A failed opening is remembered as
    // null too, so a bad file is tried once and not again for each character.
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
    // A null library makes add() return at once, so nothing is placed and paint() has nothing to
    // do.
    if (FT_Init_FreeType(&freetype_->library) != 0) freetype_->library = nullptr;
}

// Defined here because the unique_ptr needs the complete FreeType type to delete it.
LentGlyphs::~LentGlyphs() = default;

namespace {

// Sets the face to the toolkit's sizing: `size_pixels` from ascent to descent. A face of fixed
// bitmap sizes (colour emoji) gets its nearest size; `scale` then says how to shrink it.
bool set_size(FT_Face face, float size_pixels, float& scale) {
    scale = 1.0f;
    if (FT_IS_SCALABLE(face)) {
        FT_Size_RequestRec request{};
        // This request type fits ascender minus descender, not the em square, to the height.
        // FreeType counts in 1/64 pixel: 16 pixels are asked for as 1024.
        request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
        request.height = std::lround(size_pixels * 64.0f);
        return FT_Request_Size(face, &request) == 0;
    }
    if (face->num_fixed_sizes <= 0) return false;
    // The smallest size at least as tall as wanted shrinks best; else the tallest there is.
    int best = 0;
    // With sizes 20, 32 and 109 and 24 wanted, 20 starts as best, 32 replaces it as the first tall
    // enough, and 109 loses for being taller than needed. With 200 wanted, none is tall enough and
    // the last clause climbs to 109.
    for (int i = 1; i < face->num_fixed_sizes; ++i) {
        const FT_Pos height = face->available_sizes[i].y_ppem;
        const FT_Pos best_height = face->available_sizes[best].y_ppem;
        const bool tall_enough = height >= std::lround(size_pixels * 64.0f);
        const bool best_tall_enough = best_height >= std::lround(size_pixels * 64.0f);
        if ((tall_enough && (!best_tall_enough || height < best_height)) ||
            (!tall_enough && !best_tall_enough && height > best_height)) {
            best = i;
        }
    }
    if (FT_Select_Size(face, best) != 0) return false;
    // Read only after the selection above, which fills in the metrics of the chosen size.
    const FT_Size_Metrics& metrics = face->size->metrics;
    const float line = static_cast<float>(metrics.ascender - metrics.descender) / 64.0f;
    if (line <= 0.0f) return false;
    // A line of 128 pixels for a wanted 32 gives 0.25. The cap at 1 means a bitmap that is too
    // small is kept as it is, never enlarged.
    scale = std::min(1.0f, size_pixels / line);
    return true;
}

// Premultiplied BGRA or coverage from FreeType, as premultiplied RGBA floats.
bool read_bitmap(const FT_Bitmap& bitmap, std::vector<float>& out) {
    const auto width = static_cast<size_t>(bitmap.width);
    // A glyph without ink, such as a space, gives an empty vector and still succeeds, so its
    // advance is kept.
    out.assign(width * bitmap.rows * 4, 0.0f);
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        // Rows may be padded, so the step from one to the next is the pitch, not the width.
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        for (size_t x = 0; x < width; ++x) {
            float* pixel = &out[(y * width + x) * 4];
            if (bitmap.pixel_mode == FT_PIXEL_MODE_BGRA) {
                pixel[0] = row[x * 4 + 2];
                pixel[1] = row[x * 4 + 1];
                pixel[2] = row[x * 4 + 0];
                pixel[3] = row[x * 4 + 3];
                continue;
            }
            float coverage = 0.0f;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                coverage = row[x];
            } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                // Eight pixels share a byte, the leftmost in the highest bit: x = 10 is bit 5 of
                // byte 1.
                coverage = ((row[x / 8] >> (7 - x % 8)) & 1) != 0 ? 255.0f : 0.0f;
            } else {
                return false;
            }
            pixel[0] = pixel[1] = pixel[2] = pixel[3] = coverage;  // white, premultiplied
        }
    }
    return true;
}

// Shrinks premultiplied RGBA by area averaging: each output pixel covers scale^-1 input pixels.
std::vector<float> shrink(const std::vector<float>& in, int width, int height, int out_width,
                          int out_height) {
    std::vector<float> out(static_cast<size_t>(out_width) * static_cast<size_t>(out_height) * 4,
                           0.0f);
    // Both output sizes must be at least 1. Shrinking 10 columns to 4 gives a step of 2.5: output
    // column 1 spans 2.5 to 5, taking half of input column 2 and all of columns 3 and 4.
    const float step_x = static_cast<float>(width) / static_cast<float>(out_width);
    const float step_y = static_cast<float>(height) / static_cast<float>(out_height);
    for (int oy = 0; oy < out_height; ++oy) {
        const float y0 = static_cast<float>(oy) * step_y;
        const float y1 = y0 + step_y;
        for (int ox = 0; ox < out_width; ++ox) {
            const float x0 = static_cast<float>(ox) * step_x;
            const float x1 = x0 + step_x;
            float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            // The test against the height also stops a y1 that rounding pushed past the last row
            // from reading beyond the input.
            for (int y = static_cast<int>(y0); y < height && static_cast<float>(y) < y1; ++y) {
                const float wy =
                    std::min(y1, static_cast<float>(y + 1)) - std::max(y0, static_cast<float>(y));
                for (int x = static_cast<int>(x0); x < width && static_cast<float>(x) < x1; ++x) {
                    const float wx = std::min(x1, static_cast<float>(x + 1)) -
                                     std::max(x0, static_cast<float>(x));
                    const float* pixel = &in[(static_cast<size_t>(y) * static_cast<size_t>(width) +
                                              static_cast<size_t>(x)) *
                                             4];
                    for (int c = 0; c < 4; ++c) sum[c] += pixel[c] * wx * wy;
                }
            }
            float* pixel = &out[(static_cast<size_t>(oy) * static_cast<size_t>(out_width) +
                                 static_cast<size_t>(ox)) *
                                4];
            // The weights add up to the covered area, so dividing by it gives the mean. Averaging
            // premultiplied values keeps the colour of transparent pixels out of the edges.
            for (int c = 0; c < 4; ++c) pixel[c] = sum[c] / (step_x * step_y);
        }
    }
    return out;
}

// Rasterises `c` at the toolkit's size, outline or colour, into straight-alpha RGBA.
bool rasterise(FT_Face face, char32_t c, float size_pixels, RasterGlyph& glyph) {
    float scale = 1.0f;
    if (!set_size(face, size_pixels, scale)) return false;
    const FT_UInt index = FT_Get_Char_Index(face, c);
    // Index 0 is the font's missing-glyph shape; failing here lets add() try the next face instead
    // of drawing that.
    if (index == 0) return false;
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_COLOR | FT_LOAD_TARGET_LIGHT) != 0) {
        return false;
    }
    // The slot belongs to the face and the next load overwrites it, so everything needed is copied
    // out below.
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    std::vector<float> premultiplied;
    if (!read_bitmap(bitmap, premultiplied)) return false;
    glyph.colored = bitmap.pixel_mode == FT_PIXEL_MODE_BGRA;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.advance = static_cast<float>(slot->advance.x) / 64.0f;
    // At a scale of 0.25 a 136 by 128 bitmap becomes 34 by 32, and its offsets shrink alike. The
    // minimum of 1 keeps a thin glyph from vanishing and shrink() from dividing by zero. The old
    // size must reach shrink() before it is overwritten.
    if (scale < 1.0f && glyph.width > 0 && glyph.height > 0) {
        const int width = std::max(1, static_cast<int>(std::lround(glyph.width * scale)));
        const int height = std::max(1, static_cast<int>(std::lround(glyph.height * scale)));
        premultiplied = shrink(premultiplied, glyph.width, glyph.height, width, height);
        glyph.width = width;
        glyph.height = height;
        glyph.left = static_cast<int>(std::lround(glyph.left * scale));
        glyph.top = static_cast<int>(std::lround(glyph.top * scale));
        glyph.advance = std::round(glyph.advance * scale);
    }
    std::vector<uint32_t>& pixels = glyph.pixels;
    pixels.resize(static_cast<size_t>(glyph.width) * static_cast<size_t>(glyph.height));
    for (size_t i = 0; i < pixels.size(); ++i) {
        const float* p = &premultiplied[i * 4];
        const float alpha = p[3];
        // The toolkit blends straight alpha: undo the premultiplication.
        auto channel = [alpha](float v) {
            // A value of 64 under alpha 128 becomes 127. Zero alpha would divide by zero, so it
            // gives 0, and the clamp keeps rounding errors from overflowing the byte in rgba().
            return static_cast<uint32_t>(alpha > 0.0f ? std::clamp(v * 255.0f / alpha, 0.0f, 255.0f)
                                                      : 0.0f);
        };
        pixels[i] = rgba(channel(p[0]), channel(p[1]), channel(p[2]),
                         static_cast<uint32_t>(std::clamp(alpha, 0.0f, 255.0f) + 0.5f));
    }
    return true;
}

}  // namespace

void LentGlyphs::add(ImFontAtlas& atlas, ImFont* font, FontFamily& family,
                     const std::vector<char32_t>& lent, float size_pixels) {
    if (freetype_->library == nullptr) return;
    for (size_t i = 0; i < lent.size(); ++i) {
        // The first face that draws it: a file that cannot be read or sized gives way to the next.
        RasterGlyph bitmap;
        bool drawn = false;
        for (const FontFace* face_file : family.all_faces_with(lent[i])) {
            FT_Face face = freetype_->face(*face_file);
            drawn = face != nullptr && rasterise(face, lent[i], size_pixels, bitmap);
            if (drawn) break;
        }
        if (!drawn) continue;
        // The code follows from the position in `lent`, not from how many were drawn, so a skipped
        // character does not shift the codes after it.
        const auto code = static_cast<ImWchar>(ui::GlyphSet::kFirstLentCode + i);
        // An empty rectangle cannot be packed: an invisible glyph still gets one pixel.
        const int rect = atlas.AddCustomRectFontGlyph(font, code, std::max(bitmap.width, 1),
                                                      std::max(bitmap.height, 1), bitmap.advance);
        // The index is kept and not a pointer, since adding more rectangles can move the atlas's
        // array. The bitmap is moved only now, after its sizes were read above.
        placed_.push_back(Placed{font, code, rect, std::move(bitmap)});
    }
}

void LentGlyphs::paint(ImFontAtlas& atlas) {
    // One colour glyph is enough to switch the whole atlas.
    const bool colored = std::any_of(placed_.begin(), placed_.end(),
                                     [](const Placed& p) { return p.bitmap.colored; });
    if (colored) {
        // Colour glyphs need the RGBA form of the atlas; the outline glyphs go there too.
        unsigned char* unused = nullptr;
        int width = 0;
        int height = 0;
        // Called for its side effect of creating the RGBA pixels from the alpha ones. It must come
        // before the copying below, or the colours would have nowhere to go.
        atlas.GetTexDataAsRGBA32(&unused, &width, &height);
        atlas.TexPixelsUseColors = true;
    }
    for (const Placed& placed : placed_) {
        const ImFontAtlasCustomRect* rect = atlas.GetCustomRectByIndex(placed.rect);
        const RasterGlyph& bitmap = placed.bitmap;
        for (int y = 0; y < bitmap.height; ++y) {
            const size_t row =
                static_cast<size_t>(rect->Y + y) * static_cast<size_t>(atlas.TexWidth);
            for (int x = 0; x < bitmap.width; ++x) {
                const uint32_t pixel =
                    bitmap.pixels[static_cast<size_t>(y) * static_cast<size_t>(bitmap.width) +
                                  static_cast<size_t>(x)];
                // In an atlas 512 wide, pixel (2, 1) of a glyph placed at (10, 5) lands at 6 * 512
                // + 12 = 3084.
                const size_t at = row + rect->X + static_cast<size_t>(x);
                // Whichever forms of the atlas exist are both written, so they agree; the alpha
                // form keeps just the top byte.
                if (atlas.TexPixelsRGBA32 != nullptr) atlas.TexPixelsRGBA32[at] = pixel;
                if (atlas.TexPixelsAlpha8 != nullptr) {
                    atlas.TexPixelsAlpha8[at] = static_cast<unsigned char>(pixel >> 24);
                }
            }
        }
        // The atlas placed the glyph at its rectangle's origin; set it on the font's baseline.
        ImFont* font = placed.font;
        // The lookup table is indexed by code and may end before this one; an entry of -1 means
        // the font has no glyph for it.
        if (placed.code >= font->IndexLookup.Size) continue;
        const ImWchar index = font->IndexLookup[placed.code];
        if (index == static_cast<ImWchar>(-1)) continue;
        ImFontGlyph& glyph = font->Glyphs[index];
        // Y runs down from the top of the line. An ascent of 12.6 puts the baseline at 13; a glyph
        // with top 10 and height 12 then spans 3 to 15, two pixels below the baseline.
        const float baseline = std::round(font->Ascent);
        glyph.X0 = static_cast<float>(bitmap.left);
        glyph.X1 = glyph.X0 + static_cast<float>(bitmap.width);
        glyph.Y0 = baseline - static_cast<float>(bitmap.top);
        glyph.Y1 = glyph.Y0 + static_cast<float>(bitmap.height);
        // Keeps the pixel reserved for an empty glyph from being drawn; its advance still counts.
        glyph.Visible = bitmap.width > 0 && bitmap.height > 0;
        glyph.Colored = bitmap.colored;
    }
}

}  // namespace zintara::shell
