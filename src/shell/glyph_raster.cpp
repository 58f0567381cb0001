/*
 * Turns a character or emoji sequence into an advance or a block of straight-alpha pixels. Both
 * public methods first look up a face and glyph index, trying the family's faces until one can be
 * opened, sized and has the glyph; the advance is then only read, while drawing renders the glyph,
 * converts it to premultiplied floats, shrinks it if the face has only bitmaps that are too large,
 * and converts it back. Opened faces are kept in one map and shared by all lookups, so a face
 * stays at a given size only until the next lookup asks it for another.
 */
#include "shell/glyph_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <fcntl.h>
#include <hb-ft.h>
#include <hb.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "ui/glyph_set.h"

namespace zintara::shell {

namespace {

// Each argument must be at most 255, or its high bits spill into the next channel. Red lands in
// the lowest byte: rgba(255, 0, 0, 128) is 0x800000FF.
uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return (a << 24) | (b << 16) | (g << 8) | r;  // the atlas's byte order, as IM_COL32
}

// Sets the face to the toolkit's sizing: `size_pixels` from ascent to descent. A face of fixed
// bitmap sizes (colour emoji) gets its nearest size; `scale` then says how to shrink it.
bool set_size(FT_Face face, float size_pixels, float& scale) {
    scale = 1.0f;
    if (FT_IS_SCALABLE(face)) {
        FT_Size_RequestRec request{};
        // Real dimensions make ascender minus descender fill the height, which FreeType takes in
        // 1/64 pixel: 16 pixels are asked for as 1024.
        request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
        request.height = std::lround(size_pixels * 64.0f);
        return FT_Request_Size(face, &request) == 0;
    }
    if (face->num_fixed_sizes <= 0) return false;
    // The smallest size at least as tall as wanted shrinks best; else the tallest there is.
    int best = 0;
    // Wanted 20 among sizes of 16, 32 and 64: 32 replaces 16 because it is tall enough, and 64
    // does not replace 32 because it is taller than needed. Both sides of the comparison are in
    // 1/64 pixel.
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
    const FT_Size_Metrics& metrics = face->size->metrics;
    // The descender is negative below the baseline, so subtracting it adds: an ascender of 30 and
    // a descender of -10 make a line of 40. Wanted 20, the scale is then 0.5.
    const float line = static_cast<float>(metrics.ascender - metrics.descender) / 64.0f;
    if (line <= 0.0f) return false;
    // Never above 1: a bitmap smaller than wanted is drawn at its own size rather than enlarged.
    scale = std::min(1.0f, size_pixels / line);
    return true;
}

// Premultiplied BGRA or coverage from FreeType, as premultiplied RGBA floats.
bool read_bitmap(const FT_Bitmap& bitmap, std::vector<float>& out) {
    // An empty bitmap, as a space gives, skips the loops and succeeds with no pixels, whatever its
    // mode.
    const auto width = static_cast<size_t>(bitmap.width);
    out.assign(width * bitmap.rows * 4, 0.0f);
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        // Rows are found by the pitch, not the width, since FreeType may pad them.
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
                // Eight pixels to a byte, the leftmost in the highest bit: pixel 10 is in byte 1,
                // shifted down by 5.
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
    // The input must be premultiplied, so that the colour of a transparent pixel has no weight in
    // the average. The output sides must be at least 1, as they are divided by.
    std::vector<float> out(static_cast<size_t>(out_width) * static_cast<size_t>(out_height) * 4,
                           0.0f);
    const float step_x = static_cast<float>(width) / static_cast<float>(out_width);
    const float step_y = static_cast<float>(height) / static_cast<float>(out_height);
    for (int oy = 0; oy < out_height; ++oy) {
        const float y0 = static_cast<float>(oy) * step_y;
        const float y1 = y0 + step_y;
        for (int ox = 0; ox < out_width; ++ox) {
            const float x0 = static_cast<float>(ox) * step_x;
            const float x1 = x0 + step_x;
            float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            // Partly covered pixels count by the share covered. From 3 columns to 2 the step is
            // 1.5: the first output takes all of column 0 and half of column 1, the second the
            // other half and all of column 2. The test against the height keeps a rounded-up edge
            // from reading past the last row.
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
            for (int c = 0; c < 4; ++c) pixel[c] = sum[c] / (step_x * step_y);
        }
    }
    return out;
}

// Straight-alpha RGBA from premultiplied floats: the toolkit blends straight alpha.
std::vector<uint32_t> to_straight_rgba(const std::vector<float>& premultiplied) {
    std::vector<uint32_t> pixels(premultiplied.size() / 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const float* p = &premultiplied[i * 4];
        const float alpha = p[3];
        // Undoes the premultiplying: 64 at alpha 128 becomes 127. Plain coverage has colour equal
        // to alpha and so comes out white, and zero alpha gives 0 instead of a division by zero.
        auto channel = [alpha](float v) {
            return static_cast<uint32_t>(alpha > 0.0f ? std::clamp(v * 255.0f / alpha, 0.0f, 255.0f)
                                                      : 0.0f);
        };
        pixels[i] = rgba(channel(p[0]), channel(p[1]), channel(p[2]),
                         static_cast<uint32_t>(std::clamp(alpha, 0.0f, 255.0f) + 0.5f));
    }
    return pixels;
}

// The way back for pixels that must be shrunk once more. Channel c sits at bit 8 * c, matching
// rgba().
std::vector<float> to_premultiplied(const std::vector<uint32_t>& pixels) {
    std::vector<float> out(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const float alpha = static_cast<float>(pixels[i] >> 24);
        for (int c = 0; c < 3; ++c) {
            out[i * 4 + static_cast<size_t>(c)] =
                static_cast<float>((pixels[i] >> (8 * c)) & 0xFF) * alpha / 255.0f;
        }
        out[i * 4 + 3] = alpha;
    }
    return out;
}

// The glyph index HarfBuzz shapes an emoji sequence into in `face`, or 0 when the face draws
// it as more than one glyph or not at all.
FT_UInt shape_as_one(FT_Face face, std::u32string_view sequence) {
    // The HarfBuzz font takes its own reference to the face and drops it when destroyed, so the
    // face stays with its owner.
    hb_font_t* font = hb_ft_font_create_referenced(face);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(sequence.data()),
                        static_cast<int>(sequence.size()), 0, static_cast<int>(sequence.size()));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    // After shaping, the codepoint field holds a glyph index. A lone missing glyph is index 0 as
    // well, so callers need to test only for 0.
    const FT_UInt index = count == 1 ? info[0].codepoint : 0;
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    return index;
}

