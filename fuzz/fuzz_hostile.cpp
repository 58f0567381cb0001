// The whole load path as the preview runs it: the real memory cap and a box 400 pixels wide, on
// small inputs (the input's last byte picks the format, as in fuzz_load). Small caps hide files
// whose tiny header announces a picture near the real cap; here such a file must still stay
// cheap. Run with -malloc_limit_mb=256 so any single buffer past the preview's memory budget is
// reported as a crash, and a short -timeout for the CPU budget.

#include <cstdint>
#include <cstdlib>

#include "image_decoders/dispatch.h"

namespace {

using zintara::image::Format;

constexpr unsigned kFormatCount = static_cast<unsigned>(Format::Avif) + 1;
constexpr uint32_t kBoxWidth = 400;
constexpr uint32_t kBoxHeight = 16384;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const auto format = static_cast<Format>(data[size - 1] % kFormatCount);
    const zintara::image::Bytes file(data, size - 1);

    zintara::image::DecodeRequest request;  // the real cap
    request.target_width = kBoxWidth;
    request.target_height = kBoxHeight;
    const auto decoded = zintara::image::decode(format, file, request);
    if (!decoded.ok()) return 0;
    const auto& rgba = decoded.value().rgba;
    const auto& own = decoded.value().size;
    if (rgba.pixels.size() != size_t{rgba.width} * rgba.height * 4) std::abort();
    if (rgba.width == 0 || rgba.height == 0 || rgba.width > own.width || rgba.height > own.height) {
        std::abort();
    }
    // Decoders that shrink while decoding must fit the box; the others come back whole and
    // are shrunk by the caller.
    const bool whole = rgba.width == own.width && rgba.height == own.height;
    if (!whole && (rgba.width > kBoxWidth || rgba.height > kBoxHeight)) std::abort();
    return 0;
}
