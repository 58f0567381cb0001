#pragma once
// Textures for the OpenGL renderer. Every GL texture call of the program is in this file's
// implementation. Needs a current GL context for every call, including destruction.

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "ui/texture_registry.h"

namespace zintara::shell {

// Samples a texture not registered here (the font atlas) as the registered ones are: clamped at
// its edges, which its glyphs never reach. A software renderer then compiles one shader for text
// and pictures alike, instead of a second one the first time a picture shows (a few hundred ms of
// the window's thread on a busy machine).
void sample_like_pictures(ImTextureID texture);

// Replaces a `width` x `height` rectangle at `x`, `y` of an RGBA texture not registered here
// (the font atlas) with those pixels of `pixels`, an image `stride` pixels wide.
void update_texture_part(ImTextureID texture, const uint32_t* pixels, int stride, int x, int y,
                         int width, int height);

class GlTextureRegistry : public ui::TextureRegistry {
  public:
    GlTextureRegistry();
    ~GlTextureRegistry() override;
    GlTextureRegistry(const GlTextureRegistry&) = delete;
    GlTextureRegistry& operator=(const GlTextureRegistry&) = delete;

    ui::TextureHandle register_texture(std::string_view name, const image::RgbaImage& image,
                                       uint64_t content) override;
    // Uploads at most kUploadBytesPerFrame of pictures' levels in a frame, the smallest levels
    // first (those of at most kAtOnceBytes at once, whatever the budget), so that a
    // 24-megapixel picture holds the window's thread a few ms per frame instead of a second
    // at once. A picture larger than kTileSide on a side also gets a shrunk copy, its first
    // level that fits one texture of that size, while its own pixels go up in tiles of that
    // size, one tile's storage made per frame: the renderer clears the storage it makes,
    // which for a whole 24-megapixel picture takes longer than a frame may.
    ui::PictureTextures register_picture(std::string_view name, const image::RgbaImage& image,
                                         std::span<const image::RgbaImage> smaller,
                                         uint64_t content) override;
    void release(ui::TextureHandle handle) override;
    uint32_t max_texture_size() const override { return max_size_; }

    // Some picture registered in this frame is not all uploaded yet: the shell draws the next
    // frame at once, which goes on with it.
    bool uploading() const { return uploading_; }

    // Call after the frame has been painted. A texture released during the frame is kept for
    // the next one: registered again there with the same name and pixels (a picture that stays
    // on screen), it is handed back without being uploaded again. Those the frame did not take
    // back are deleted.
    void end_frame();
    // Textures that exist on the GPU now, released-but-pending ones included.
    size_t live_count() const { return live_.size(); }
    // A digest of what a texture of ours shows, the same for the same pixels under any name
    // and as far uploaded; for a texture not ours (the font atlas) its name.
    uint64_t content_of(ImTextureID id) const;

    // Bytes of levels uploaded per frame, beyond the small levels that go at once.
    static constexpr size_t kUploadBytesPerFrame = size_t{8} << 20;
    static constexpr size_t kAtOnceBytes = size_t{256} << 10;
    static constexpr uint32_t kTileSide = 1024;

  private:
    struct Texture {
        unsigned int name;
        uint64_t content;
        std::string registered_as;
        uint32_t width;
        uint32_t height;
        // A picture uploaded over frames: its level j is the picture's level first_level + j
        // from (x >> that, y >> that) on. The level and row it goes on with, and the level
        // drawn meanwhile (the largest complete one); -1: all in.
        int first_level = 0;
        uint32_t x = 0;
        uint32_t y = 0;
        int next_level = -1;
        uint32_t next_row = 0;
        int drawn_level = 0;
    };

    // A new texture for levels first_level.. of a picture, from (x, y) of its own pixels,
    // width x height there; storage made, no pixels yet.
    Texture* make_part(std::string_view name, uint64_t content, const image::RgbaImage& image,
                       std::span<const image::RgbaImage> smaller, int first_level, uint32_t x,
                       uint32_t y, uint32_t width, uint32_t height);
    void upload_more(Texture& texture, const image::RgbaImage& image,
                     std::span<const image::RgbaImage> smaller);
    // The texture released in the frame before with this name and content, now in use again.
    Texture* take_back_kept(std::string_view name, uint64_t content);

    uint32_t max_size_ = 0;
    size_t budget_left_ = kUploadBytesPerFrame;
    bool uploading_ = false;
    bool made_tile_ = false;    // a tile's storage was made in this frame
    std::deque<Texture> live_;  // a texture keeps its place while others are added
    std::vector<unsigned int> released_;
    std::vector<unsigned int> kept_;  // released in the frame before, not taken back yet
};

}  // namespace zintara::shell
