// JPEG over TurboJPEG: baseline, progressive, gray and CMYK, with reduced-scale DCT decoding.

#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "image_decoders/box_shrinker.h"
#include "image_decoders/formats.h"
#include "image_decoders/jpeg_frame.h"
#include "image_decoders/library_budget.h"
#include "image_decoders/limits.h"

namespace zintara::image {
namespace {

struct HandleDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleDeleter>;

struct Header {
    int width = 0;
    int height = 0;
    int colorspace = 0;
};

Error tj_error(void* handle) {
    return invalid_data(std::string("JPEG: ") + tjGetErrorStr2(handle));
}

Result<Header> read_header(void* handle, Bytes data) {
    Header header;
    int subsampling = 0;
    if (tjDecompressHeader3(handle, data.data(), data.size(), &header.width, &header.height,
                            &subsampling, &header.colorspace) != 0) {
        return tj_error(handle);
    }
    if (header.width <= 0 || header.height <= 0) return invalid_data("JPEG: empty image");
    return header;
}

// The smallest DCT scaling whose output still covers `fit` in both directions.
tjscalingfactor choose_scale(const Header& header, ImageSize fit) {
    tjscalingfactor best{1, 1};
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    for (int i = 0; factors != nullptr && i < count; ++i) {
        const tjscalingfactor f = factors[i];
        if (f.num * best.denom >= best.num * f.denom) continue;  // not smaller than the best
        if (TJSCALED(header.width, f) >= static_cast<int64_t>(fit.width) &&
            TJSCALED(header.height, f) >= static_cast<int64_t>(fit.height)) {
            best = f;
        }
    }
    return best;
}

// What the library will need beyond our output, checked before it allocates anything: a file
// whose data cannot cover the picture is refused rather than decoded as grey padding.
std::optional<Error> check_frame_cost(Bytes data, const DecodeRequest& request) {
    const auto cost = read_jpeg_frame_cost(data);
    if (!cost) return std::nullopt;
    if (data.size() < cost->least_data_bytes) {
        return invalid_data("JPEG: the data ends long before the picture does");
    }
    return check_library_buffers(cost->coefficient_bytes, request);
}

bool is_cmyk(const Header& header) {
    return header.colorspace == TJCS_CMYK || header.colorspace == TJCS_YCCK;
}

// TurboJPEG cannot turn CMYK into RGB itself. Its CMYK is inverted (Adobe style: 255 means no
// ink), so each colour is its value times K.
void cmyk_to_rgba_in_place(std::vector<uint8_t>& pixels) {
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const uint32_t k = pixels[i + 3];
        for (size_t c = 0; c < 3; ++c)
            pixels[i + c] = static_cast<uint8_t>((pixels[i + c] * k + 127) / 255);
        pixels[i + 3] = 255;
    }
}

}  // namespace

Result<ImageSize> probe_jpeg(Bytes data) {
    Handle handle(tjInitDecompress());
    if (!handle) return invalid_data("JPEG: cannot create decoder");
    auto header = read_header(handle.get(), data);
    if (!header) return header.error();
    return ImageSize{static_cast<uint32_t>(header.value().width),
                     static_cast<uint32_t>(header.value().height)};
}

Result<Decoded> decode_jpeg(Bytes data, const DecodeRequest& request) {
    Handle handle(tjInitDecompress());
    if (!handle) return invalid_data("JPEG: cannot create decoder");
    auto read = read_header(handle.get(), data);
    if (!read) return read.error();
    const Header header = read.value();
    const uint32_t own_bytes = header.colorspace == TJCS_GRAY ? 1 : 3;
    if (auto error = check_memory_cap(header.width, header.height, own_bytes, request.memory_cap)) {
        return *error;
    }
    if (auto error = check_frame_cost(data, request)) return *error;
    const ImageSize own{static_cast<uint32_t>(header.width), static_cast<uint32_t>(header.height)};
    const ImageSize fit = fit_in_box(own, request.target_width, request.target_height);
    const tjscalingfactor scale = choose_scale(header, fit);
    const int width = TJSCALED(header.width, scale);
    const int height = TJSCALED(header.height, scale);
    Decoded decoded{own, {static_cast<uint32_t>(width), static_cast<uint32_t>(height), {}}};
    decoded.rgba.pixels.resize(static_cast<size_t>(width) * height * 4);
    // CMYK has four bytes per pixel too, so it is decoded into the same buffer and converted.
    const int pixel_format = is_cmyk(header) ? TJPF_CMYK : TJPF_RGBA;
    // LIMITSCANS stops progressive files with thousands of scans from eating the CPU.
    // TurboJPEG keeps the text of the first warning, or of the error that stopped the decode.
    if (tjDecompress2(handle.get(), data.data(), data.size(), decoded.rgba.pixels.data(), width,
                      width * 4, height, pixel_format, TJFLAG_LIMITSCANS) != 0 &&
        !is_harmless_jpeg_warning(tjGetErrorStr2(handle.get()))) {
        return tj_error(handle.get());
    }
    if (pixel_format == TJPF_CMYK) cmyk_to_rgba_in_place(decoded.rgba.pixels);
    decoded.rgba = shrink_to(std::move(decoded.rgba), fit);
    return decoded;
}

}  // namespace zintara::image