// Font files are read with pread rather than mapped: a mapped file counts every page a lookup
// touched as the program's own memory, tens of megabytes for the large CJK fonts.
unsigned long read_font_file(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                             unsigned long count) {
    if (count == 0) return offset > stream->size ? 1 : 0;  // a seek: nonzero is an error
    // Reads at an explicit offset, so the descriptor's own position, left at the end by
    // open_face(), does not matter. A failed read is reported as 0 bytes.
    const ssize_t got = pread(static_cast<int>(stream->descriptor.value), buffer, count,
                              static_cast<off_t>(offset));
    return got > 0 ? static_cast<unsigned long>(got) : 0;
}

// FreeType calls this when it is done with the stream, so the descriptor stays open as long as the
// face does.
void close_font_file(FT_Stream stream) { close(static_cast<int>(stream->descriptor.value)); }

// Opens a face reading its file through `stream`, which must outlive the face.
FT_Face open_face(FT_Library library, const FontFace& which, FT_StreamRec& stream) {
    const int fd = open(which.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    const off_t size = lseek(fd, 0, SEEK_END);
    // The stream has not been handed to FreeType yet, so the descriptor must be closed by hand
    // here.
    if (size <= 0) {
        close(fd);
        return nullptr;
    }
    stream = FT_StreamRec{};
    stream.size = static_cast<unsigned long>(size);
    stream.descriptor.value = fd;
    stream.read = read_font_file;
    stream.close = close_font_file;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &stream;
    FT_Face face = nullptr;
    // On failure FreeType has closed the stream, and with it the file.
    if (FT_Open_Face(library, &args, which.index, &face) != 0) return nullptr;
    return face;
}

}  // namespace

