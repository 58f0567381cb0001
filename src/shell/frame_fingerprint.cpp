/*
 * Folds what decides a frame's look into one 64-bit number, each digest serving as the seed of the
 * next, so order counts as well as content. Two frames with the same number are taken to look the
 * same.
 */
#include "shell/frame_fingerprint.h"

#include "ui/digest.h"

namespace zintara::shell {

namespace {

using ui::digest;

template <typename T>
uint64_t digest_of(const T& value, uint64_t seed) {
    // Hashes the object's raw bytes, so T must have no padding: its bytes may differ between equal
    // values.
    return digest({reinterpret_cast<const uint8_t*>(&value), sizeof value}, seed);
}

template <typename T>
std::span<const uint8_t> bytes_of(const ImVector<T>& vector) {
    return {reinterpret_cast<const uint8_t*>(vector.Data),
            static_cast<size_t>(vector.size_in_bytes())};
}

}  // namespace

uint64_t frame_fingerprint(const ImDrawData& draw, ImVec2 framebuffer,
                           const std::function<uint64_t(ImTextureID)>& texture_content) {
    uint64_t state = digest_of(framebuffer, 0);
    state = digest_of(draw.DisplayPos, state);
    state = digest_of(draw.DisplaySize, state);
    state = digest_of(draw.FramebufferScale, state);
    for (int list = 0; list < draw.CmdListsCount; ++list) {
        const ImDrawList& commands = *draw.CmdLists[list];
        state = digest(bytes_of(commands.VtxBuffer), state);
        state = digest(bytes_of(commands.IdxBuffer), state);
        for (const ImDrawCmd& command : commands.CmdBuffer) {
            // Field by field rather than the whole ImDrawCmd, which holds the texture's id and
            // would change with a fresh upload.
            state = digest_of(command.ClipRect, state);
            state = digest_of(texture_content(command.TextureId), state);
            state = digest_of(command.VtxOffset, state);
            state = digest_of(command.IdxOffset, state);
            state = digest_of(command.ElemCount, state);
            state = digest_of(reinterpret_cast<uintptr_t>(command.UserCallback), state);
        }
    }
    return state;
}

}  // namespace zintara::shell
