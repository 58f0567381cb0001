// PNG over libspng: 1- to 16-bit, gray, RGB, palette, with or without alpha or tRNS. The file
// is read piece by piece as the rows are decoded, never whole.

#include <spng.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image_decoders/box_shrinker.h"
#include "image_decoders/byte_source.h"
#include "image_decoders/formats.h"
#include "image_decoders/limits.h"
#include "image_decoders/png_reader.h"

namespace zintara::image {
namespace {

using png::Reader;

// Bytes per pixel of the file's own pixel type (depths below 8 count as 8).
uint32_t own_bytes_per_pixel(const spng_ihdr& ihdr, bool has_trns) {
    const uint32_t sample_bytes = ihdr.bit_depth == 16 ? 2 : 1;
    switch (ihdr.color_type) {
        case SPNG_COLOR_TYPE_GRAYSCALE:
            return sample_bytes;
        case SPNG_COLOR_TYPE_TRUECOLOR:
            return 3 * sample_bytes;
        case SPNG_COLOR_TYPE_INDEXED:
            return has_trns ? 4 : 3;
        case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
            return 2 * sample_bytes;
        default:
            return 4 * sample_bytes;
    }
}

// Rows of an interlaced file arrive several times, pass by pass, each filling more of the row.
// When the picture fits the box whole, it is decoded whole.
Result<Decoded> decode_interlaced_whole(const Reader& reader, ImageSize size,
                                        const DecodeRequest& request) {
    spng_ctx* ctx = reader.ctx.get();
    Decoded decoded{size, {size.width, size.height, {}}};
    const size_t row_bytes = size_t{size.width} * 4;
    decoded.rgba.pixels.resize(row_bytes * size.height);
    int rc = 0;
    do {
        if (request.stop.stop_requested()) return cancelled();
        spng_row_info row{};
        rc = spng_get_row_info(ctx, &row);
        if (rc != 0) break;
        rc = spng_decode_row(ctx, decoded.rgba.pixels.data() + row.row_num * row_bytes, row_bytes);
    } while (rc == 0);
    if (rc != SPNG_EOI) return reader.error(rc);
    return decoded;
}

// Where each of the seven passes of an interlaced file takes its pixels from: every step-th
// column from the first one.
struct Pass {
    uint32_t first_column;
    uint32_t step;
};
constexpr Pass kPasses[7] = {{0, 8}, {4, 8}, {0, 4}, {2, 4}, {0, 2}, {1, 2}, {0, 1}};

// Otherwise each pass's rows are folded into the box as they come, at the columns they hold,
// so the full-size picture never exists.
Result<Decoded> decode_interlaced(const Reader& reader, ImageSize size,
                                  const DecodeRequest& request) {
    const ImageSize fit = fit_in_box(size, request.target_width, request.target_height);
    if (uint64_t{fit.width} * fit.height * PassShrinker::kSumBytesPerPixel >=
        uint64_t{size.width} * size.height * 4) {
        return decode_interlaced_whole(reader, size, request);
    }
    spng_ctx* ctx = reader.ctx.get();
    PassShrinker shrinker(size, request.target_width, request.target_height);
    std::vector<uint8_t> scanline(size_t{size.width} * 4);
    int rc = 0;
    do {
        if (request.stop.stop_requested()) return cancelled();
        spng_row_info row{};
        rc = spng_get_row_info(ctx, &row);
        if (rc != 0) break;
        // The pass's own pixels, packed, rather than spread over a full-width row.
        rc = spng_decode_scanline(ctx, scanline.data(), scanline.size());
        if (rc != 0 && rc != SPNG_EOI) break;
        const Pass pass = kPasses[std::clamp(row.pass, 0, 6)];
        const uint32_t count = size.width > pass.first_column
                                   ? (size.width - pass.first_column - 1) / pass.step + 1
                                   : 0;
        shrinker.fold_pixels(row.row_num, pass.first_column, pass.step, scanline.data(), count);
    } while (rc == 0);
    if (rc != SPNG_EOI) return reader.error(rc);
    return Decoded{size, shrinker.finish()};
}

// How the rows come from the decoder and go into the shrinker.
enum class RowLayout {
    Rgba8,       // converted by the decoder
    Rgb8,        // opaque 8-bit RGB, folded without widening to RGBA
    Grey8,       // opaque 8-bit grey, a byte a pixel
    GreyPacked,  // opaque grey of 1, 2 or 4 bits, unpacked here eight pixels at a time
    Rgba16,      // the file's own big-endian samples, narrowed here: the decoder's own
    Rgb16,       // conversion of 16-bit rows costs more than inflating them
    Grey16,
};

// Bits a pixel takes in the rows the decoder hands over.
uint32_t row_bits_per_pixel(RowLayout layout, uint32_t bit_depth) {
    switch (layout) {
        case RowLayout::Rgb8:
            return 24;
        case RowLayout::Grey8:
            return 8;
        case RowLayout::GreyPacked:
            return bit_depth;
        case RowLayout::Rgba16:
            return 64;
        case RowLayout::Rgb16:
            return 48;
        case RowLayout::Grey16:
            return 16;
        case RowLayout::Rgba8:
            break;
    }
    return 32;
}

// Keeps the high byte of each 16-bit sample, as the decoder's own conversion does.
void narrow_row(const uint8_t* raw, uint32_t width, bool alpha, uint8_t* rgba) {
    const size_t step = alpha ? 8 : 6;
    for (uint32_t x = 0; x < width; ++x, raw += step, rgba += 4) {
        rgba[0] = raw[0];
        rgba[1] = raw[2];
        rgba[2] = raw[4];
        rgba[3] = alpha ? raw[6] : 255;
    }
}

void narrow_grey_row(const uint8_t* raw, uint32_t width, uint8_t* grey) {
    for (uint32_t x = 0; x < width; ++x) grey[x] = raw[2 * size_t{x}];
}

// Grey samples of 1, 2 or 4 bits, packed from the high bits down, to a byte a pixel scaled to
// 0..255: one table look-up per packed byte. The output needs 8 bytes of slack past the row.
class GreyUnpacker {
  public:
    static constexpr size_t kSlack = 8;