// One FreeType library and the faces opened with it, each set to the last size asked for.
struct GlyphRaster::FreeType {
    struct Face {
        FT_Face face = nullptr;  // null: the file cannot be opened
        // On the heap because FreeType keeps its address, which must not change when the Face is
        // moved into the map.
        std::unique_ptr<FT_StreamRec> stream;
        float size_pixels = 0.0f;
        float scale = 1.0f;
        bool sized = false;
    };
    FT_Library library = nullptr;
    std::map<std::pair<std::string, int>, Face> faces;

    ~FreeType() {
        // Faces go before the library, which would otherwise free them itself. Closing a face
        // still uses its stream record, and the map holding those is destroyed only after this
        // body.
        for (auto& entry : faces) {
            if (entry.second.face != nullptr) FT_Done_Face(entry.second.face);
        }
        if (library != nullptr) FT_Done_FreeType(library);
    }

    // The face at `size_pixels`, or null when it cannot be opened or sized.
    Face* sized(const FontFace& which, float size_pixels) {
        // One file can hold several faces, so the path alone would not tell them apart.
        const auto key = std::make_pair(which.path, which.index);
        auto known = faces.find(key);
        if (known == faces.end()) {
            Face opened;
            opened.stream = std::make_unique<FT_StreamRec>();
            opened.face = open_face(library, which, *opened.stream);
            // A face that failed to open is stored too, so its file is not tried again on each
            // lookup.
            known = faces.emplace(key, std::move(opened)).first;
        }
        Face& face = known->second;
        if (face.face == nullptr) return nullptr;
        // The outcome is kept along with the size, so a size that failed is not retried until
        // another has been asked for.
        if (face.size_pixels != size_pixels) {
            face.size_pixels = size_pixels;
            face.sized = set_size(face.face, size_pixels, face.scale);
        }
        return face.sized ? &face : nullptr;
    }
};

// Points into the map of faces, whose entries keep their address as others are added; it owns
// nothing.
struct GlyphRaster::Found {
    FreeType::Face* face = nullptr;
    FT_UInt index = 0;
};

GlyphRaster::GlyphRaster() : freetype_(std::make_unique<FreeType>()) {
    // Without a library find() refuses every glyph, so advances are negative and nothing is drawn.
    if (FT_Init_FreeType(&freetype_->library) != 0) freetype_->library = nullptr;
}

// Defined here because destroying the pointer needs the complete FreeType type, which the header
// only declares.
GlyphRaster::~GlyphRaster() = default;

// On false, `found` may be half filled and must not be used.
bool GlyphRaster::find(FontFamily& family, std::u32string_view glyph, float size_pixels,
                       Found& found) {
    if (freetype_->library == nullptr || glyph.empty()) return false;
    const char32_t first = glyph[0];
    if (glyph.size() == 1 && !ui::GlyphSet::needs_lent_code(first)) {
        // Only the one face the family names is tried here; if it cannot be used, the lookup fails
        // without trying others.
        const int face = family.face_for(first);
        if (face < 0) return false;
        found.face = freetype_->sized(family.faces()[static_cast<size_t>(face)], size_pixels);
        found.index = found.face != nullptr ? FT_Get_Char_Index(found.face->face, first) : 0;
        return found.index != 0;
    }
    // The first face that draws it: a file that cannot be read or sized gives way to the next.
    for (const FontFace* file : family.all_faces_with(first)) {
        found.face = freetype_->sized(*file, size_pixels);
        if (found.face == nullptr) continue;
        // The faces were chosen by the first character alone, so one may still lack the whole
        // sequence: a flag's two letters drawn as two glyphs give 0, and the next face is tried.
        found.index = glyph.size() == 1 ? FT_Get_Char_Index(found.face->face, first)
                                        : shape_as_one(found.face->face, glyph);
        if (found.index != 0) return true;
    }
    return false;
}

