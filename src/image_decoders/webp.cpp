// WebP over libwebp: lossy, lossless and alpha stills (with scaled decoding), and the first
// frame of an animation composited on its canvas.

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "image_decoders/box_shrinker.h"
#include "image_decoders/formats.h"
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

// The picture's size in the requested box: libwebp's scaler shrinks straight to it.
ImageSize output_size(ImageSize full, const DecodeRequest& request) {
    return fit_in_box(full, request.target_width, request.target_height);
}

Result<Decoded> decode_still(Bytes data, const WebPBitstreamFeatures& features,
                             const DecodeRequest& request) {
    const ImageSize full = size_of(features);
    const ImageSize out = output_size(full, request);
    Decoded decoded{full, {out.width, out.height, {}}};
    decoded.rgba.pixels.resize(static_cast<size_t>(out.width) * out.height * 4);

    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return invalid_data("WebP: decoder version mismatch");
    config.input = features;
    config.options.use_threads = 0;
    if (out.width != full.width || out.height != full.height) {
        config.options.use_scaling = 1;
        config.options.scaled_width = static_cast<int>(out.width);
        config.options.scaled_height = static_cast<int>(out.height);
    }
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = decoded.rgba.pixels.data();
    config.output.u.RGBA.stride = static_cast<int>(out.width * 4);
    config.output.u.RGBA.size = decoded.rgba.pixels.size();
    const VP8StatusCode status = WebPDecode(data.data(), data.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) return invalid_data("WebP: cannot decode image");
    return decoded;
}

struct AnimDecoderDeleter {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

Result<Decoded> decode_first_frame(Bytes data, const WebPBitstreamFeatures& features) {
    const WebPData input{data.data(), data.size()};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return invalid_data("WebP: demuxer version mismatch");
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder(
        WebPAnimDecoderNew(&input, &options));
    if (!decoder) return invalid_data("WebP: cannot read animation");
    WebPAnimInfo info{};
    if (!WebPAnimDecoderGetInfo(decoder.get(), &info) ||
        info.canvas_width != static_cast<uint32_t>(features.width) ||
        info.canvas_height != static_cast<uint32_t>(features.height)) {
        return invalid_data("WebP: inconsistent animation canvas");
    }
    uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) || canvas == nullptr) {
        return invalid_data("WebP: cannot decode first frame");
    }
    const ImageSize size = size_of(features);
    Decoded decoded{size, {size.width, size.height, {}}};
    decoded.rgba.pixels.assign(canvas, canvas + static_cast<size_t>(size.width) * size.height * 4);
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
    if (features.has_animation) return decode_first_frame(data, features);
    return decode_still(data, features, request);
}

}  // namespace zintara::image
