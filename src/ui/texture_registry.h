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
    // Takes the pixels. `name` only serves diagnostics.
    virtual TextureHandle register_texture(std::string_view name, image::RgbaImage image) = 0;
    // The texture stays usable for painting the current frame and is deleted after it.
    virtual void release(TextureHandle handle) = 0;
    // The largest width or height the renderer can hold in one texture.
    virtual uint32_t max_texture_size() const = 0;
};

}  // namespace zintara::ui
