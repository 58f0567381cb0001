/*
 * Keeps the OpenGL textures behind the toolkit's pictures and brings large pictures in over
 * several frames. register_picture cuts a picture too big for one tile into parts and shows a
 * shrunk copy until the parts are in; upload_more fills them within a budget shared by the whole
 * frame. A released texture waits in released_, then for one frame in kept_, where registering the
 * same name and content takes it back; end_frame moves these lists on, deletes what nobody took
 * and renews the budget, so it belongs once at the end of each frame. A current GL context is
 * needed throughout.
 */
#include "shell/gl_texture_registry.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace zintara::shell {

namespace {

GLuint name_of(ImTextureID id) { return static_cast<GLuint>(reinterpret_cast<intptr_t>(id)); }
ImTextureID id_of(GLuint name) {
    return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(name));
}

}  // namespace

GlTextureRegistry::GlTextureRegistry() {
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    // If the query fails the limit is 0, and acceptable() then refuses every image.
    max_size_ = size > 0 ? static_cast<uint32_t>(size) : 0;
}

GlTextureRegistry::~GlTextureRegistry() {
    // live_ still lists the textures waiting in released_ and kept_, so this one loop covers them
    // too.
    for (const Texture& texture : live_) glDeleteTextures(1, &texture.name);
}

namespace {

bool acceptable(std::string_view name, const image::RgbaImage& image, uint32_t max_size) {
    // Counted in 64 bits: 65536 x 65536 would wrap to 0 in 32 and match an empty pixel buffer.
    const uint64_t expected = uint64_t{image.width} * image.height * 4;
    if (image.width == 0 || image.height == 0 || image.width > max_size ||
        image.height > max_size || image.pixels.size() != expected) {
        std::fprintf(stderr, "zintara: texture '%s' refused (%ux%u)\n", std::string(name).c_str(),
                     image.width, image.height);
        return false;
    }
    return true;
}

// Each level half the one before, as the renderer expects, with all its pixels.
bool levels_fit(const image::RgbaImage& image, std::span<const image::RgbaImage> smaller) {
    // Halves rounding down, but not below 1: a 5x3 image needs levels of 2x1 and 1x1.
    uint32_t width = image.width;
    uint32_t height = image.height;
    for (const image::RgbaImage& level : smaller) {
        width = std::max<uint32_t>(width / 2, 1);
        height = std::max<uint32_t>(height / 2, 1);
        if (level.width != width || level.height != height ||
            level.pixels.size() != size_t{width} * height * 4) {
            return false;
        }
    }
    // The chain must reach 1x1; the search for a shrunk level in register_picture relies on that
    // to end.
    return width == 1 && height == 1;
}

// Returns the texture still bound, as its callers set its storage right after, and does not put
// back the earlier binding. The unpack settings are reset as well, since a row length left by
// other code would skew the upload. Returns 0 when GL gives no name.
GLuint new_texture() {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (texture == 0) return 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return texture;
}

// Rows are uploaded in bands of about this much, so that the budget is kept closely.
constexpr size_t kBandBytes = size_t{1} << 20;

// Mixed into a content digest for each level not drawn yet: the same picture drawn from
// another level is another frame to paint.
constexpr uint64_t kLevelMix = 0x9E3779B97F4A7C15ull;
// Mixed into a picture's digest for each of its parts, which show different pixels.
constexpr uint64_t kTileMix = 0xC2B2AE3D27D4EB4Full;

const image::RgbaImage& level_of(const image::RgbaImage& image,
                                 std::span<const image::RgbaImage> smaller, int level) {
    return level == 0 ? image : smaller[static_cast<size_t>(level) - 1];
}

}  // namespace

// Looks only among textures released in the frame before. A match leaves kept_, so end_frame does
// not delete it, and a second registration of the same picture in one frame finds nothing and gets
// a texture of its own. Both name and content must match: a changed picture under an old name is
// uploaded afresh.
GlTextureRegistry::Texture* GlTextureRegistry::take_back_kept(std::string_view name,
                                                              uint64_t content) {
    for (auto kept = kept_.begin(); kept != kept_.end(); ++kept) {
        const auto live = std::find_if(live_.begin(), live_.end(), [&](const Texture& texture) {
            return texture.name == *kept;
        });
        if (live != live_.end() && live->content == content && live->registered_as == name) {
            kept_.erase(kept);
            return &*live;
        }
    }
    return nullptr;
}

