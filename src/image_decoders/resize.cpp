#include "image_decoders/resize.h"

#include <algorithm>
#include <vector>

namespace zintara::image {
namespace {

// Weights are 16-bit fixed point summing to exactly 1 per output pixel. Colour is carried
// premultiplied by alpha, which is linear, so the two passes can run one after the other.
constexpr uint32_t kWeightBits = 16;
constexpr uint64_t kOne = uint64_t{1} << kWeightBits;

// The source pixels [first, first + count) that cover one output pixel, and their weights.
struct Span {
    uint32_t first = 0;
    uint32_t count = 0;
    size_t weights = 0;  // index of the first weight
};

struct Axis {
    std::vector<Span> spans;
    std::vector<uint32_t> weights;
};

// Output pixel d covers source [d * src / dst, (d + 1) * src / dst). Measured in 1/dst of a
// source pixel every overlap is an integer; cumulative rounding keeps each sum exactly kOne.
Axis make_axis(uint32_t src, uint32_t dst) {
    Axis axis;
    axis.spans.reserve(dst);
    for (uint64_t d = 0; d < dst; ++d) {
        const uint64_t start = d * src;
        const uint64_t end = start + src;
        Span span{static_cast<uint32_t>(start / dst), 0, axis.weights.size()};
        const uint64_t last = (end - 1) / dst;
        uint64_t covered = 0;
        uint64_t given = 0;
        for (uint64_t i = span.first; i <= last; ++i) {
            covered += std::min(end, (i + 1) * dst) - std::max(start, i * dst);
            const uint64_t upto = (covered * kOne + src / 2) / src;
            axis.weights.push_back(static_cast<uint32_t>(upto - given));
            given = upto;
        }
        span.count = static_cast<uint32_t>(last - span.first + 1);
        axis.spans.push_back(span);
    }
    return axis;
}

// One source row to output width. Per output pixel: premultiplied colour sums scaled by 2^8
// (sum of w*a*c fits 32 bits because the weights sum to 2^16), and alpha scaled by 2^16.
void shrink_row(const uint8_t* row, const Axis& axis, uint32_t* out) {
    for (const Span& span : axis.spans) {
        const uint8_t* p = row + size_t{span.first} * 4;
        const uint32_t* w = axis.weights.data() + span.weights;
        uint32_t r = 0, g = 0, b = 0, a = 0;
        for (uint32_t i = 0; i < span.count; ++i, p += 4) {
            const uint32_t wa = w[i] * p[3];
            r += wa * p[0];
            g += wa * p[1];
            b += wa * p[2];
            a += wa;
        }
        out[0] = (r + 128) >> 8;
        out[1] = (g + 128) >> 8;
        out[2] = (b + 128) >> 8;
        out[3] = a;
        out += 4;
    }
}

// Sums of the vertical pass: alpha is scaled by 2^32 and colour by 2^24, so the straight colour
// is colour * 2^8 / alpha.
void store_pixel(const uint64_t* sum, uint8_t* out) {
    const uint64_t alpha = sum[3];
    for (int c = 0; c < 3; ++c) {
        out[c] = alpha == 0 ? 0
                            : static_cast<uint8_t>(
                                  std::min<uint64_t>(255, ((sum[c] << 8) + alpha / 2) / alpha));
    }
    out[3] = static_cast<uint8_t>(std::min<uint64_t>(255, (alpha + (uint64_t{1} << 31)) >> 32));
}

struct FitSize {
    uint32_t width;
    uint32_t height;
};

FitSize fit_size(uint32_t width, uint32_t height, uint32_t max_width, uint32_t max_height) {
    const uint64_t w = width, h = height, mw = max_width, mh = max_height;
    if (w * mh >= h * mw) {  // the width is the tighter side
        const uint64_t fit_h = std::clamp<uint64_t>((h * mw + w / 2) / w, 1, mh);
        return {max_width, static_cast<uint32_t>(fit_h)};
    }
    const uint64_t fit_w = std::clamp<uint64_t>((w * mh + h / 2) / h, 1, mw);
    return {static_cast<uint32_t>(fit_w), max_height};
}

}  // namespace

RgbaImage downscale_to_fit(RgbaImage image, uint32_t max_width, uint32_t max_height) {
    max_width = std::max<uint32_t>(max_width, 1);
    max_height = std::max<uint32_t>(max_height, 1);
    const size_t expected = size_t{image.width} * image.height * 4;
    if ((image.width <= max_width && image.height <= max_height) ||
        image.pixels.size() != expected) {
        return image;
    }
    const FitSize fit = fit_size(image.width, image.height, max_width, max_height);
    const Axis columns = make_axis(image.width, fit.width);
    const Axis rows = make_axis(image.height, fit.height);

    RgbaImage out{fit.width, fit.height, std::vector<uint8_t>(size_t{fit.width} * fit.height * 4)};
    std::vector<uint32_t> shrunk(size_t{fit.width} * 4);
    std::vector<uint64_t> sums(size_t{fit.width} * 4);
    const size_t src_stride = size_t{image.width} * 4;
    int64_t shrunk_row = -1;  // the source row `shrunk` holds; rows at span borders serve twice
    for (uint32_t y = 0; y < fit.height; ++y) {
        const Span& span = rows.spans[y];
        std::fill(sums.begin(), sums.end(), 0);
        for (uint32_t i = 0; i < span.count; ++i) {
            const uint32_t source_row = span.first + i;
            if (source_row != shrunk_row) {
                shrink_row(image.pixels.data() + source_row * src_stride, columns, shrunk.data());
                shrunk_row = source_row;
            }
            const uint64_t weight = rows.weights[span.weights + i];
            for (size_t k = 0; k < sums.size(); ++k) sums[k] += weight * shrunk[k];
        }
        uint8_t* dst = out.pixels.data() + size_t{y} * fit.width * 4;
        for (uint32_t x = 0; x < fit.width; ++x)
            store_pixel(&sums[size_t{x} * 4], dst + size_t{x} * 4);
    }
    return out;
}

}  // namespace zintara::image
