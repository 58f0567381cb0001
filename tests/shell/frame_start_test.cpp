// The frame start that replaces the SDL backend's: the toolkit's pointer shape reaches the
// window when it changes, and time always moves on between frames.

#include "shell/frame_start.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

namespace zintara::shell {
namespace {

class FrameStartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("frame start test", 0, 0, 64, 64, 0);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(64, 64);
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
    }
    void TearDown() override {
        ImGui::DestroyContext(context_);
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    // One frame that asks for `shape`, started by `start`.
    void frame(FrameStart& start, ImGuiMouseCursor shape) {
        start.begin(ImGui::GetIO());
        ImGui::NewFrame();
        ImGui::SetMouseCursor(shape);
        ImGui::Render();
    }

    SDL_Window* window_ = nullptr;
    ImGuiContext* context_ = nullptr;
};

TEST_F(FrameStartTest, ThePointerShapeFollowsTheToolkitAndTimeMovesOn) {
    FrameStart start;
    frame(start, ImGuiMouseCursor_Arrow);
    frame(start, ImGuiMouseCursor_Arrow);
    SDL_Cursor* const arrow = SDL_GetCursor();
    ASSERT_NE(arrow, nullptr);
    EXPECT_GT(ImGui::GetIO().DeltaTime, 0.0f);

    frame(start, ImGuiMouseCursor_Hand);  // asked for in this frame: shown from the next
    EXPECT_EQ(SDL_GetCursor(), arrow);
    frame(start, ImGuiMouseCursor_Hand);
    SDL_Cursor* const hand = SDL_GetCursor();
    EXPECT_NE(hand, arrow);
    frame(start, ImGuiMouseCursor_Hand);
    EXPECT_EQ(SDL_GetCursor(), hand);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

    frame(start, ImGuiMouseCursor_None);
    frame(start, ImGuiMouseCursor_Arrow);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE) << "a toolkit that draws no pointer hides it";
    frame(start, ImGuiMouseCursor_Arrow);
    EXPECT_EQ(SDL_GetCursor(), arrow) << "the arrow is made once and used again";
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    EXPECT_GT(ImGui::GetIO().DeltaTime, 0.0f);
}

}  // namespace
}  // namespace zintara::shell