ui::TextureHandle GlTextureRegistry::register_texture(std::string_view name,
                                                      const image::RgbaImage& image,
                                                      uint64_t content) {
    if (!acceptable(name, image, max_size_)) return {};
    if (const Texture* kept = take_back_kept(name, content)) {
        return ui::TextureHandle{id_of(kept->name), kept->width, kept->height};
    }
    const GLuint texture = new_texture();
    if (texture == 0) return {};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(image.width),
                 static_cast<GLsizei>(image.height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels.data());
    // A large picture that came without its levels: the renderer makes them, at once.
    if (std::max(image.width, image.height) > ui::kSmallerLevelsAbove) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    }
    live_.push_back(Texture{texture, content, std::string(name), image.width, image.height});
    return ui::TextureHandle{id_of(texture), image.width, image.height};
}

// Makes a texture for a rectangle of the picture, given in pixels of level `first_level`, with
// storage for its levels but no pixels yet. Level n of the texture is level first_level + n of the
// picture.
GlTextureRegistry::Texture* GlTextureRegistry::make_part(std::string_view name, uint64_t content,
                                                         const image::RgbaImage& image,
                                                         std::span<const image::RgbaImage> smaller,
                                                         int first_level, uint32_t x, uint32_t y,
                                                         uint32_t width, uint32_t height) {
    const GLuint made = new_texture();
    if (made == 0) return nullptr;
    // Its levels, as far as the picture's own hold them whole.
    int last = 0;
    for (int level = 0;; ++level) {
        const int own = first_level + level;
        if (own > static_cast<int>(smaller.size())) break;
        const image::RgbaImage& pixels = level_of(image, smaller, own);
        const uint32_t level_width = std::max<uint32_t>(width >> level, 1);
        const uint32_t level_height = std::max<uint32_t>(height >> level, 1);
        // Rounding can push a small level past the picture's edge. A part at x 1024, 276 wide, in
        // a picture 1300 wide: at level 8 it is column 4 of 5 and fits; at level 9 it would be
        // column 2 of 2, so the levels end at 8.
        if ((x >> own) + level_width > pixels.width || (y >> own) + level_height > pixels.height) {
            break;
        }
        // Storage first, its pixels over the following frames.
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, static_cast<GLsizei>(level_width),
                     static_cast<GLsizei>(level_height), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        last = level;
    }
    // The levels may stop short of 1x1, and GL treats such a texture as incomplete unless told
    // where they end. The base starts at the smallest level too, and upload_more lowers it as
    // levels fill, so that sampling keeps off storage without pixels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, last);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, last);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    live_.push_back(
        Texture{made, content, std::string(name), width, height, first_level, x, y, last, 0, last});
    return &live_.back();
}

