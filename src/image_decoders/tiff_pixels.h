#pragma once
// Turns rows of a TIFF in its own sample layout (grey, RGB or palette; 1 to 16 bits; with or
// without alpha; contiguous or one plane per sample) into 8-bit straight-alpha RGBA.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zintara::image {

enum class TiffColour { Grey, GreyInverted, Rgb, Palette };
enum class TiffAlpha { None, Straight, Associated };

struct TiffPixelLayout {
    TiffColour colour = TiffColour::Grey;
    TiffAlpha alpha = TiffAlpha::None;
    uint32_t bits = 8;             // per sample: 1, 2, 4, 8 or 16
    uint32_t samples = 1;          // per pixel, extra samples included
    bool separate_planes = false;  // one plane per sample instead of interleaved samples
    std::array<std::vector<uint16_t>, 3> palette;  // red, green, blue; 1 << bits entries
};

class TiffRowConverter {
  public:
    explicit TiffRowConverter(const TiffPixelLayout& layout);

    // planes[0] holds the row's samples, interleaved; with separate planes, planes[s] holds
    // sample s. Writes width RGBA pixels.
    void convert(const uint8_t* const* planes, uint32_t width, uint8_t* rgba) const;

    // Opaque grey of at most 8 bits, one sample a pixel, converts to 8-bit grey alone.
    bool gives_grey() const { return grey_only_; }
    void convert_grey(const uint8_t* row, uint32_t width, uint8_t* grey) const;

  private:
    uint32_t sample(const uint8_t* plane, size_t index) const;
    uint8_t colour_to_8bit(uint32_t value) const;

    const TiffPixelLayout& layout_;
    uint32_t colour_samples_ = 1;
    bool grey_only_ = false;
    std::vector<uint8_t> grey_8bit_;  // sample value to grey, inverted where white is zero
    uint32_t max_value_ = 255;
    std::vector<uint8_t> to_8bit_;  // sample value to 8 bits, depths up to 8
    std::array<std::vector<uint8_t>, 3> palette_8bit_;
};

}  // namespace zintara::image
