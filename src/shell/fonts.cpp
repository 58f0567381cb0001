#include "shell/fonts.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace zintara::shell {

namespace {

image::Error font_error(std::string message) {
    return image::Error{image::ErrorKind::Io, std::move(message)};
}

struct FontSetDeleter {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};

// TrueType and OpenType files with a known coverage; other formats (bitmap PCF, Type 1) are
// left to programs that draw them.
bool is_font_file(FcPattern* font) {
    FcChar8* format = nullptr;
    if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch) return false;
    const auto* name = reinterpret_cast<const char*>(format);
    if (std::strcmp(name, "TrueType") != 0 && std::strcmp(name, "CFF") != 0) return false;
    FcChar8* file = nullptr;
    FcCharSet* charset = nullptr;
    return FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch &&
           FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) == FcResultMatch;
}

// Colour emoji fonts hold bitmaps or layers the toolkit's own rasteriser cannot draw.
bool is_colour(FcPattern* font) {
    FcBool color = FcFalse;
    return FcPatternGetBool(font, FC_COLOR, 0, &color) == FcResultMatch && color;
}

// Sorted, inclusive ranges terminated by 0, from ascending codepoints.
std::vector<ImWchar> to_ranges(const std::vector<char32_t>& codepoints) {
    std::vector<ImWchar> out;
    size_t i = 0;
    while (i < codepoints.size()) {
        size_t last = i;
        while (last + 1 < codepoints.size() && codepoints[last + 1] == codepoints[last] + 1) ++last;
        out.push_back(static_cast<ImWchar>(codepoints[i]));
        out.push_back(static_cast<ImWchar>(codepoints[last]));
        i = last + 1;
    }
    out.push_back(0);
    return out;
}

}  // namespace

struct FontFamily::State {
    std::unique_ptr<FcFontSet, FontSetDeleter> sorted;  // owns the patterns below
    std::vector<FontFace> faces;
    std::vector<FcCharSet*> coverage;  // borrowed from `sorted`, one per face
    std::unordered_map<char32_t, int> fallback_for;
    // Every face, colour ones too, in fontconfig's order, for glyphs drawn without the toolkit.
    std::vector<FontFace> all_faces;
    std::vector<FcCharSet*> all_coverage;
    std::vector<bool> all_colour;
};

FontFamily::FontFamily(std::unique_ptr<State> state) : state_(std::move(state)) {}
FontFamily::FontFamily(FontFamily&&) noexcept = default;
FontFamily& FontFamily::operator=(FontFamily&&) noexcept = default;
FontFamily::~FontFamily() = default;

image::Result<FontFamily> FontFamily::find(const std::string& generic_name) {
    if (!FcInit()) return font_error("fontconfig cannot be initialised");
    std::unique_ptr<FcPattern, PatternDeleter> pattern(
        FcNameParse(reinterpret_cast<const FcChar8*>(generic_name.c_str())));
    if (!pattern) return font_error("fontconfig cannot parse '" + generic_name + "'");
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());

    // Untrimmed: every installed font, best first, so any of them can supply a character.
    FcResult result = FcResultNoMatch;
    auto state = std::make_unique<State>();
    state->sorted.reset(FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result));
    if (!state->sorted) return font_error("fontconfig has no font for '" + generic_name + "'");

    for (int i = 0; i < state->sorted->nfont; ++i) {
        FcPattern* font = state->sorted->fonts[i];
        if (!is_font_file(font)) continue;
        FcChar8* file = nullptr;
        int index = 0;
        FcCharSet* charset = nullptr;
        FcPatternGetString(font, FC_FILE, 0, &file);
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        FcPatternGetCharSet(font, FC_CHARSET, 0, &charset);
        FontFace face{reinterpret_cast<const char*>(file), index};
        state->all_faces.push_back(face);
        state->all_coverage.push_back(charset);
        state->all_colour.push_back(is_colour(font));
        if (is_colour(font)) continue;
        state->faces.push_back(std::move(face));
        state->coverage.push_back(charset);
    }
    if (state->faces.empty()) return font_error("no outline font for '" + generic_name + "'");
    return FontFamily(std::move(state));
}

const std::vector<FontFace>& FontFamily::faces() const { return state_->faces; }

int FontFamily::face_for(char32_t c) {
    if (FcCharSetHasChar(state_->coverage[0], c)) return 0;
    auto known = state_->fallback_for.find(c);
    if (known != state_->fallback_for.end()) return known->second;
    int found = -1;
    for (size_t i = 1; i < state_->coverage.size(); ++i) {
        if (FcCharSetHasChar(state_->coverage[i], c)) {
            found = static_cast<int>(i);
            break;
        }
    }
    state_->fallback_for.emplace(c, found);
    return found;
}

std::vector<const FontFace*> FontFamily::all_faces_with(char32_t c) const {
    std::vector<const FontFace*> out;
    // Colour faces first: emoji are shown in colour wherever a colour font has them, as the
    // desktop's own text rendering does.
    for (const bool colour : {true, false}) {
        for (size_t i = 0; i < state_->all_coverage.size(); ++i) {
            if (state_->all_colour[i] == colour && FcCharSetHasChar(state_->all_coverage[i], c)) {
                out.push_back(&state_->all_faces[i]);
            }
        }
    }
    return out;
}

