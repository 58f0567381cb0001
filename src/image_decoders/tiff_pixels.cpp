/*
 * Converts rows of TIFF samples to 8-bit RGBA, or to 8-bit grey alone. The constructor does the
 * work that is the same for the whole picture: it builds tables from sample value to 8 bits, so
 * the row loops mostly unpack and look up. convert has direct paths for 8-bit interleaved RGB and
 * otherwise goes pixel by pixel through sample. convert_grey reads a table that is filled only
 * when gives_grey is true, so ask that first.
 */
#include "image_decoders/tiff_pixels.h"

#include <algorithm>
#include <cstring>

#include "image_decoders/pixel_convert.h"

namespace zintara::image {
namespace {

// Old writers stored 8-bit colour maps in the 16-bit table; any entry above 255 means 16 bits.
bool palette_is_16bit(const std::array<std::vector<uint16_t>, 3>& palette) {
    // A single entry above 255 decides for all three channels, so they are never scaled
    // differently from each other.
    for (const auto& channel : palette) {
        for (const uint16_t value : channel) {
            if (value > 255) return true;
        }
    }
    return false;
}

}  // namespace

// Only a reference to the layout is kept and the row methods read it again, so it must outlive the
// converter and stay as it was when the tables were built.
TiffRowConverter::TiffRowConverter(const TiffPixelLayout& layout) : layout_(layout) {
    colour_samples_ = layout.colour == TiffColour::Rgb ? 3 : 1;
    // 1 bit gives 1, 4 bits give 15, 8 bits give 255. The same number is the mask for packed
    // samples and the alpha of an opaque pixel.
    max_value_ = layout.bits >= 16 ? 65535 : (1u << layout.bits) - 1;
    if (layout.bits <= 8) {
        to_8bit_.resize(max_value_ + 1);
        for (uint32_t v = 0; v <= max_value_; ++v) to_8bit_[v] = scale_to_8bit(v, max_value_);
    }
    grey_only_ = (layout.colour == TiffColour::Grey || layout.colour == TiffColour::GreyInverted) &&
                 layout.bits <= 8 && layout.samples == 1;
    if (grey_only_) {
        // Inversion is settled here, not per pixel: for 4-bit GreyInverted, sample 0 takes the
        // entry of 15 and sample 15 the entry of 0.
        for (uint32_t v = 0; v <= max_value_; ++v) {
            grey_8bit_.push_back(to_8bit_[layout.colour == TiffColour::Grey ? v : max_value_ - v]);
        }
    }
    if (layout.colour == TiffColour::Palette) {
        const bool wide = palette_is_16bit(layout.palette);
        for (size_t c = 0; c < 3; ++c) {
            for (const uint16_t value : layout.palette[c]) {
                palette_8bit_[c].push_back(wide ? from_16bit(value) : static_cast<uint8_t>(value));
            }
        }
    }
}

uint32_t TiffRowConverter::sample(const uint8_t* plane, size_t index) const {
    switch (layout_.bits) {
        case 8:
            return plane[index];
        case 16: {
            uint16_t value = 0;  // libtiff hands 16-bit samples over in our byte order
            // Copied rather than read through a cast pointer, as a byte row need not be aligned
            // for uint16_t.
            std::memcpy(&value, plane + index * 2, 2);
            return value;
        }
        default: {  // 1, 2 or 4 bits, packed from the most significant bit
            // At 2 bits, index 5 starts at bit 10: byte 1, shift 8 - 2 - 2 = 4. Depths of 1, 2 and
            // 4 divide 8, so no sample crosses into the next byte.
            const size_t bit = index * layout_.bits;
            const uint32_t shift = 8 - layout_.bits - static_cast<uint32_t>(bit & 7);
            return (plane[bit >> 3] >> shift) & max_value_;
        }
    }
}

void TiffRowConverter::convert_grey(const uint8_t* row, uint32_t width, uint8_t* grey) const {
    if (layout_.bits == 8) {
        for (uint32_t x = 0; x < width; ++x) grey[x] = grey_8bit_[row[x]];
        return;
    }
    uint32_t x = 0;
    const uint8_t* byte = row;
    if (layout_.bits == 1) {
        // Bilevel pages are the largest pictures around: whole bytes take a branch-free loop.
        const uint8_t shades[2] = {grey_8bit_[0], grey_8bit_[1]};
        // Stops at the last whole byte and leaves x and byte for the loop below: of 19 pixels, 16
        // are done here and 3 there.
        for (; x + 8 <= width; x += 8, ++byte) {
            for (uint32_t k = 0; k < 8; ++k) grey[x + k] = shades[(*byte >> (7 - k)) & 1];
        }
    }
    // Sub-byte samples: every byte holds 8 / bits of them, from its most significant bit.
    const uint32_t per_byte = 8 / layout_.bits;
    for (; x < width; ++byte) {
        uint32_t shift = 8;
        // The width check ends the row inside a byte: 5 pixels at 2 bits take four from the first
        // byte and one from the second, and the padding is ignored.
        for (uint32_t k = 0; k < per_byte && x < width; ++k, ++x) {
            shift -= layout_.bits;
            grey[x] = grey_8bit_[(*byte >> shift) & max_value_];
        }
    }
}

uint8_t TiffRowConverter::colour_to_8bit(uint32_t value) const {
    // to_8bit_ stays empty for 16-bit files, so those values are scaled directly.
    return layout_.bits <= 8 ? to_8bit_[value] : from_16bit(static_cast<uint16_t>(value));
}

void TiffRowConverter::convert(const uint8_t* const* planes, uint32_t width, uint8_t* rgba) const {
    // With one sample a pixel both arrangements look the same, and planes[0] is enough.
    const bool contiguous = !layout_.separate_planes || layout_.samples == 1;
    // The common photo layouts, 8-bit interleaved RGB and RGBA with straight alpha, need no
    // per-sample work.
    if (contiguous && layout_.bits == 8 && layout_.colour == TiffColour::Rgb) {
        const uint8_t* in = planes[0];
        if (layout_.alpha == TiffAlpha::Straight && layout_.samples == 4) {
            std::memcpy(rgba, in, size_t{width} * 4);
            return;
        }
        if (layout_.alpha == TiffAlpha::None) {
            // Stepping by samples skips any extra ones after the three colours.
            for (uint32_t x = 0; x < width; ++x, in += layout_.samples, rgba += 4) {
                rgba[0] = in[0];
                rgba[1] = in[1];
                rgba[2] = in[2];
                rgba[3] = 255;
            }
            return;
        }
    }
    const auto get = [&](uint32_t x, uint32_t s) {
        return contiguous ? sample(planes[0], size_t{x} * layout_.samples + s)
                          : sample(planes[s], x);
    };
    for (uint32_t x = 0; x < width; ++x, rgba += 4) {
        uint32_t colour[3] = {0, 0, 0};
        for (uint32_t s = 0; s < colour_samples_; ++s) colour[s] = get(x, s);
        uint32_t alpha = max_value_;
        // Alpha is the sample right after the colours: index 3 for RGB, 1 for grey and palette.
        if (layout_.alpha != TiffAlpha::None) alpha = get(x, colour_samples_);
        if (layout_.alpha == TiffAlpha::Associated) {
            // Undone at the file's own precision, so 16-bit files keep their low-alpha colours.
            for (uint32_t s = 0; s < colour_samples_; ++s) {
                // At 8 bits, colour 64 with alpha 128 gives (64 * 255 + 64) / 128 = 128. A colour
                // above its alpha would pass the maximum and is clamped; zero alpha gives black
                // instead of a division by zero.
                colour[s] = alpha == 0
                                ? 0
                                : std::min<uint32_t>(
                                      max_value_,
                                      static_cast<uint32_t>(
                                          (uint64_t{colour[s]} * max_value_ + alpha / 2) / alpha));
            }
        }
        switch (layout_.colour) {
            case TiffColour::Palette:
                // The sample is the index and is not range-checked here, so each channel needs 1
                // << bits entries.
                for (size_t c = 0; c < 3; ++c) rgba[c] = palette_8bit_[c][colour[0]];
                break;
            case TiffColour::Rgb:
                for (size_t c = 0; c < 3; ++c) rgba[c] = colour_to_8bit(colour[c]);
                break;
            case TiffColour::Grey:
            case TiffColour::GreyInverted: {
                const uint32_t grey =
                    layout_.colour == TiffColour::Grey ? colour[0] : max_value_ - colour[0];
                rgba[0] = rgba[1] = rgba[2] = colour_to_8bit(grey);
                break;
            }
        }
        rgba[3] = colour_to_8bit(alpha);
    }
}

}  // namespace zintara::image
