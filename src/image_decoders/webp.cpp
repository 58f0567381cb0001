// WebP over libwebp: lossy, lossless and alpha stills (with scaled decoding), and the first
// frame of an animation composited on its canvas.

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "image_decoders/box_shrinker.h"
#include "image_decoders/formats.h"
#include "image_decoders/library_budget.h"
#include "image_decoders/limits.h"

namespace zintara::image {
namespace {

Result<WebPBitstreamFeatures> read_features(Bytes data) {
    WebPBitstreamFeatures features{};
    if (WebPGetFeatures(data.data(), data.size(), &features) != VP8_STATUS_OK) {
        return invalid_data("WebP: not a WebP file");
    }
    if (features.width <= 0 || features.height <= 0) return invalid_data("WebP: empty image");
    return features;
}

ImageSize size_of(const WebPBitstreamFeatures& features) {
    return {static_cast<uint32_t>(features.width), static_cast<uint32_t>(features.height)};
}

// Buffers the library allocates beside our output: a lossless stream is decoded through a
// full-size 32-bit work picture, and a lossy picture's alpha plane is kept whole.
std::optional<Error> check_work_buffers(const WebPBitstreamFeatures& features,
                                        const DecodeRequest& request) {
    const uint64_t pixels = uint64_t(features.width) * uint64_t(features.height);
    const bool lossless = features.format == 2;
    const uint64_t bytes = lossless ? pixels * 4 : (features.has_alpha ? pixels : 0);
    return check_library_buffers(bytes, request);
}

// Decodes a bitstream into `out`, whose rows are `stride` bytes apart, at `size` (scaled when
// it differs from the stream's own size).
bool decode_into(Bytes data, const WebPBitstreamFeatures& features, ImageSize size, uint8_t* out,
                 size_t stride) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return false;
    config.input = features;
    config.options.use_threads = 0;
    if (size.width != static_cast<uint32_t>(features.width) ||
        size.height != static_cast<uint32_t>(features.height)) {
        config.options.use_scaling = 1;
        config.options.scaled_width = static_cast<int>(size.width);
        config.options.scaled_height = static_cast<int>(size.height);
    }
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = out;
    config.output.u.RGBA.stride = static_cast<int>(stride);
    config.output.u.RGBA.size = stride * (size.height - 1) + size_t{size.width} * 4;
    const VP8StatusCode status = WebPDecode(data.data(), data.size(), &config);
    WebPFreeDecBuffer(&config.output);
    return status == VP8_STATUS_OK;
}

Result<Decoded> decode_still(Bytes data, const WebPBitstreamFeatures& features,
                             const DecodeRequest& request) {
    if (auto error = check_work_buffers(features, request)) return *error;
    const ImageSize full = size_of(features);
    const ImageSize out = fit_in_box(full, request.target_width, request.target_height);
    Decoded decoded{full, {out.width, out.height, {}}};
    decoded.rgba.pixels.resize(static_cast<size_t>(out.width) * out.height * 4);
    if (!decode_into(data, features, out, decoded.rgba.pixels.data(), size_t{out.width} * 4)) {
        return invalid_data("WebP: cannot decode image");
    }
    return decoded;
}

struct DemuxDeleter {
    void operator()(WebPDemuxer* demuxer) const { WebPDemuxDelete(demuxer); }
};

struct Placement {
    uint32_t x = 0;
    uint32_t y = 0;
    ImageSize size;
};

// Where a frame at [offset, offset + length) of a canvas side lands on that side scaled from
// `canvas` to `shown` pixels: at least one pixel, and never larger than the frame itself.
void place_side(uint32_t offset, uint32_t length, uint32_t canvas, uint32_t shown,
                uint32_t& out_offset, uint32_t& out_length) {
    const uint64_t start = uint64_t{offset} * shown / canvas;
    const uint64_t end = (uint64_t{offset} + length) * shown / canvas;
    out_offset = static_cast<uint32_t>(std::min<uint64_t>(start, shown - 1));
    out_length = static_cast<uint32_t>(
        std::clamp<uint64_t>(end - out_offset, 1, std::min<uint64_t>(length, shown - out_offset)));
}

// The first frame of an animation is drawn on a transparent canvas without blending, so it is
// decoded straight into our output, scaled with the canvas; the library's animation decoder
// would keep two full-size canvases of its own.
Result<Decoded> decode_first_frame(Bytes data, const WebPBitstreamFeatures& features,
                                   const DecodeRequest& request) {
    const WebPData input{data.data(), data.size()};
    std::unique_ptr<WebPDemuxer, DemuxDeleter> demuxer(WebPDemux(&input));
    if (!demuxer) return invalid_data("WebP: cannot read animation");
    const ImageSize canvas = size_of(features);
    if (WebPDemuxGetI(demuxer.get(), WEBP_FF_CANVAS_WIDTH) != canvas.width ||
        WebPDemuxGetI(demuxer.get(), WEBP_FF_CANVAS_HEIGHT) != canvas.height) {
        return invalid_data("WebP: inconsistent animation canvas");
    }
    WebPIterator frame;
    if (!WebPDemuxGetFrame(demuxer.get(), 1, &frame)) {
        return invalid_data("WebP: cannot decode first frame");
    }
    struct IteratorRelease {
        WebPIterator* it;
        ~IteratorRelease() { WebPDemuxReleaseIterator(it); }
    } release{&frame};
    const Bytes stream(frame.fragment.bytes, frame.fragment.size);
    auto read = read_features(stream);
    if (!read) return invalid_data("WebP: cannot decode first frame");
    const WebPBitstreamFeatures& frame_features = read.value();
    const auto frame_x = static_cast<uint32_t>(frame.x_offset);
    const auto frame_y = static_cast<uint32_t>(frame.y_offset);
    if (frame_features.width != frame.width || frame_features.height != frame.height ||
        uint64_t{frame_x} + static_cast<uint32_t>(frame.width) > canvas.width ||
        uint64_t{frame_y} + static_cast<uint32_t>(frame.height) > canvas.height) {
        return invalid_data("WebP: frame outside its canvas");
    }
    if (auto error = check_work_buffers(frame_features, request)) return *error;

    const ImageSize shown = fit_in_box(canvas, request.target_width, request.target_height);
    Placement at;
    place_side(frame_x, static_cast<uint32_t>(frame.width), canvas.width, shown.width, at.x,
               at.size.width);
    place_side(frame_y, static_cast<uint32_t>(frame.height), canvas.height, shown.height, at.y,
               at.size.height);
    Decoded decoded{canvas, {shown.width, shown.height, {}}};
    decoded.rgba.pixels.assign(static_cast<size_t>(shown.width) * shown.height * 4, 0);
    const size_t stride = size_t{shown.width} * 4;
    uint8_t* origin = decoded.rgba.pixels.data() + at.y * stride + size_t{at.x} * 4;
    if (!decode_into(stream, frame_features, at.size, origin, stride)) {
        return invalid_data("WebP: cannot decode first frame");
    }
    return decoded;
}

}  // namespace

Result<ImageSize> probe_webp(Bytes data) {
    auto features = read_features(data);
    if (!features) return features.error();
    return size_of(features.value());
}

Result<Decoded> decode_webp(Bytes data, const DecodeRequest& request) {
    auto read = read_features(data);
    if (!read) return read.error();
    const WebPBitstreamFeatures& features = read.value();
    const uint32_t own_bytes = features.has_alpha ? 4 : 3;
    if (auto error = check_memory_cap(static_cast<uint32_t>(features.width),
                                      static_cast<uint32_t>(features.height), own_bytes,
                                      request.memory_cap)) {
        return *error;
    }
    if (features.has_animation) return decode_first_frame(data, features, request);
    return decode_still(data, features, request);
}

}  // namespace zintara::image
