#pragma once
// The body shared by the fuzz targets of our own decoders: probe, decode under a small memory
// cap, and check that a successful decode is consistent with the probe.

#include <cstddef>
#include <cstdint>

#include "image_decoders/formats.h"

namespace zintara::image::fuzz {

template <typename Probe, typename Decode>
int run_own_decoder(const uint8_t* data, size_t size, Probe probe, Decode decode) {
    const Bytes bytes(data, size);
    const auto probed = probe(bytes);
    DecodeRequest request;
    request.memory_cap = 1u << 20;  // small buffers keep each run fast
    const auto decoded = decode(bytes, request);
    if (decoded.ok()) {
        const RgbaImage& image = decoded.value().rgba;
        if (image.pixels.size() != size_t{image.width} * image.height * 4) __builtin_trap();
        if (!probed.ok() || probed.value().width != decoded.value().size.width ||
            probed.value().height != decoded.value().size.height) {
            __builtin_trap();
        }
    }
    return 0;
}

}  // namespace zintara::image::fuzz
