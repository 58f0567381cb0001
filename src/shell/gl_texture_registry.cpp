#include "shell/gl_texture_registry.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace zintara::shell {

namespace {

// Pictures larger than this on a side are shown shrunk far below their size (a photo fitted in
// a half of the window): they get mipmaps, so that shrinking averages their pixels instead of
// picking a few, and reads little memory per screen pixel.
constexpr uint32_t kMipmapsAbove = 2048;

GLuint name_of(ImTextureID id) { return static_cast<GLuint>(reinterpret_cast<intptr_t>(id)); }
ImTextureID id_of(GLuint name) {
    return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(name));
}

}  // namespace

GlTextureRegistry::GlTextureRegistry() {
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    max_size_ = size > 0 ? static_cast<uint32_t>(size) : 0;
}

GlTextureRegistry::~GlTextureRegistry() {
    for (const Texture& texture : live_) glDeleteTextures(1, &texture.name);
}

ui::TextureHandle GlTextureRegistry::register_texture(std::string_view name,
                                                      const image::RgbaImage& image,
                                                      uint64_t content) {
    const uint64_t expected = uint64_t{image.width} * image.height * 4;
    if (image.width == 0 || image.height == 0 || image.width > max_size_ ||
        image.height > max_size_ || image.pixels.size() != expected) {
        std::fprintf(stderr, "zintara: texture '%s' refused (%ux%u)\n", std::string(name).c_str(),
                     image.width, image.height);
        return {};
    }
    for (auto kept = kept_.begin(); kept != kept_.end(); ++kept) {
        const auto live = std::find_if(live_.begin(), live_.end(), [&](const Texture& texture) {
            return texture.name == *kept;
        });
        if (live != live_.end() && live->content == content && live->registered_as == name) {
            const GLuint texture = *kept;
            kept_.erase(kept);
            return ui::TextureHandle{id_of(texture), live->width, live->height};
        }
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (texture == 0) return {};
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(image.width),
                 static_cast<GLsizei>(image.height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels.data());
    if (std::max(image.width, image.height) > kMipmapsAbove) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    }
    live_.push_back(Texture{texture, content, std::string(name), image.width, image.height});
    return ui::TextureHandle{id_of(texture), image.width, image.height};
}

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
    if (!kept_.empty()) {
        glDeleteTextures(static_cast<GLsizei>(kept_.size()), kept_.data());
        for (GLuint texture : kept_) {
            std::erase_if(live_, [&](const Texture& live) { return live.name == texture; });
        }
    }
    kept_.swap(released_);
    released_.clear();
}

void sample_like_pictures(ImTextureID texture) {
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, name_of(texture));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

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
        if (texture.name == name) return texture.content;
    }
    return name;
}

}  // namespace zintara::shell
