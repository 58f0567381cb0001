#pragma once
// A picture that is shrunk while its rows arrive, so a decoder asked for a small box never holds
// the full-size RGBA picture. Same area averaging as downscale_to_fit (results agree within 1).

#include <cstdint>
#include <vector>

#include "image_decoders/decoded_image.h"

namespace zintara::image {

// The size a picture of `size` is shown at inside the request's box (aspect kept, sides at
// least 1); its own size when it already fits. A box side of 0 is unbounded.
ImageSize fit_in_box(ImageSize size, const DecodeRequest& request);

// `image` shrunk to `target` (no larger than the image), or untouched when already that size.
RgbaImage shrink_to(RgbaImage image, ImageSize target);

class ShrinkingCanvas {
  public:
    // `target` must not exceed `source` in either direction. With `bottom_up`, the rows arrive
    // from the bottom of the picture.
    ShrinkingCanvas(ImageSize source, ImageSize target, bool bottom_up = false);

    // The next source row: source.width RGBA pixels, straight alpha.
    void add_row(const uint8_t* rgba);
    // The next `count` source rows, fully transparent.
    void add_empty_rows(uint64_t count);
    // The shrunk picture; rows never given stay transparent.
    RgbaImage finish();

  private:
    struct Span {
        uint32_t first = 0;
        uint32_t count = 0;
        size_t weights = 0;
    };
    struct Axis {
        std::vector<Span> spans;
        std::vector<uint32_t> weights;
    };
    static Axis make_axis(uint32_t source, uint32_t target);
    void shrink_row(const uint8_t* rgba);
    void fold_shrunk(bool empty);

    ImageSize source_;
    ImageSize target_;
    bool bottom_up_;
    Axis columns_;
    Axis rows_;
    uint32_t next_row_ = 0;     // source rows taken so far
    uint32_t next_output_ = 0;  // output rows finished so far
    std::vector<uint32_t> shrunk_;
    std::vector<uint64_t> sums_[2];  // output rows next_output_ and the one after
    RgbaImage out_;
};

}  // namespace zintara::image
