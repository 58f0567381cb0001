#pragma once
// Textures that live for one frame: registered while the frame is described, uploaded before it
// is painted, deleted after it is painted once released.

#include <imgui.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "image_decoders/decoded_image.h"

namespace zintara::ui {

// Pictures larger than this on a side are shown shrunk far below their size (a photo fitted in
// half a window): they come with their smaller levels (image::smaller_levels), so that shrinking
// averages their pixels instead of picking a few.
inline constexpr uint32_t kSmallerLevelsAbove = 2048;

struct TextureHandle {
    ImTextureID id = nullptr;
    uint32_t width = 0;  // pixels, as registered
    uint32_t height = 0;
};

// Part of a picture held in one texture, placed in the picture's own pixels.
struct PictureTile {
    TextureHandle texture;
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// A picture as the renderer holds it: tiles that cover it with its own pixels (none while they
// go up, or when it was refused), and a shrunk copy of it whole, which costs less to draw
// wherever it shows as much (none for a picture that fits one texture).
struct PictureTextures {
    std::vector<PictureTile> tiles;
    PictureTile shrunk;
};

class TextureRegistry {
  public:
    virtual ~TextureRegistry() = default;
    // Uploads `image` (no reference to it is kept). `content` is its ui::pixels_digest: a picture
    // shown in many frames computes it once. `name` serves diagnostics, and with `content`
    // tells a picture that stays on screen (see the shell's registry).
    virtual TextureHandle register_texture(std::string_view name, const image::RgbaImage& image,
                                           uint64_t content) = 0;
    // A large picture with its smaller levels, made off the window's thread. A renderer that
    // samples them may upload it over several frames and in parts: register it again in each
    // frame with the same name and pixels to go on. Without levels, the one texture
    // register_texture makes.
    virtual PictureTextures register_picture(std::string_view name, const image::RgbaImage& image,
                                             std::span<const image::RgbaImage> /*smaller*/,
                                             uint64_t content) {
        const TextureHandle texture = register_texture(name, image, content);
        if (texture.id == nullptr) return {};
        PictureTextures picture;
        picture.tiles.push_back(PictureTile{texture, 0, 0, image.width, image.height});
        return picture;
    }
    void release_picture(const PictureTextures& picture) {
        for (const PictureTile& tile : picture.tiles) release(tile.texture);
        if (picture.shrunk.texture.id != nullptr) release(picture.shrunk.texture);
    }
    // The texture stays usable for painting the current frame and is deleted after it.
    virtual void release(TextureHandle handle) = 0;
    // The largest width or height the renderer can hold in one texture.
    virtual uint32_t max_texture_size() const = 0;
};

}  // namespace zintara::ui
