#pragma once
// Buffers a library allocates for itself beside the pixels we ask for (a progressive JPEG's
// coefficients, a lossless WebP's full-size work picture) escape the memory cap, which counts
// only our own pixel type. Where a header lets us foresee them, they are counted here first.

#include <algorithm>
#include <cstdint>
#include <optional>

#include "image_decoders/decoded_image.h"

namespace zintara::image {

// Keeps a preview's peak memory near 256 MiB with the file and the output beside it.
inline constexpr uint64_t kLibraryBufferBudget = uint64_t{192} << 20;

inline std::optional<Error> check_library_buffers(uint64_t bytes, const DecodeRequest& request) {
    if (bytes > std::min(kLibraryBufferBudget, request.memory_cap)) {
        return Error{ErrorKind::Limit, "the decoder's own buffers would exceed the memory budget"};
    }
    return std::nullopt;
}

}  // namespace zintara::image
