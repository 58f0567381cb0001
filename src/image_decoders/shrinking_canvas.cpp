#include "image_decoders/shrinking_canvas.h"

#include <algorithm>
#include <utility>

namespace zintara::image {
namespace {

// Weights are 16-bit fixed point summing to exactly 1 per output pixel; colour is carried
// premultiplied by alpha, as in downscale_to_fit.
constexpr uint32_t kWeightBits = 16;
constexpr uint64_t kOne = uint64_t{1} << kWeightBits;
// Stands for an unbounded box side; small enough that products of two sides fit 64 bits.
constexpr uint64_t kUnbounded = uint64_t{1} << 31;

void store_pixel(const uint64_t* sum, uint8_t* out) {
    const uint64_t alpha = sum[3];
    for (int c = 0; c < 3; ++c) {
        out[c] = alpha == 0 ? 0
                            : static_cast<uint8_t>(
                                  std::min<uint64_t>(255, ((sum[c] << 8) + alpha / 2) / alpha));
    }
    out[3] = static_cast<uint8_t>(std::min<uint64_t>(255, (alpha + (uint64_t{1} << 31)) >> 32));
}

}  // namespace

ImageSize fit_in_box(ImageSize size, const DecodeRequest& request) {
    const uint64_t w = size.width, h = size.height;
    const uint64_t mw = request.target_width == 0 ? kUnbounded : request.target_width;
    const uint64_t mh = request.target_height == 0 ? kUnbounded : request.target_height;
    if (w <= mw && h <= mh) return size;
    uint64_t fit_w = 0, fit_h = 0;
    if (w * mh >= h * mw) {  // the width is the tighter side
        fit_w = mw;
        fit_h = std::clamp<uint64_t>((h * mw + w / 2) / w, 1, mh);
    } else {
        fit_w = std::clamp<uint64_t>((w * mh + h / 2) / h, 1, mw);
        fit_h = mh;
    }
    return {static_cast<uint32_t>(std::min(fit_w, w)), static_cast<uint32_t>(std::min(fit_h, h))};
}

// Output pixel d covers source [d * source / target, (d + 1) * source / target).
ShrinkingCanvas::Axis ShrinkingCanvas::make_axis(uint32_t source, uint32_t target) {
    Axis axis;
    axis.spans.reserve(target);
    for (uint64_t d = 0; d < target; ++d) {
        const uint64_t start = d * source;
        const uint64_t end = start + source;
        Span span{static_cast<uint32_t>(start / target), 0, axis.weights.size()};
        const uint64_t last = (end - 1) / target;
        uint64_t covered = 0;
        uint64_t given = 0;
        for (uint64_t i = span.first; i <= last; ++i) {
            covered += std::min(end, (i + 1) * target) - std::max(start, i * target);
            const uint64_t upto = (covered * kOne + source / 2) / source;
            axis.weights.push_back(static_cast<uint32_t>(upto - given));
            given = upto;
        }
        span.count = static_cast<uint32_t>(last - span.first + 1);
        axis.spans.push_back(span);
    }
    return axis;
}

ShrinkingCanvas::ShrinkingCanvas(ImageSize source, ImageSize target, bool bottom_up)
    : source_(source),
      target_{std::clamp<uint32_t>(target.width, 1, std::max<uint32_t>(source.width, 1)),
              std::clamp<uint32_t>(target.height, 1, std::max<uint32_t>(source.height, 1))},
      bottom_up_(bottom_up),
      columns_(make_axis(source.width, target_.width)),
      rows_(make_axis(source.height, target_.height)),
      shrunk_(size_t{target_.width} * 4),
      out_{target_.width, target_.height,
           std::vector<uint8_t>(size_t{target_.width} * target_.height * 4)} {
    for (auto& sums : sums_) sums.assign(size_t{target_.width} * 4, 0);
}

// One source row to output width: colour sums premultiplied by alpha and scaled by 2^8, alpha
// scaled by 2^16.
void ShrinkingCanvas::shrink_row(const uint8_t* rgba) {
    uint32_t* out = shrunk_.data();
    for (const Span& span : columns_.spans) {
        const uint8_t* p = rgba + size_t{span.first} * 4;
        const uint32_t* w = columns_.weights.data() + span.weights;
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

// Adds the shrunk row (nothing when empty) to the output rows it falls in, and writes out each
// output row it completes. A source row falls in at most two output rows.
void ShrinkingCanvas::fold_shrunk(bool empty) {
    const uint32_t row = next_row_++;
    for (uint32_t d = next_output_; d < target_.height && rows_.spans[d].first <= row; ++d) {
        const Span& span = rows_.spans[d];
        std::vector<uint64_t>& sums = sums_[d % 2];
        if (!empty) {
            const uint64_t weight = rows_.weights[span.weights + (row - span.first)];
            for (size_t k = 0; k < sums.size(); ++k) sums[k] += weight * shrunk_[k];
        }
        if (row + 1 == span.first + span.count) {
            const uint32_t y = bottom_up_ ? target_.height - 1 - d : d;
            uint8_t* dst = out_.pixels.data() + size_t{y} * target_.width * 4;
            for (uint32_t x = 0; x < target_.width; ++x)
                store_pixel(&sums[size_t{x} * 4], dst + size_t{x} * 4);
            std::fill(sums.begin(), sums.end(), 0);
            next_output_ = d + 1;
        }
    }
}

void ShrinkingCanvas::add_row(const uint8_t* rgba) {
    if (next_row_ >= source_.height) return;
    if (target_.width == source_.width && target_.height == source_.height) {
        // Nothing to shrink: the row is copied as it is.
        const uint32_t y = bottom_up_ ? source_.height - 1 - next_row_ : next_row_;
        const size_t stride = size_t{source_.width} * 4;
        std::copy(rgba, rgba + stride, out_.pixels.data() + y * stride);
        ++next_row_;
        return;
    }
    shrink_row(rgba);
    fold_shrunk(false);
}

void ShrinkingCanvas::add_empty_rows(uint64_t count) {
    if (target_.width == source_.width && target_.height == source_.height) {
        next_row_ = static_cast<uint32_t>(std::min<uint64_t>(source_.height, next_row_ + count));
        return;  // the output starts transparent
    }
    for (; count > 0 && next_row_ < source_.height; --count) fold_shrunk(true);
}

RgbaImage ShrinkingCanvas::finish() {
    add_empty_rows(source_.height - next_row_);
    return std::move(out_);
}

}  // namespace zintara::image

namespace zintara::image {

RgbaImage shrink_to(RgbaImage image, ImageSize target) {
    if (image.width == target.width && image.height == target.height) return image;
    ShrinkingCanvas canvas({image.width, image.height}, target);
    const size_t stride = size_t{image.width} * 4;
    for (uint32_t y = 0; y < image.height; ++y) canvas.add_row(image.pixels.data() + y * stride);
    return canvas.finish();
}

}  // namespace zintara::image