// Called anew each frame the picture is shown. Takes back or makes the tiles, then the whole or
// shrunk texture, then spends the budget: first on the whole, then on the tiles. The result holds
// either tiles alone, for a picture that fits one tile, or the shrunk copy, joined by the tiles
// once all are complete.
ui::PictureTextures GlTextureRegistry::register_picture(std::string_view name,
                                                        const image::RgbaImage& image,
                                                        std::span<const image::RgbaImage> smaller,
                                                        uint64_t content) {
    if (smaller.empty() || !levels_fit(image, smaller)) {
        return TextureRegistry::register_picture(name, image, smaller, content);
    }
    if (!acceptable(name, image, max_size_)) return {};
    // The first level that fits one tile stands for the picture until its tiles are all in.
    int shrunk = 0;
    // Ends at the latest at the 1x1 level, which levels_fit has checked. A picture four tile sides
    // wide, and no higher, gives 2.
    while (std::max(level_of(image, smaller, shrunk).width,
                    level_of(image, smaller, shrunk).height) > kTileSide) {
        ++shrunk;
    }
    // These pointers into live_ stay in use while make_part appends to it, so its container must
    // not move elements on push_back.
    std::vector<Texture*> tiles;
    bool tiles_in = true;
    uint64_t number = 0;
    for (uint32_t y = 0; shrunk > 0 && y < image.height; y += kTileSide) {
        for (uint32_t x = 0; x < image.width; x += kTileSide) {
            const std::string tile_name =
                std::string(name) + "\n(tile " + std::to_string(x) + "," + std::to_string(y) + ")";
            // The number also counts tiles skipped below, so a tile has the same digest in every
            // frame and take_back_kept can find it.
            const uint64_t tile_content = content ^ (kTileMix * ++number);
            Texture* tile = take_back_kept(tile_name, tile_content);
            // One new tile texture per frame, for all pictures together, until end_frame clears
            // the flag: even storage without pixels takes time to set up.
            if (tile == nullptr && !made_tile_) {
                made_tile_ = true;
                tile = make_part(tile_name, tile_content, image, smaller, 0, x, y,
                                 std::min(kTileSide, image.width - x),
                                 std::min(kTileSide, image.height - y));
            }
            if (tile == nullptr) {
                tiles_in = false;
                continue;
            }
            // A negative next_level means all levels are in. This is read before the uploads
            // below, so a tile finished in this call is first drawn in the next frame.
            tiles_in = tiles_in && tile->next_level < 0;
            tiles.push_back(tile);
        }
    }
    ui::PictureTextures shown;
    // The picture's own, or its shrunk copy drawn in its place: uploaded first.
    const std::string whole_name =
        shrunk > 0 ? std::string(name) + "\n(shrunk)" : std::string(name);
    const uint64_t whole_content = shrunk > 0 ? content ^ kTileMix : content;
    Texture* whole = take_back_kept(whole_name, whole_content);
    if (whole == nullptr) {
        const image::RgbaImage& pixels = level_of(image, smaller, shrunk);
        whole = make_part(whole_name, whole_content, image, smaller, shrunk, 0, 0, pixels.width,
                          pixels.height);
    }
    if (whole == nullptr) return {};
    if (whole->next_level >= 0) upload_more(*whole, image, smaller);
    const ui::PictureTile whole_tile{
        ui::TextureHandle{id_of(whole->name), whole->width, whole->height}, 0, 0, image.width,
        image.height};
    // A picture that fits one tile is shown straight away, from whichever levels have arrived.
    if (shrunk == 0) {
        shown.tiles.push_back(whole_tile);
        return shown;
    }
    shown.shrunk = whole_tile;
    // Raised even if the uploads below finish the last tile, as only a further frame can show it.
    if (!tiles_in) uploading_ = true;  // tiles still to be made
    // The tiles go on with the budget left; they are drawn once all are in.
    for (Texture* tile : tiles) {
        if (tile->next_level >= 0) upload_more(*tile, image, smaller);
        const ui::TextureHandle handle{id_of(tile->name), tile->width, tile->height};
        if (tiles_in) {
            shown.tiles.push_back(
                ui::PictureTile{handle, tile->x, tile->y, tile->width, tile->height});
        } else {
            // Without this the tile would stay in live_ but not reach kept_, and the next frame
            // would make it again.
            release(handle);  // kept for the next frame
        }
    }
    return shown;
}