    explicit GreyUnpacker(uint32_t bits) : bits_(bits) {
        const uint32_t mask = (1u << bits) - 1;
        for (uint32_t byte = 0; byte < 256; ++byte) {
            for (uint32_t k = 0; k < 8 / bits; ++k) {
                const uint32_t sample = (byte >> (8 - bits * (k + 1))) & mask;
                table_[byte][k] = static_cast<uint8_t>(sample * (255 / mask));
            }
        }
    }

    void unpack(const uint8_t* packed, uint32_t width, uint8_t* grey) const {
        const uint32_t per_byte = 8 / bits_;
        for (uint32_t x = 0; x < width; x += per_byte, grey += per_byte) {
            std::memcpy(grey, table_[*packed++].data(), kSlack);
        }
    }

  private:
    uint32_t bits_;
    std::array<std::array<uint8_t, kSlack>, 256> table_{};
};

// Each row goes straight into the shrinker, so the full-size picture never exists.
Result<Decoded> decode_rows(const Reader& reader, ImageSize size, RowLayout layout,
                            uint32_t bit_depth, const DecodeRequest& request) {
    spng_ctx* ctx = reader.ctx.get();
    BoxShrinker shrinker(size, request.target_width, request.target_height);
    const size_t raw_bytes = (size_t{size.width} * row_bits_per_pixel(layout, bit_depth) + 7) / 8;
    std::vector<uint8_t> raw_row(layout == RowLayout::Rgba8 ? 0 : raw_bytes);
    const bool narrows_grey = layout == RowLayout::Grey16 || layout == RowLayout::GreyPacked;
    std::vector<uint8_t> grey_row(narrows_grey ? size.width + GreyUnpacker::kSlack : 0);
    std::optional<GreyUnpacker> unpacker;
    if (layout == RowLayout::GreyPacked) unpacker.emplace(bit_depth);
    int rc = 0;
    do {
        if (request.stop.stop_requested()) return cancelled();
        uint8_t* into = layout == RowLayout::Rgba8 ? shrinker.next_row() : raw_row.data();
        rc = spng_decode_row(ctx, into, raw_bytes);
        if (rc != 0 && rc != SPNG_EOI) break;
        switch (layout) {
            case RowLayout::Rgba8:
                shrinker.fold_row();
                break;
            case RowLayout::Rgb8:
                shrinker.fold_rgb_row(raw_row.data());
                break;
            case RowLayout::Grey8:
                shrinker.fold_grey_row(raw_row.data());
                break;
            case RowLayout::Rgba16:
            case RowLayout::Rgb16:
                narrow_row(raw_row.data(), size.width, layout == RowLayout::Rgba16,
                           shrinker.next_row());
                shrinker.fold_row();
                break;
            case RowLayout::Grey16:
                narrow_grey_row(raw_row.data(), size.width, grey_row.data());
                shrinker.fold_grey_row(grey_row.data());
                break;
            case RowLayout::GreyPacked:
                unpacker->unpack(raw_row.data(), size.width, grey_row.data());
                shrinker.fold_grey_row(grey_row.data());
                break;
        }
    } while (rc == 0);
    if (rc != SPNG_EOI || !shrinker.complete()) return reader.error(rc == SPNG_EOI ? SPNG_EOF : rc);
    return Decoded{size, shrinker.finish()};
}

// The cheapest way the decoder can hand over rows of this file that the shrinker folds as they
// are; anything with transparency or a palette comes as RGBA.
RowLayout row_layout(const spng_ihdr& ihdr, bool has_trns) {
    if (ihdr.interlace_method != SPNG_INTERLACE_NONE || has_trns) return RowLayout::Rgba8;
    switch (ihdr.color_type) {
        case SPNG_COLOR_TYPE_TRUECOLOR:
            return ihdr.bit_depth == 8 ? RowLayout::Rgb8 : RowLayout::Rgb16;
        case SPNG_COLOR_TYPE_GRAYSCALE:
            return ihdr.bit_depth == 16  ? RowLayout::Grey16
                   : ihdr.bit_depth == 8 ? RowLayout::Grey8
                                         : RowLayout::GreyPacked;
        case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA:
            return ihdr.bit_depth == 16 ? RowLayout::Rgba16 : RowLayout::Rgba8;
        default:
            return RowLayout::Rgba8;
    }
}

int spng_format(RowLayout layout) {
    switch (layout) {
        case RowLayout::Rgba8:
            return SPNG_FMT_RGBA8;
        case RowLayout::Rgb8:
            return SPNG_FMT_RGB8;
        case RowLayout::Grey8:
            return SPNG_FMT_G8;
        case RowLayout::GreyPacked:
        case RowLayout::Rgba16:
        case RowLayout::Rgb16:
        case RowLayout::Grey16:
            break;
    }
    return SPNG_FMT_RAW;
}

}  // namespace

Result<ImageSize> probe_png(const ByteSource& source) {
    const Reader reader(source);
    if (!reader.ctx) return invalid_data("PNG: cannot create decoder");
    spng_ihdr ihdr{};
    if (const int rc = spng_get_ihdr(reader.ctx.get(), &ihdr); rc != 0) return reader.error(rc);
    return ImageSize{ihdr.width, ihdr.height};
}

Result<Decoded> decode_png(const ByteSource& source, const DecodeRequest& request) {
    const Reader reader(source);
    spng_ctx* ctx = reader.ctx.get();
    if (!ctx) return invalid_data("PNG: cannot create decoder");
    spng_ihdr ihdr{};
    if (const int rc = spng_get_ihdr(ctx, &ihdr); rc != 0) return reader.error(rc);
    bool has_trns = false;
    if (auto error = find_transparency(reader, ihdr, has_trns)) return *error;
    if (auto error = check_memory_cap(
            ihdr.width, ihdr.height,
            own_bytes_per_pixel(ihdr, has_trns && ihdr.color_type == SPNG_COLOR_TYPE_INDEXED),
            request.memory_cap)) {
        return *error;
    }
    const RowLayout layout = row_layout(ihdr, has_trns);
    // Starting a progressive decode reads up to the image data, so a file cut before it fails
    // here, before the pixel buffer exists.
    if (const int rc = spng_decode_image(ctx, nullptr, 0, spng_format(layout),
                                         SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE);
        rc != 0) {
        return reader.error(rc);
    }
    const ImageSize size{ihdr.width, ihdr.height};
    if (ihdr.interlace_method != SPNG_INTERLACE_NONE) {
        return decode_interlaced(reader, size, request);
    }
    return decode_rows(reader, size, layout, ihdr.bit_depth, request);
}

Result<ImageSize> probe_png(Bytes data) { return probe_png(MemorySource(data)); }

Result<Decoded> decode_png(Bytes data, const DecodeRequest& request) {
    return decode_png(MemorySource(data), request);
}

}  // namespace zintara::image
