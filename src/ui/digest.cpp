#include "ui/digest.h"

#include <bit>
#include <cstring>

namespace zintara::ui {

namespace {

// The multipliers of a well-known 64-bit hash's rounds: each word is spread over every bit,
// so a change anywhere in the bytes changes the digest.
constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;

uint64_t mix(uint64_t state, uint64_t word) {
    return std::rotl(state ^ std::rotl(word * kPrime2, 31) * kPrime1, 27) * kPrime1 + kPrime2;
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

uint64_t pixels_digest(const image::RgbaImage& image) {
    return digest(image.pixels, uint64_t{image.width} << 32 | image.height);
}

}  // namespace zintara::ui
