#pragma once
// Textures that live for one frame: registered while the frame is described, uploaded before it
// is painted, deleted after it is painted once released.

#include <imgui.h>

#include <cstdint>
#include <string_view>

#include "image_decoders/decoded_image.h"

namespace zintara::ui {

struct TextureHandle {
    ImTextureID id = nullptr;
    uint32_t width = 0;  // pixels, as registered
    uint32_t height = 0;
};

class TextureRegistry {
  public:
    virtual ~TextureRegistry() = default;
    // Uploads `image` (no reference to it is kept). `content` is its ui::pixels_digest: a picture
    // shown in many frames computes it once. `name` serves diagnostics, and with `content`
    // tells a picture that stays on screen (see the shell's registry).
    virtual TextureHandle register_texture(std::string_view name, const image::RgbaImage& image,
                                           uint64_t content) = 0;
    // The texture stays usable for painting the current frame and is deleted after it.
    virtual void release(TextureHandle handle) = 0;
    // The largest width or height the renderer can hold in one texture.
    virtual uint32_t max_texture_size() const = 0;
};

}  // namespace zintara::ui
