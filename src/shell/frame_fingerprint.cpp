#include "shell/frame_fingerprint.h"

#include <bit>
#include <cstring>

namespace zintara::shell {

namespace {

// The multipliers of a well-known 64-bit hash's rounds: each word is spread over every bit,
// so a change anywhere in a frame changes the digest.
constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;

uint64_t mix(uint64_t state, uint64_t word) {
    return std::rotl(state ^ std::rotl(word * kPrime2, 31) * kPrime1, 27) * kPrime1 + kPrime2;
}

template <typename T>
uint64_t digest_of(const T& value, uint64_t seed) {
    return digest({reinterpret_cast<const uint8_t*>(&value), sizeof value}, seed);
}

template <typename T>
std::span<const uint8_t> bytes_of(const ImVector<T>& vector) {
    return {reinterpret_cast<const uint8_t*>(vector.Data),
            static_cast<size_t>(vector.size_in_bytes())};
}

}  // namespace

uint64_t digest(std::span<const uint8_t> bytes, uint64_t seed) {
    uint64_t state = mix(seed, bytes.size());
    size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        uint64_t word = 0;
        std::memcpy(&word, bytes.data() + at, 8);
        state = mix(state, word);
    }
    if (at < bytes.size()) {
        uint64_t tail = 0;
        std::memcpy(&tail, bytes.data() + at, bytes.size() - at);
        state = mix(state, tail);
    }
    // A final avalanche, so that nearby inputs give unrelated digests.
    state ^= state >> 33;
    state *= kPrime2;
    return state ^ (state >> 29);
}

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