FontCatalog::FontCatalog(FontFamily body_family, FontFamily monospace_family)
    : body(std::move(body_family)), monospace(std::move(monospace_family)) {}

image::Result<FontCatalog> FontCatalog::load() {
    auto body = FontFamily::find("sans-serif");
    if (!body) return body.error();
    auto monospace = FontFamily::find("monospace");
    if (!monospace) return monospace.error();
    return FontCatalog(std::move(body.value()), std::move(monospace.value()));
}

namespace {

// A font file's bytes in memory the atlas may free, or null (size 0) when it cannot be read.
// Read anew for each build: the atlas needs them only while it builds, and builds are rare
// (the start, a change of scale).
void* read_font_file(const std::string& path, size_t& size) {
    size = 0;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat status {};
    void* bytes = nullptr;
    if (fstat(fd, &status) == 0 && status.st_size > 0 && status.st_size <= INT32_MAX) {
        const auto wanted = static_cast<size_t>(status.st_size);
        bytes = IM_ALLOC(wanted);
        size_t got = 0;
        while (got < wanted) {
            const ssize_t n = read(fd, static_cast<char*>(bytes) + got, wanted - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        if (got == wanted) {
            size = wanted;
        } else {
            IM_FREE(bytes);
            bytes = nullptr;
        }
    }
    close(fd);
    return bytes;
}

// Adds one family: the main face with what it covers, then each fallback face merged into it
// with the characters it supplies. Returns null when the main face cannot be loaded.
ImFont* add_family(ImFontAtlas& atlas, FontFamily& family, const std::vector<ImWchar>& wanted,
                   float size_pixels, FontSet& set) {
    std::vector<std::vector<char32_t>> per_face(family.faces().size());
    for (size_t r = 0; r + 1 < wanted.size(); r += 2) {
        for (char32_t c = wanted[r]; c <= wanted[r + 1]; ++c) {
            const int face = family.face_for(c);
            if (face >= 0) per_face[static_cast<size_t>(face)].push_back(c);
        }
    }
    ImFont* font = nullptr;
    for (size_t f = 0; f < per_face.size(); ++f) {
        if (f > 0 && (font == nullptr || per_face[f].empty())) continue;
        const FontFace& face = family.faces()[f];
        size_t size = 0;
        void* data = read_font_file(face.path, size);
        if (data == nullptr) continue;  // an unreadable fallback only loses its characters
        ImFontConfig config;
        config.FontNo = face.index;
        config.MergeMode = font != nullptr;
        config.GlyphRanges = set.ranges.emplace_back(to_ranges(per_face[f])).data();
        ImFont* added = atlas.AddFontFromMemoryTTF(data, static_cast<int>(size), size_pixels,
                                                   &config, config.GlyphRanges);
        if (font == nullptr) font = added;
    }
    return font;
}

// Lets go of the font files' bytes once the atlas is built: glyphs added later are drawn by
// FreeType from the files themselves, and a new build reads the files again. Several MB (a
// symbol fallback font alone is 3 MB, and both families may merge it) that the window would
// otherwise hold for as long as it runs.
void release_font_files(ImFontAtlas& atlas) {
    for (ImFontConfig& config : atlas.ConfigData) {
        if (config.FontData != nullptr && config.FontDataOwnedByAtlas) IM_FREE(config.FontData);
        config.FontData = nullptr;
        config.FontDataSize = 0;
    }
    malloc_trim(0);  // the freed files lay among what stays: hand their pages back
}

}  // namespace

image::Result<FontSet> build_fonts(ImFontAtlas& atlas, FontCatalog& catalog, float pixel_scale,
                                   int cache_width, int cache_height) {
    atlas.Clear();
    FontSet set;
    set.pixel_scale = pixel_scale;
    const std::vector<ImWchar> wanted = ui::GlyphSet::fixed_ranges();
    set.body = add_family(atlas, catalog.body, wanted, kBodyFontPoints * pixel_scale, set);
    if (set.body == nullptr) return font_error("cannot load " + catalog.body.faces()[0].path);
    set.monospace =
        add_family(atlas, catalog.monospace, wanted, kMonospaceFontPoints * pixel_scale, set);
    if (set.monospace == nullptr) {
        return font_error("cannot load " + catalog.monospace.faces()[0].path);
    }
    // Wide enough for the cache area; only as tall as needed.
    atlas.TexDesiredWidth = std::max(1024, cache_width + 2 * atlas.TexGlyphPadding);
    atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    if (cache_width > 0 && cache_height > 0) {
        set.cache_area = atlas.AddCustomRectRegular(cache_width, cache_height);
    }
    if (!atlas.Build()) return font_error("the font atlas cannot be built");
    // Colour glyphs need the RGBA form; the renderer uploads only that, so the coverage form
    // the toolkit built it from is let go.
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    atlas.TexPixelsUseColors = true;
    IM_FREE(atlas.TexPixelsAlpha8);
    atlas.TexPixelsAlpha8 = nullptr;
    release_font_files(atlas);
    return set;
}

}  // namespace zintara::shell
