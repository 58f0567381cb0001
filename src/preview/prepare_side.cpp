#include "preview/prepare_side.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "image_decoders/resize.h"
#include "image_decoders/smaller_levels.h"
#include "preview/load_image.h"
#include "preview/preview_size.h"
#include "ui/digest.h"
#include "ui/texture_registry.h"

namespace zintara {

namespace {

// The one place a preparation hands its stop to the decoder, which then checks it between
// rows, strips or tiles (PNG, TIFF, GIF). Decoders without such a check run to the end; the
// preparation still stops before decoding. A stopped decode's result is never shown or kept:
// its job was cancelled.
image::DecodeRequest stoppable(image::DecodeRequest request, const std::stop_token& stop) {
    request.stop = stop;
    return request;
}

void report(background::Progress* progress, uint64_t done) {
    if (progress == nullptr) return;
    progress->total.store(kPrepareSteps);
    progress->done.store(done);
}

}  // namespace

uint32_t to_pixels(float points, float display_scale) {
    return static_cast<uint32_t>(std::max(1.0f, std::ceil(points * display_scale)));
}

PreparedSide prepare_side(const PictureFile& file, const PreviewSettings& settings,
                          std::stop_token stop, background::Progress* progress, Fidelity fidelity) {
    const uint32_t max_side = std::max<uint32_t>(settings.max_texture_size, 1);
    const bool full = fidelity == Fidelity::Full;
    const uint32_t width =
        full ? max_side : std::min(to_pixels(kPreviewWidth, settings.display_scale), max_side);
    // The box the pixels fit in, for a picture of this size.
    const auto box_height = [&](const image::ImageSize& own) {
        if (full) return max_side;
        return std::min(to_pixels(preview_height(own.width, own.height), settings.display_scale),
                        max_side);
    };
    if (stop.stop_requested()) return {};
    report(progress, 0);
    try {
        // The box the preview shows, height included: decoders that scale while decoding then
        // pick the smallest scale that still fills it.
        auto decoded = load_image(file, [&](const image::ImageSize& own) {
            if (own.width == 0) return stoppable(image::DecodeRequest{width, max_side}, stop);
            return stoppable(image::DecodeRequest{width, box_height(own)}, stop);
        });
        report(progress, kDecodedStep);
        if (!decoded) return {};
        const image::ImageSize size = decoded.value().size;
        if (size.width == 0 || size.height == 0 || decoded.value().rgba.pixels.empty()) return {};
        // Decoders give pixels that fit the request; this only catches one that did not.
        image::RgbaImage pixels =
            image::downscale_to_fit(std::move(decoded.value().rgba), width, box_height(size));
        pixels.pixels.shrink_to_fit();
        std::vector<image::RgbaImage> smaller;
        if (full && std::max(pixels.width, pixels.height) > ui::kSmallerLevelsAbove) {
            smaller = image::smaller_levels(pixels);
        }
        report(progress, kPrepareSteps);
        const uint64_t content = ui::pixels_digest(pixels);
        return PreparedSide{true, size, std::move(pixels), std::move(smaller), content};
    } catch (const std::bad_alloc&) {
        return {};  // shown as any other picture that cannot be loaded
    }
}

}  // namespace zintara
