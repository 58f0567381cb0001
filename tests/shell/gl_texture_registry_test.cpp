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

// A large picture goes up over frames, smallest levels first and at most the frame's budget
// beyond the small ones, each frame drawing its largest whole level; in the end every level
// holds exactly the pixels given.
TEST_F(GlTextureRegistryTest, APictureWithLevelsIsUploadedOverFramesSmallestFirst) {
    GlTextureRegistry registry;
    // 16 MiB at full size, 4 MiB and 1 MiB below: the first frame's 8 MiB take the levels
    // down to 1024 x 1024 and part of the picture's own.
    const image::RgbaImage picture = numbered_image(2048, 2048);
    const std::vector<image::RgbaImage> smaller = image::smaller_levels(picture);
    const uint64_t content = ui::pixels_digest(picture);

    std::vector<GLint> drawn;
    std::vector<uint64_t> painted_as;
    ui::TextureHandle handle;
    for (int frame = 0; frame < 10; ++frame) {
        const ui::TextureHandle now =
            registry.register_picture("big.jpg\n(full)", picture, smaller, content);
        ASSERT_NE(now.id, nullptr);
        if (handle.id != nullptr) {
            EXPECT_EQ(now.id, handle.id) << "uploaded anew in " << frame;
        }
        handle = now;
        EXPECT_EQ(handle.width, 2048u);
        drawn.push_back(drawn_level(handle));
        painted_as.push_back(registry.content_of(handle.id));
        const bool more = registry.uploading();
        registry.release(handle);
        registry.end_frame();
        if (!more) break;
    }
    EXPECT_EQ(drawn, (std::vector<GLint>{1, 1, 0}));
    EXPECT_NE(painted_as[0], painted_as[2]) << "a sharper level must paint the frame again";
    EXPECT_EQ(registry.live_count(), 1u);

    glBindTexture(GL_TEXTURE_2D, name_of(handle));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (size_t level = 0; level <= smaller.size(); ++level) {
        const image::RgbaImage& expected = level == 0 ? picture : smaller[level - 1];
        std::vector<uint8_t> read(expected.pixels.size());
        glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA, GL_UNSIGNED_BYTE,
                      read.data());
        EXPECT_EQ(read, expected.pixels) << "level " << level;
    }
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR_MIPMAP_LINEAR);
}

// With the frame's budget spent, a second new picture still shows its small levels at once;
// levels that do not fit their picture are not trusted: the texture gets the picture alone.
TEST_F(GlTextureRegistryTest, ASecondPictureShowsItsSmallLevelsAndBadLevelsAreIgnored) {
    GlTextureRegistry registry;
    const image::RgbaImage first = numbered_image(2048, 2048);
    const std::vector<image::RgbaImage> first_levels = image::smaller_levels(first);
    registry.register_picture("a", first, first_levels, ui::pixels_digest(first));
    image::RgbaImage second = numbered_image(2048, 2048);
    second.pixels[0] ^= 1;
    const ui::TextureHandle handle = registry.register_picture(
        "b", second, image::smaller_levels(second), ui::pixels_digest(second));
    ASSERT_NE(handle.id, nullptr);
    // 256 x 256 is the largest level of at most 256 KiB.
    EXPECT_EQ(drawn_level(handle), 3);
    EXPECT_TRUE(registry.uploading());

    std::vector<image::RgbaImage> wrong = image::smaller_levels(numbered_image(64, 32));
    const image::RgbaImage small = numbered_image(64, 64);
    const ui::TextureHandle plain =
        registry.register_picture("c", small, wrong, ui::pixels_digest(small));
    ASSERT_NE(plain.id, nullptr);
    EXPECT_EQ(drawn_level(plain), 0);
    std::vector<uint8_t> read(small.pixels.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    EXPECT_EQ(read, small.pixels);
}

}  // namespace
}  // namespace zintara::shell
