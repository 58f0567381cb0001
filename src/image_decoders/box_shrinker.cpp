#include "image_decoders/box_shrinker.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace zintara::image {
namespace {

// Weights are 16-bit fixed point summing to exactly 1 per output pixel. Colour is carried
// premultiplied by alpha, which is linear, so the two passes can run one after the other.
constexpr uint32_t kWeightBits = 16;
constexpr uint64_t kOne = uint64_t{1} << kWeightBits;

// Output pixel d covers source [d * src / dst, (d + 1) * src / dst). Measured in 1/dst of a
// source pixel every overlap is an integer; cumulative rounding keeps each sum exactly kOne.
ShrinkAxis make_axis(uint32_t src, uint32_t dst) {
    ShrinkAxis axis;
    axis.spans.reserve(dst);
    for (uint64_t d = 0; d < dst; ++d) {
        const uint64_t start = d * src;
        const uint64_t end = start + src;
        ShrinkSpan span{static_cast<uint32_t>(start / dst), 0, axis.weights.size()};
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

uint32_t unbounded_if_zero(uint32_t max) {
    return max == 0 ? std::numeric_limits<uint32_t>::max() : max;
}

// One source row to output width. Per output pixel: premultiplied colour sums scaled by 2^8
// (sum of w*a*c fits 32 bits because the weights sum to 2^16), and alpha scaled by 2^16.
// Opaque RGB (3 bytes a pixel) and grey (1 byte) rows take the same sums with alpha 255.
enum class RowKind { Rgba, Rgb, Grey };

template <RowKind kKind>
void shrink_pixels(const uint8_t* row, const ShrinkAxis& columns, uint32_t* out) {
    constexpr size_t kStep = kKind == RowKind::Rgba ? 4 : kKind == RowKind::Rgb ? 3 : 1;
    for (const ShrinkSpan& span : columns.spans) {
        const uint8_t* p = row + size_t{span.first} * kStep;
        const uint32_t* w = columns.weights.data() + span.weights;
        uint32_t r = 0, g = 0, b = 0, a = 0;
        if constexpr (kKind == RowKind::Rgba) {
            for (uint32_t i = 0; i < span.count; ++i, p += kStep) {
                const uint32_t wa = w[i] * p[3];
                r += wa * p[0];
                g += wa * p[1];
                b += wa * p[2];
                a += wa;
            }
        } else {
            // Opaque: every alpha is 255, so it multiplies the sums once instead of each pixel,
            // and the weights sum to exactly one.
            for (uint32_t i = 0; i < span.count; ++i, p += kStep) {
                r += w[i] * p[0];
                if constexpr (kKind == RowKind::Rgb) {
                    g += w[i] * p[1];
                    b += w[i] * p[2];
                }
            }
            if constexpr (kKind == RowKind::Grey) g = b = r;
            r *= 255u;
            g *= 255u;
            b *= 255u;
            a = static_cast<uint32_t>(kOne * 255u);
        }
        out[0] = (r + 128) >> 8;
        out[1] = (g + 128) >> 8;
        out[2] = (b + 128) >> 8;
        out[3] = a;
        out += 4;
    }
}

}  // namespace

ImageSize fit_in_box(ImageSize picture, uint32_t max_width, uint32_t max_height) {
    const uint64_t w = picture.width, h = picture.height;
    const uint64_t mw = unbounded_if_zero(max_width), mh = unbounded_if_zero(max_height);
    if ((w <= mw && h <= mh) || w == 0 || h == 0) return picture;
    if (w * mh >= h * mw) {  // the width is the tighter side
        const uint64_t fit_h = std::clamp<uint64_t>((h * mw + w / 2) / w, 1, mh);
        return {static_cast<uint32_t>(mw), static_cast<uint32_t>(fit_h)};
    }
    const uint64_t fit_w = std::clamp<uint64_t>((w * mh + h / 2) / h, 1, mw);
    return {static_cast<uint32_t>(fit_w), static_cast<uint32_t>(mh)};
}

BoxShrinker::BoxShrinker(ImageSize source, uint32_t max_width, uint32_t max_height, RowOrder order)
    : source_(source), order_(order) {
    start(fit_in_box(source, max_width, max_height));
}

BoxShrinker::BoxShrinker(ImageSize source, ImageSize target, RowOrder order)
    : source_(source), order_(order) {
    start({std::clamp<uint32_t>(target.width, 1, std::max<uint32_t>(source.width, 1)),
           std::clamp<uint32_t>(target.height, 1, std::max<uint32_t>(source.height, 1))});
}

void BoxShrinker::start(ImageSize fit) {
    scales_ = fit.width != source_.width || fit.height != source_.height;
    out_.width = fit.width;
    out_.height = fit.height;
    out_.pixels.resize(size_t{fit.width} * fit.height * 4);
    if (!scales_) return;
    columns_ = make_axis(source_.width, fit.width);
    rows_ = make_axis(source_.height, fit.height);
    row_.resize(size_t{source_.width} * 4);
    shrunk_.resize(size_t{fit.width} * 4);
    sums_.assign(size_t{fit.width} * 4, 0);
    next_.assign(size_t{fit.width} * 4, 0);
}

uint32_t BoxShrinker::output_y(uint32_t row) const {
    return order_ == RowOrder::BottomUp ? out_.height - 1 - row : row;
}

uint8_t* BoxShrinker::next_row() {
    if (!scales_) return out_.pixels.data() + size_t{output_y(rows_folded_)} * out_.width * 4;
    return row_.data();
}

void BoxShrinker::store_output_row(uint32_t y) {
    uint8_t* dst = out_.pixels.data() + size_t{output_y(y)} * out_.width * 4;
    for (uint32_t x = 0; x < out_.width; ++x)
        store_pixel(&sums_[size_t{x} * 4], dst + size_t{x} * 4);
}

// A source row feeds the output row being summed and, when it straddles their border, the next
// one too; the output never grows, so no row feeds more than two.
void BoxShrinker::fold_row() { fold_row(next_row()); }

// Rows of 4, 3 or 1 bytes a pixel (RGBA, opaque RGB, opaque grey) take the same way: copied as
// RGBA when the picture already fits, else shrunk to the output width and summed.
template <int kChannels>
void BoxShrinker::fold_pixels(const uint8_t* row) {
    if (rows_folded_ >= source_.height) return;
    if (!scales_) {
        uint8_t* dst = next_row();
        if constexpr (kChannels == 4) {
            if (row != dst) std::memcpy(dst, row, size_t{out_.width} * 4);
        } else {
            for (uint32_t x = 0; x < out_.width; ++x, row += kChannels, dst += 4) {
                dst[0] = row[0];
                dst[1] = row[kChannels == 3 ? 1 : 0];
                dst[2] = row[kChannels == 3 ? 2 : 0];
                dst[3] = 255;
            }
        }
        ++rows_folded_;
        return;
    }
    constexpr RowKind kKind = kChannels == 4   ? RowKind::Rgba
                              : kChannels == 3 ? RowKind::Rgb
                                               : RowKind::Grey;
    shrink_pixels<kKind>(row, columns_, shrunk_.data());
    fold_shrunk(false);
}

void BoxShrinker::fold_row(const uint8_t* row) { fold_pixels<4>(row); }
void BoxShrinker::fold_rgb_row(const uint8_t* rgb) { fold_pixels<3>(rgb); }
void BoxShrinker::fold_grey_row(const uint8_t* grey) { fold_pixels<1>(grey); }

void BoxShrinker::fold_shrunk(bool empty) {
    const uint32_t source_row = rows_folded_++;
    const auto add = [this, empty](std::vector<uint64_t>& sums, uint32_t out_row, uint32_t source) {
        if (empty) return;
        const ShrinkSpan& span = rows_.spans[out_row];
        if (source < span.first || source - span.first >= span.count) return;
        const uint64_t weight = rows_.weights[span.weights + (source - span.first)];
        for (size_t k = 0; k < sums.size(); ++k) sums[k] += weight * shrunk_[k];
    };
    add(sums_, out_row_, source_row);
    if (out_row_ + 1 < out_.height) add(next_, out_row_ + 1, source_row);
    const ShrinkSpan& span = rows_.spans[out_row_];
    if (source_row + 1 == span.first + span.count) {
        store_output_row(out_row_);
        ++out_row_;
        sums_.swap(next_);
        std::fill(next_.begin(), next_.end(), 0);
    }
}

void BoxShrinker::fold_empty_rows(uint64_t count) {
    count = std::min<uint64_t>(count, source_.height - rows_folded_);
    if (!scales_) {
        // The output starts transparent.
        rows_folded_ += static_cast<uint32_t>(count);
        return;
    }
    for (; count > 0; --count) fold_shrunk(true);
}

RgbaImage BoxShrinker::finish() {
    fold_empty_rows(source_.height - rows_folded_);
    return std::move(out_);
}

PassShrinker::PassShrinker(ImageSize source, uint32_t max_width, uint32_t max_height) {
    const ImageSize fit = fit_in_box(source, max_width, max_height);
    width_ = fit.width;
    height_ = fit.height;
    columns_ = shares(source.width, fit.width);
    rows_ = shares(source.height, fit.height);
    row_sums_.assign(size_t{width_} * 4, 0);
    sums_.assign(size_t{width_} * height_ * 4, 0);
}

// The same weights as BoxShrinker's axes, looked up by source pixel instead of output pixel.
std::vector<PassShrinker::Share> PassShrinker::shares(uint32_t src, uint32_t dst) {
    std::vector<Share> shares(src);
    const ShrinkAxis axis = make_axis(src, dst);
    uint64_t assigned = 0;  // source pixels [0, assigned) already feed an output pixel
    for (uint32_t d = 0; d < dst; ++d) {
        const ShrinkSpan& span = axis.spans[d];
        for (uint32_t i = 0; i < span.count; ++i) {
            const uint32_t source = span.first + i;
            const uint32_t weight = axis.weights[span.weights + i];
            if (source < assigned) {
                shares[source].next_weight = weight;  // it straddles the border of d - 1 and d
            } else {
                shares[source] = {d, weight, 0};
                assigned = uint64_t{source} + 1;
            }
        }
    }
    return shares;
}

// Colour is summed premultiplied by alpha and scaled as BoxShrinker's vertical sums are, so
// the output pixels are stored the same way.
void PassShrinker::fold_pixels(uint32_t y, uint32_t first_column, uint32_t step,
                               const uint8_t* rgba, uint32_t count) {
    if (y >= rows_.size()) return;
    std::fill(row_sums_.begin(), row_sums_.end(), 0);
    uint32_t x = first_column;
    for (uint32_t k = 0; k < count && x < columns_.size(); ++k, x += step, rgba += 4) {
        const Share& share = columns_[x];
        const uint32_t a = rgba[3];
        uint32_t* sum = &row_sums_[size_t{share.index} * 4];
        for (const uint32_t weight : {share.weight, share.next_weight}) {
            const uint32_t wa = weight * a;
            sum[0] += wa * rgba[0];
            sum[1] += wa * rgba[1];
            sum[2] += wa * rgba[2];
            sum[3] += wa;
            if (share.next_weight == 0) break;
            sum += 4;
        }
    }
    const Share& row = rows_[y];
    uint64_t* out = &sums_[size_t{row.index} * width_ * 4];
    for (const uint32_t weight : {row.weight, row.next_weight}) {
        for (size_t i = 0; i < row_sums_.size(); i += 4) {
            for (size_t c = 0; c < 3; ++c) out[i + c] += uint64_t{weight} * row_sums_[i + c];
            out[i + 3] += uint64_t{weight} * row_sums_[i + 3];
        }
        if (row.next_weight == 0) break;
        out += size_t{width_} * 4;
    }
}

RgbaImage PassShrinker::finish() {
    RgbaImage image{width_, height_, std::vector<uint8_t>(size_t{width_} * height_ * 4)};
    for (size_t i = 0; i < sums_.size(); i += 4) {
        uint64_t sum[4];
        for (size_t c = 0; c < 3; ++c) sum[c] = (sums_[i + c] + 128) >> 8;
        sum[3] = sums_[i + 3];
        store_pixel(sum, &image.pixels[i]);
    }
    sums_ = {};
    return image;
}

RgbaImage shrink_to(RgbaImage image, ImageSize target) {
    if (image.width == target.width && image.height == target.height) return image;
    BoxShrinker shrinker({image.width, image.height}, target);
    const size_t stride = size_t{image.width} * 4;
    for (uint32_t y = 0; y < image.height; ++y) shrinker.fold_row(image.pixels.data() + y * stride);
    return shrinker.finish();
}

}  // namespace zintara::image