// Fills levels from the smallest to the largest, so a coarse picture is there early and sharpens.
// It stops when the budget is spent; next_level and next_row hold the place, and a later call goes
// on from there. The caller's texture binding is put back at the end.
void GlTextureRegistry::upload_more(Texture& texture, const image::RgbaImage& image,
                                    std::span<const image::RgbaImage> smaller) {
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    while (texture.next_level >= 0) {
        const int own = texture.first_level + texture.next_level;
        const image::RgbaImage& pixels = level_of(image, smaller, own);
        const uint32_t width = std::max<uint32_t>(texture.width >> texture.next_level, 1);
        const uint32_t height = std::max<uint32_t>(texture.height >> texture.next_level, 1);
        const size_t row_bytes = size_t{width} * 4;
        // Small levels neither wait for the budget nor draw on it, so a new texture gets them even
        // late in a busy frame.
        const bool at_once = row_bytes * height <= kAtOnceBytes;
        if (!at_once && budget_left_ == 0) break;
        // A level 1024 wide has rows of 4096 bytes, so a band is 256 rows and 1024 rows take four
        // passes. A row longer than a band still goes up whole.
        const uint32_t band = std::max<uint32_t>(1, static_cast<uint32_t>(kBandBytes / row_bytes));
        const uint32_t rows = std::min(band, height - texture.next_row);
        // Where the part's next row begins in the picture's level. For a part at x 1024, y 0 of a
        // picture 2048 wide, level 1 starts at column 512, byte 2048.
        const size_t from =
            (size_t{(texture.y >> own) + texture.next_row} * pixels.width + (texture.x >> own)) * 4;
        // The source rows are as long as the picture's level, not the part; GL must step over the
        // pixels beside it.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pixels.width));
        glTexSubImage2D(GL_TEXTURE_2D, texture.next_level, 0, static_cast<GLint>(texture.next_row),
                        static_cast<GLsizei>(width), static_cast<GLsizei>(rows), GL_RGBA,
                        GL_UNSIGNED_BYTE, pixels.pixels.data() + from);
        // Stops at 0 instead of wrapping round, so the last band may overrun the budget by part of
        // its size.
        if (!at_once) budget_left_ -= std::min(budget_left_, rows * row_bytes);
        texture.next_row += rows;
        if (texture.next_row < height) continue;
        // This level is whole: draw it.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, texture.next_level);
        texture.drawn_level = texture.next_level;
        --texture.next_level;
        texture.next_row = 0;
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    if (texture.next_level >= 0) uploading_ = true;
}

// Only queues the texture, as this frame's draw lists may still use it. It is deleted at the end
// of the next frame unless taken back by then.
void GlTextureRegistry::release(ui::TextureHandle handle) {
    const GLuint texture = name_of(handle.id);
    if (texture == 0) return;
    // Released twice, or never ours: nothing to delete.
    if (std::none_of(live_.begin(), live_.end(),
                     [&](const Texture& live) { return live.name == texture; })) {
        return;
    }
    if (std::find(released_.begin(), released_.end(), texture) != released_.end()) return;
    released_.push_back(texture);
}

void GlTextureRegistry::end_frame() {
    // These were released a frame ago and not taken back. They must go before the swap, which puts
    // this frame's releases in their place.
    if (!kept_.empty()) {
        glDeleteTextures(static_cast<GLsizei>(kept_.size()), kept_.data());
        for (GLuint texture : kept_) {
            std::erase_if(live_, [&](const Texture& live) { return live.name == texture; });
        }
    }
    kept_.swap(released_);
    released_.clear();
    budget_left_ = kUploadBytesPerFrame;
    uploading_ = false;
    made_tile_ = false;
}

// Stops sampling at the edge from wrapping round to the opposite side.
void sample_like_pictures(ImTextureID texture) {
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, name_of(texture));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

// `pixels` is the start of the whole image and `stride` its row length in pixels, not bytes. With
// a stride of 1024, the part at x 3, y 2 is read from pixel 2051 on.
void update_texture_part(ImTextureID texture, const uint32_t* pixels, int stride, int x, int y,
                         int width, int height) {
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, name_of(texture));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, stride);
    glTexSubImage2D(
        GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
        pixels + static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x));
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

uint64_t GlTextureRegistry::content_of(ImTextureID id) const {
    const GLuint name = name_of(id);
    for (const Texture& texture : live_) {
        if (texture.name == name) {
            // At level 0 the mix is 0 and the plain digest comes back.
            return texture.content ^ (kLevelMix * static_cast<uint64_t>(texture.drawn_level));
        }
    }
    // A texture not registered here is known by its name alone, so new pixels in it do not change
    // the result.
    return name;
}

}  // namespace zintara::shell
