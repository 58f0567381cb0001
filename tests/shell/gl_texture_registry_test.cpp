#include "shell/gl_texture_registry.h"

#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "image_decoders/smaller_levels.h"
#include "ui/digest.h"

namespace zintara::shell {
namespace {

// A hidden window with the same kind of context the program uses.
class GlTextureRegistryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window_ = SDL_CreateWindow("gl test", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        context_ = SDL_GL_CreateContext(window_);
        ASSERT_NE(context_, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        if (context_ != nullptr) SDL_GL_DeleteContext(context_);
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

GLuint name_of(const ui::TextureHandle& handle) {
    return static_cast<GLuint>(reinterpret_cast<intptr_t>(handle.id));
}

image::RgbaImage numbered_image(uint32_t width, uint32_t height) {
    image::RgbaImage image{width, height, std::vector<uint8_t>(size_t{width} * height * 4)};
    for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<uint8_t>(i * 7);
    return image;
}

// Registers `image` with its content digest, as the preview does.
ui::TextureHandle put(GlTextureRegistry& registry, std::string_view name,
                      const image::RgbaImage& image) {
    return registry.register_texture(name, image, ui::pixels_digest(image));
}

TEST_F(GlTextureRegistryTest, ReportsTheRenderersLimit) {
    const GlTextureRegistry registry;
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    EXPECT_GE(registry.max_texture_size(), 1024u);
    EXPECT_EQ(registry.max_texture_size(), static_cast<uint32_t>(limit));
}

TEST_F(GlTextureRegistryTest, UploadsPixelsExactlyWithLinearClampedSampling) {
    GlTextureRegistry registry;
    // Rows of 5 pixels, with bytes that differ everywhere, must come back byte for byte.
    const image::RgbaImage source = numbered_image(5, 3);
    const ui::TextureHandle handle = put(registry, "odd", source);
    ASSERT_NE(handle.id, nullptr);
    EXPECT_EQ(handle.width, 5u);
    EXPECT_EQ(handle.height, 3u);
    std::vector<uint8_t> read(source.pixels.size());
    glBindTexture(GL_TEXTURE_2D, name_of(handle));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    EXPECT_EQ(read, source.pixels);
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR);
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
}

TEST_F(GlTextureRegistryTest, ReleasedTextureLivesUntilTheNextFrameEnds) {
    GlTextureRegistry registry;
    const ui::TextureHandle kept = put(registry, "kept", numbered_image(4, 4));
    const ui::TextureHandle dropped = put(registry, "dropped", numbered_image(8, 2));
    ASSERT_NE(kept.id, nullptr);
    ASSERT_NE(dropped.id, nullptr);
    EXPECT_EQ(registry.live_count(), 2u);

    registry.release(dropped);
    registry.release(dropped);  // twice in one frame: still one deletion
    EXPECT_EQ(glIsTexture(name_of(dropped)), GL_TRUE) << "deleted before the frame was painted";
    registry.end_frame();
    // Kept for the next frame, which may show the same picture again.
    EXPECT_EQ(glIsTexture(name_of(dropped)), GL_TRUE);
    EXPECT_EQ(registry.live_count(), 2u);

    registry.end_frame();  // a frame that did not show it
    EXPECT_EQ(glIsTexture(name_of(dropped)), GL_FALSE);
    EXPECT_EQ(glIsTexture(name_of(kept)), GL_TRUE);
    EXPECT_EQ(registry.live_count(), 1u);

    registry.release(dropped);  // already gone: ignored
    registry.end_frame();
    registry.end_frame();
    EXPECT_EQ(glIsTexture(name_of(kept)), GL_TRUE);
    EXPECT_EQ(registry.live_count(), 1u);
}

// A picture that stays on screen from frame to frame is uploaded once; another picture under
// the same name, or the same picture under another name, gets a texture of its own.
TEST_F(GlTextureRegistryTest, TheSamePictureInTheNextFrameIsNotUploadedAgain) {
    GlTextureRegistry registry;
    const ui::TextureHandle first = put(registry, "a.png", numbered_image(4, 4));
    registry.release(first);
    registry.end_frame();

    const ui::TextureHandle again = put(registry, "a.png", numbered_image(4, 4));
    EXPECT_EQ(again.id, first.id);
    EXPECT_EQ(again.width, 4u);
    EXPECT_EQ(again.height, 4u);
    registry.release(again);
    registry.end_frame();
    EXPECT_EQ(glIsTexture(name_of(first)), GL_TRUE);

    image::RgbaImage changed = numbered_image(4, 4);
    changed.pixels[5] ^= 0xFF;
    const ui::TextureHandle other_pixels = put(registry, "a.png", changed);
    const ui::TextureHandle other_name = put(registry, "b.png", numbered_image(4, 4));
    EXPECT_NE(other_pixels.id, first.id);
    EXPECT_NE(other_name.id, first.id);
    EXPECT_NE(other_name.id, other_pixels.id);
    registry.end_frame();
    EXPECT_EQ(glIsTexture(name_of(first)), GL_FALSE);
    EXPECT_EQ(registry.live_count(), 2u);
}

TEST_F(GlTextureRegistryTest, RefusesImagesItCannotHold) {
    GlTextureRegistry registry;
    image::RgbaImage short_buffer = numbered_image(4, 4);
    short_buffer.pixels.resize(10);
    const uint32_t too_wide = registry.max_texture_size() + 1;
    const image::RgbaImage cases[] = {
        image::RgbaImage{},  // empty
        short_buffer,
        image::RgbaImage{too_wide, 1, std::vector<uint8_t>(size_t{too_wide} * 4)},
    };
    for (const image::RgbaImage& image : cases) {
        const ui::TextureHandle handle = put(registry, "bad", image);
        EXPECT_EQ(handle.id, nullptr) << image.width << "x" << image.height;
    }
    EXPECT_EQ(registry.live_count(), 0u);
}

TEST_F(GlTextureRegistryTest, DestructionDeletesWhatIsLeft) {
    GLuint name = 0;
    {
        GlTextureRegistry registry;
        name = name_of(put(registry, "left", numbered_image(2, 2)));
        ASSERT_EQ(glIsTexture(name), GL_TRUE);
    }
    EXPECT_EQ(glIsTexture(name), GL_FALSE);
}

GLint drawn_level(const ui::TextureHandle& handle) {
    GLint level = -1;
    glBindTexture(GL_TEXTURE_2D, name_of(handle));
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, &level);
    return level;
}

// Level `level` of the texture, read back.
std::vector<uint8_t> read_level(const ui::TextureHandle& handle, int level, size_t bytes) {
    std::vector<uint8_t> read(bytes);
    glBindTexture(GL_TEXTURE_2D, name_of(handle));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    return read;
}

// The pixels of `image` from (x, y), width x height.
std::vector<uint8_t> part_of(const image::RgbaImage& image, uint32_t x, uint32_t y, uint32_t width,
                             uint32_t height) {
    std::vector<uint8_t> part;
    for (uint32_t row = y; row < y + height; ++row) {
        const auto from = image.pixels.begin() + (size_t{row} * image.width + x) * 4;
        part.insert(part.end(), from, from + size_t{width} * 4);
    }
    return part;
}

struct Levelled {
    image::RgbaImage picture;
    std::vector<image::RgbaImage> smaller;
    uint64_t content;
};

Levelled levelled(uint32_t width, uint32_t height, uint8_t salt) {
    Levelled made{numbered_image(width, height), {}, 0};
    made.picture.pixels[0] = salt;
    made.smaller = image::smaller_levels(made.picture);
    made.content = ui::pixels_digest(made.picture);
    return made;
}

// Pictures that fit one texture go up over frames within the frame's budget, smallest levels
// first, each frame drawing its largest whole level: once the budget is spent, a picture
// still shows its small levels. In the end every level holds exactly the pixels given.
TEST_F(GlTextureRegistryTest, PicturesWithLevelsGoUpOverFramesSmallestFirst) {
    GlTextureRegistry registry;
    // 4 MiB each at full size, 1 MiB and 256 KiB below: the first takes 5.3 MiB of the 8,
    // the second its levels down to 512 x 512 and part of its own, the third only those that
    // go at once.
    const std::vector<Levelled> pictures = {levelled(1024, 1024, 1), levelled(1024, 1024, 2),
                                            levelled(1024, 1024, 3)};
    std::vector<std::vector<GLint>> drawn(pictures.size());
    std::vector<ui::TextureHandle> handles(pictures.size());
    int frames = 0;
    for (bool more = true; more && frames < 10; ++frames) {
        for (size_t i = 0; i < pictures.size(); ++i) {
            const std::string name = std::string("p").append(std::to_string(i));
            const ui::PictureTextures shown = registry.register_picture(
                name, pictures[i].picture, pictures[i].smaller, pictures[i].content);
            ASSERT_EQ(shown.tiles.size(), 1u);
            const ui::PictureTile& tile = shown.tiles[0];
            EXPECT_EQ(tile.width, 1024u);
            EXPECT_EQ(tile.height, 1024u);
            if (handles[i].id != nullptr) {
                EXPECT_EQ(tile.texture.id, handles[i].id) << "uploaded anew";
            }
            handles[i] = tile.texture;
            drawn[i].push_back(drawn_level(tile.texture));
        }
        more = registry.uploading();
        for (const ui::TextureHandle& handle : handles) registry.release(handle);
        registry.end_frame();
    }
    EXPECT_EQ(drawn[0], (std::vector<GLint>{0, 0}));
    EXPECT_EQ(drawn[1], (std::vector<GLint>{1, 0}));
    EXPECT_EQ(drawn[2], (std::vector<GLint>{2, 0}));
    for (size_t i = 0; i < pictures.size(); ++i) {
        for (size_t level = 0; level <= pictures[i].smaller.size(); ++level) {
            const image::RgbaImage& expected =
                level == 0 ? pictures[i].picture : pictures[i].smaller[level - 1];
            EXPECT_EQ(read_level(handles[i], static_cast<int>(level), expected.pixels.size()),
                      expected.pixels)
                << "picture " << i << " level " << level;
        }
    }
}

// A picture wider than a tile comes with a shrunk copy of itself whole, alone while its tiles go
// up, one tile's storage made per frame; then the tiles, which cover it and hold its pixels.
// Levels that do not fit their picture are not trusted.
TEST_F(GlTextureRegistryTest, ALargePictureGoesUpInTilesBehindAShrunkCopy) {
    GlTextureRegistry registry;
    const Levelled wide = levelled(2100, 20, 9);
    std::vector<ui::PictureTextures> frames;
    std::vector<size_t> live;
    for (int frame = 0; frame < 12; ++frame) {
        frames.push_back(
            registry.register_picture("wide", wide.picture, wide.smaller, wide.content));
        // The shrunk copy, 525 x 5, stands for the whole picture in every frame.
        const ui::PictureTile& shrunk = frames.back().shrunk;
        ASSERT_NE(shrunk.texture.id, nullptr);
        EXPECT_EQ(shrunk.width, 2100u);
        EXPECT_EQ(shrunk.height, 20u);
        EXPECT_EQ(shrunk.texture.width, 525u);
        EXPECT_EQ(read_level(shrunk.texture, 0, 525 * 5 * 4), wide.smaller[1].pixels);
        const bool more = registry.uploading();
        registry.release_picture(frames.back());
        registry.end_frame();
        live.push_back(registry.live_count());
        if (!more) break;
    }
    ASSERT_GE(frames.size(), 4u);
    EXPECT_TRUE(frames[0].tiles.empty());
    // One tile more in each frame, beside the shrunk copy.
    EXPECT_EQ(live[0], 2u);
    EXPECT_EQ(live[1], 3u);
    EXPECT_EQ(live[2], 4u);

    const ui::PictureTextures& last = frames.back();
    ASSERT_EQ(last.tiles.size(), 3u);
    const uint32_t xs[] = {0, 1024, 2048};
    const uint32_t widths[] = {1024, 1024, 52};
    for (size_t i = 0; i < 3; ++i) {
        const ui::PictureTile& tile = last.tiles[i];
        EXPECT_EQ(tile.x, xs[i]);
        EXPECT_EQ(tile.y, 0u);
        EXPECT_EQ(tile.width, widths[i]);
        EXPECT_EQ(tile.height, 20u);
        EXPECT_EQ(read_level(tile.texture, 0, size_t{widths[i]} * 20 * 4),
                  part_of(wide.picture, xs[i], 0, widths[i], 20));
        // Its first level down is the same part of the picture's.
        EXPECT_EQ(read_level(tile.texture, 1, size_t{widths[i] / 2} * 10 * 4),
                  part_of(wide.smaller[0], xs[i] / 2, 0, widths[i] / 2, 10));
    }
    EXPECT_EQ(live.back(), 4u);

    const image::RgbaImage small = numbered_image(64, 64);
    const std::vector<image::RgbaImage> wrong = image::smaller_levels(numbered_image(64, 32));
    const ui::PictureTextures plain =
        registry.register_picture("c", small, wrong, ui::pixels_digest(small));
    ASSERT_EQ(plain.tiles.size(), 1u);
    EXPECT_EQ(drawn_level(plain.tiles[0].texture), 0);
    EXPECT_EQ(read_level(plain.tiles[0].texture, 0, small.pixels.size()), small.pixels);
}

}  // namespace
}  // namespace zintara::shell