float GlyphRaster::advance(FontFamily& family, std::u32string_view glyph, float size_pixels) {
    Found found;
    if (!find(family, glyph, size_pixels, found)) return -1.0f;
    FT_Fixed advance = 0;
    if (FT_Get_Advance(found.face->face, found.index, FT_LOAD_NO_HINTING | FT_LOAD_COLOR,
                       &advance) != 0) {
        return -1.0f;
    }
    // The advance is in 1/65536 pixel: 786432 is 12 pixels. A shrunk bitmap's advance is scaled
    // like its pixels and rounded, so 50 at scale 0.25 becomes 13.
    const float pixels = static_cast<float>(advance) / 65536.0f;
    return found.face->scale < 1.0f ? std::round(pixels * found.face->scale) : pixels;
}

bool GlyphRaster::rasterise(FontFamily& family, std::u32string_view glyph, float size_pixels,
                            RasterGlyph& out) {
    Found found;
    if (!find(family, glyph, size_pixels, found)) return false;
    FT_Face face = found.face->face;
    if (FT_Load_Glyph(face, found.index, FT_LOAD_RENDER | FT_LOAD_COLOR | FT_LOAD_TARGET_LIGHT) !=
        0) {
        return false;
    }
    // The slot belongs to the face and the next glyph loaded overwrites it, so its pixels are
    // copied out at once.
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    std::vector<float> premultiplied;
    if (!read_bitmap(bitmap, premultiplied)) return false;
    out.colored = bitmap.pixel_mode == FT_PIXEL_MODE_BGRA;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    const float scale = found.face->scale;
    // The offsets shrink with the bitmap to keep its place by the pen and baseline: 136 x 128 at
    // scale 0.25 becomes 34 x 32, and a top of 100 becomes 25. Neither side falls below 1, and an
    // empty bitmap is left alone.
    if (scale < 1.0f && out.width > 0 && out.height > 0) {
        const int width = std::max(1, static_cast<int>(std::lround(out.width * scale)));
        const int height = std::max(1, static_cast<int>(std::lround(out.height * scale)));
        premultiplied = shrink(premultiplied, out.width, out.height, width, height);
        out.width = width;
        out.height = height;
        out.left = static_cast<int>(std::lround(out.left * scale));
        out.top = static_cast<int>(std::lround(out.top * scale));
    }
    out.pixels = to_straight_rgba(premultiplied);
    return true;
}

void fit_into(RasterGlyph& glyph, int width, int height) {
    if (glyph.width <= width && glyph.height <= height) return;
    // The tighter side decides: 60 x 30 into 30 x 40 gives the smaller of 0.5 and 1.33, so 30 x
    // 15. Sizes are cut down, not rounded, and held between 1 and the cell's side, so the cell
    // must be at least 1 x 1.
    const float scale = std::min(static_cast<float>(width) / static_cast<float>(glyph.width),
                                 static_cast<float>(height) / static_cast<float>(glyph.height));
    const int new_width = std::clamp(static_cast<int>(glyph.width * scale), 1, width);
    const int new_height = std::clamp(static_cast<int>(glyph.height * scale), 1, height);
    // Needs the old width and height to read the pixels, so those are replaced only afterwards.
    glyph.pixels = to_straight_rgba(
        shrink(to_premultiplied(glyph.pixels), glyph.width, glyph.height, new_width, new_height));
    glyph.left = static_cast<int>(std::lround(static_cast<float>(glyph.left) * scale));
    glyph.top = static_cast<int>(std::lround(static_cast<float>(glyph.top) * scale));
    glyph.width = new_width;
    glyph.height = new_height;
}

}  // namespace zintara::shell
