#pragma once
// Shrinks a picture into a box while its rows arrive, top to bottom or bottom to top, so that a
// decoder never needs the full-size RGBA picture: only the output and two rows of sums are kept.

#include <cstdint>
#include <vector>

#include "image_decoders/decoded_image.h"

namespace zintara::image {

// The size a width x height picture takes in a max_width x max_height box with its aspect ratio
// kept: its own size when it already fits, else sides of at least 1. A max of 0 is unbounded.
ImageSize fit_in_box(ImageSize picture, uint32_t max_width, uint32_t max_height);

// The source pixels [first, first + count) that cover one output pixel, and their weights.
struct ShrinkSpan {
    uint32_t first = 0;
    uint32_t count = 0;
    size_t weights = 0;  // index of the first weight
};

struct ShrinkAxis {
    std::vector<ShrinkSpan> spans;
    std::vector<uint32_t> weights;
};

// Bottom-up formats (BMP, TGA) hand over their last row first.
enum class RowOrder { TopDown, BottomUp };

// Usage: for each source row, write width * 4 bytes of straight-alpha RGBA at next_row(), then
// call fold_row(); after the last row take the picture with finish(). Every source pixel's area
// is averaged into the output pixel it falls in, weighted by alpha so that transparent pixels
// lend no colour. A picture that already fits is copied as it is. Rows never folded (a picture
// that ends early, a frame smaller than its canvas) stay transparent.
class BoxShrinker {
  public:
    BoxShrinker(ImageSize source, uint32_t max_width, uint32_t max_height,
                RowOrder order = RowOrder::TopDown);
    // Shrinks to exactly `target`, whose sides are taken between 1 and the source's.
    BoxShrinker(ImageSize source, ImageSize target, RowOrder order = RowOrder::TopDown);

    ImageSize output_size() const { return {out_.width, out_.height}; }
    bool scales() const { return scales_; }
    uint32_t rows_folded() const { return rows_folded_; }
    bool complete() const { return rows_folded_ == source_.height; }

    uint8_t* next_row();
    void fold_row();
    // Folds a row held elsewhere (width * 4 bytes), sparing the copy into next_row().
    void fold_row(const uint8_t* row);
    // Folds an opaque row of 8-bit RGB (width * 3 bytes), as if its alpha were 255.
    void fold_rgb_row(const uint8_t* rgb);
    // Folds an opaque row of 8-bit grey (width bytes).
    void fold_grey_row(const uint8_t* grey);
    // Folds `count` fully transparent rows.
    void fold_empty_rows(uint64_t count);
    RgbaImage finish();

  private:
    void start(ImageSize target);
    template <int kChannels>
    void fold_pixels(const uint8_t* row);   // kChannels bytes a pixel: 4 RGBA, 3 RGB, 1 grey
    uint32_t output_y(uint32_t row) const;  // where the row-th row to arrive is stored
    void fold_shrunk(bool empty);           // adds the row in shrunk_ to the output rows it covers
    void store_output_row(uint32_t y);

    ImageSize source_;
    RowOrder order_;
    bool scales_ = false;
    RgbaImage out_;
    ShrinkAxis columns_;
    ShrinkAxis rows_;
    std::vector<uint8_t> row_;      // the source row being written, when scaling
    std::vector<uint32_t> shrunk_;  // that row at output width
    std::vector<uint64_t> sums_;    // the output row now being summed
    std::vector<uint64_t> next_;    // the one after it, which a border row also feeds
    uint32_t rows_folded_ = 0;
    uint32_t out_row_ = 0;
};

// Shrinks a picture into a box when its rows arrive in any order and each holds only every
// step-th pixel from some first column, as the passes of an interlaced picture do. Every source
// pixel is averaged into the output as BoxShrinker does, so it keeps a sum for each output pixel
// (kSumBytesPerPixel bytes each) instead of two rows of them. Pixels never folded stay
// transparent.
class PassShrinker {
  public:
    static constexpr uint64_t kSumBytesPerPixel = 32;

    PassShrinker(ImageSize source, uint32_t max_width, uint32_t max_height);

    ImageSize output_size() const { return {width_, height_}; }
    // Folds `count` pixels of straight-alpha RGBA (4 bytes each) that belong to source row `y`
    // at columns first_column, first_column + step, ...
    void fold_pixels(uint32_t y, uint32_t first_column, uint32_t step, const uint8_t* rgba,
                     uint32_t count);
    RgbaImage finish();

  private:
    // Where one source pixel goes along an axis: its share of output pixel `index` and, when it
    // straddles a border, of the next one.
    struct Share {
        uint32_t index = 0;
        uint32_t weight = 0;
        uint32_t next_weight = 0;
    };
    static std::vector<Share> shares(uint32_t src, uint32_t dst);

    uint32_t width_ = 0;
    uint32_t height_ = 0;
    std::vector<Share> columns_;
    std::vector<Share> rows_;
    std::vector<uint32_t> row_sums_;  // one row's pixels at output width, 4 sums each
    std::vector<uint64_t> sums_;      // the whole output, 4 sums a pixel
};

// `image` shrunk to exactly `target` (no larger than the image), or untouched at that size.
RgbaImage shrink_to(RgbaImage image, ImageSize target);

}  // namespace zintara::image
