// A frame is left unpainted only when it paints what the window already shows: the fingerprint
// must change with anything drawn, and not with a texture's name alone.

#include "shell/frame_fingerprint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "shell/app_interface.h"
#include "support/headless_ui.h"
#include "ui/digest.h"

namespace zintara::shell {
namespace {

// A window with a line of text and a picture whose texture name and content the test sets.
class PictureApp : public App {
  public:
    void update(ui::UiContext&, Frame&) override {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(300, 200));
        ImGui::Begin("window");
        ImGui::TextUnformatted(text.c_str());
        ImGui::Image(texture, ImVec2(64, 32));
        ImGui::End();
    }

    std::string text = "hello";
    ImTextureID texture = reinterpret_cast<ImTextureID>(intptr_t{1});
};

class FrameFingerprint : public ::testing::Test {
  protected:
    // Paints a frame and returns its fingerprint, textures known by the content set for them.
    uint64_t frame(ImVec2 framebuffer = ImVec2(800, 600)) {
        ui.frame(app);
        return frame_fingerprint(*ImGui::GetDrawData(), framebuffer,
                                 [&](ImTextureID id) { return contents[id]; });
    }

    testing::HeadlessUi ui;
    PictureApp app;
    std::map<ImTextureID, uint64_t> contents;
};

TEST_F(FrameFingerprint, UnchangedFramesMatchAndAnyChangeShows) {
    contents[app.texture] = 7;
    const uint64_t appearing = frame();
    // A new window settles in its second frame: that one must be painted.
    const uint64_t first = frame();
    EXPECT_NE(first, appearing);
    EXPECT_EQ(frame(), first) << "the same frame again";

    // The same picture uploaded afresh under another name paints the same.
    app.texture = reinterpret_cast<ImTextureID>(intptr_t{2});
    contents[app.texture] = 7;
    EXPECT_EQ(frame(), first);

    contents[app.texture] = 8;  // other pixels under the same name
    const uint64_t new_pixels = frame();
    EXPECT_NE(new_pixels, first);

    app.text = "hellp";
    const uint64_t new_text = frame();
    EXPECT_NE(new_text, new_pixels);

    EXPECT_NE(frame(ImVec2(800, 601)), new_text) << "a resized window";
    EXPECT_EQ(frame(), new_text);
}

TEST(Digest, TellsBuffersThatDifferInOneBitAnywhere) {
    std::vector<uint8_t> pixels(1'000'003);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 131 + 7);
    const uint64_t original = ui::digest(pixels);
    EXPECT_EQ(ui::digest(pixels), original);
    for (const size_t at : {size_t{0}, size_t{7}, size_t{8}, size_t{500'000}, pixels.size() - 1}) {
        for (const uint8_t bit : {uint8_t{1}, uint8_t{0x80}}) {
            pixels[at] ^= bit;
            EXPECT_NE(ui::digest(pixels), original) << "byte " << at << " bit " << int{bit};
            pixels[at] ^= bit;
        }
    }
    // Trailing zero bytes and the seed count too.
    pixels.push_back(0);
    EXPECT_NE(ui::digest(pixels), original);
    pixels.pop_back();
    EXPECT_NE(ui::digest(pixels, 1), original);
    EXPECT_NE(ui::digest({}), ui::digest({}, 1));
}

}  // namespace
}  // namespace zintara::shell
