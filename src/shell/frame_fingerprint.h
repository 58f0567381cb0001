#pragma once
// Tells whether a frame would paint exactly what the window already shows, so that painting and
// presenting it can be skipped: under a software renderer that is most of a frame's cost. The
// toolkit's draw lists are compared with each texture known by its content rather than by its
// GL name, as a picture uploaded afresh each frame gets a new name.

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <span>

namespace zintara::shell {

// What the frame paints: the draw lists, the framebuffer size, and each texture's content as
// `texture_content` reports it.
uint64_t frame_fingerprint(const ImDrawData& draw, ImVec2 framebuffer,
                           const std::function<uint64_t(ImTextureID)>& texture_content);

}  // namespace zintara::shell
