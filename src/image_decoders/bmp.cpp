// Windows BMP: core, info and V2-V5 headers; 1/4/8-bit palettes, 16/24/32-bit pixels with or
// without bit masks, RLE4 and RLE8. Also the bitmap inside ICO entries.

#include "image_decoders/bmp.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <vector>

#include "image_decoders/box_shrinker.h"
#include "image_decoders/byte_reader.h"
#include "image_decoders/limits.h"
#include "image_decoders/pixel_convert.h"
#include "image_decoders/rgba_canvas.h"

namespace zintara::image {
namespace {

constexpr const char* kFormat = "BMP";
constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6;
using Color = std::array<uint8_t, 4>;

// Height is kept positive, with the direction in top_down. For uncompressed 16-, 24- and 32-bit
// pixels read_dib_header fills in the masks, so decode_masked needs no separate case for them.
struct DibHeader {
    uint32_t header_size = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool top_down = false;
    uint16_t bits = 0;
    uint32_t compression = kRgb;
    uint32_t colors_used = 0;
    std::array<uint32_t, 4> masks{};  // red, green, blue, alpha
    bool core = false;                // 12-byte header, 3-byte palette entries
};

// Both sizes are unsigned 16-bit here, so the height cannot be negative and the rows always run
// bottom-up. A zero size passes this point and is refused by validate.
Result<DibHeader> read_core_header(ByteReader& in, DibHeader h) {
    uint16_t width = 0, height = 0, planes = 0;
    if (!in.u16le(width) || !in.u16le(height) || !in.u16le(planes) || !in.u16le(h.bits)) {
        return truncated(kFormat, "core header");
    }
    h.core = true;
    h.width = width;
    h.height = height;
    if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 24) {
        return bad_field(kFormat, "core header bit count must be 1, 4, 8 or 24");
    }
    return h;
}

Result<DibHeader> read_info_header(ByteReader& in, DibHeader h) {
    int32_t width = 0, height = 0;
    uint16_t planes = 0;
    uint32_t image_size = 0, colors_important = 0;
    int32_t ppm_x = 0, ppm_y = 0;
    if (!in.i32le(width) || !in.i32le(height) || !in.u16le(planes) || !in.u16le(h.bits) ||
        !in.u32le(h.compression) || !in.u32le(image_size) || !in.i32le(ppm_x) || !in.i32le(ppm_y) ||
        !in.u32le(h.colors_used) || !in.u32le(colors_important)) {
        return truncated(kFormat, "info header");
    }
    if (width <= 0) return bad_field(kFormat, "width must be positive");
    // Negating INT32_MIN would overflow int32_t, so it is refused before the sign is dropped. A
    // height of -600 becomes 600 with top_down set.
    if (height == 0 || height == INT32_MIN) return bad_field(kFormat, "invalid height");
    h.width = static_cast<uint32_t>(width);
    h.top_down = height < 0;
    h.height = static_cast<uint32_t>(height < 0 ? -height : height);
    // V2 and later carry the masks inside the header; V3 and later add alpha.
    const int mask_count = h.header_size >= 56 ? 4 : h.header_size >= 52 ? 3 : 0;
    for (int i = 0; i < mask_count; ++i) {
        if (!in.u32le(h.masks[i])) return truncated(kFormat, "header masks");
    }
    return h;
}

// Moves the lowest set bit down to bit 0; adding one to an unbroken run of ones then leaves no bit
// in common. 0x07e0 becomes 0x3f, and 0x3f & 0x40 is 0. 0x0500 becomes 5, and 5 & 6 is 4, so it is
// refused. Zero means an absent channel and returns early, since shifting by 32 would be
// undefined.
bool contiguous(uint32_t mask) {
    if (mask == 0) return true;
    const uint32_t shifted = mask >> std::countr_zero(mask);
    return (shifted & (shifted + 1)) == 0;
}

std::optional<Error> validate(DibHeader& h) {
    if (h.width == 0) return bad_field(kFormat, "width is zero");
    if (h.height == 0) return bad_field(kFormat, "height is zero");
    const uint16_t b = h.bits;
    if (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32) {
        return bad_field(kFormat, "unsupported bit count " + std::to_string(b));
    }
    switch (h.compression) {
        case kRgb:
            break;
        case kRle8:
            if (b != 8) return bad_field(kFormat, "RLE8 needs 8 bits per pixel");
            break;
        case kRle4:
            if (b != 4) return bad_field(kFormat, "RLE4 needs 4 bits per pixel");
            break;
        case kBitfields:
        case kAlphaBitfields:
            if (b != 16 && b != 32)
                return bad_field(kFormat, "bit fields need 16 or 32 bits per pixel");
            break;
        default:
            return bad_field(kFormat, "unsupported compression " + std::to_string(h.compression));
    }
    if ((h.compression == kRle8 || h.compression == kRle4) && h.top_down) {
        return bad_field(kFormat, "run-length data cannot be top-down");
    }
    for (uint32_t mask : h.masks) {
        if (!contiguous(mask)) return bad_field(kFormat, "color mask bits are not contiguous");
    }
    return std::nullopt;
}

// Reads the DIB header at the reader's position and the masks that follow a 40-byte header.
Result<DibHeader> read_dib_header(ByteReader& in) {
    const size_t start = in.position();
    DibHeader h;
    if (!in.u32le(h.header_size)) return truncated(kFormat, "DIB header size");
    const uint32_t size = h.header_size;
    Result<DibHeader> parsed = h;
    if (size == 12) {
        parsed = read_core_header(in, h);
    } else if (size == 40 || size == 52 || size == 56 || size == 108 || size == 124) {
        parsed = read_info_header(in, h);
    } else {
        return bad_field(kFormat, "unsupported DIB header size " + std::to_string(size));
    }
    if (!parsed) return parsed;
    DibHeader& d = parsed.value();
    // Goes to the end that the header size declares, however many fields were read: the 108- and
    // 124-byte headers are longer than the fields taken from them, and the palette starts only
    // after them.
    if (!in.seek(uint64_t{start} + size)) return truncated(kFormat, "DIB header");
    if (size == 40 && (d.compression == kBitfields || d.compression == kAlphaBitfields)) {
        const int count = d.compression == kAlphaBitfields ? 4 : 3;
        for (int i = 0; i < count; ++i) {
            if (!in.u32le(d.masks[i])) return truncated(kFormat, "bit field masks");
        }
    }
    // Masks are only meaningful with bit fields, except that a V3+ header's alpha mask is kept.
    if (d.compression == kRgb) {
        // A 16-bit pixel without bit fields has five bits per channel. In 24- and 32-bit pixels
        // blue is stored first, so it lands in the lowest byte of a little-endian value and red in
        // the third.
        const uint32_t alpha = d.bits == 32 ? d.masks[3] : 0;
        if (d.bits == 16) d.masks = {0x7c00, 0x03e0, 0x001f, 0};
        if (d.bits == 24 || d.bits == 32) d.masks = {0xff0000, 0x00ff00, 0x0000ff, alpha};
    }
    // Checked last, so that masks from inside the header and masks stored after it pass through
    // the same test.
    if (auto error = validate(d)) return *error;
    return parsed;
}

// Leaves the reader just past the palette, which decode_icon_dib relies on to find its pixels.
// Above 8 bits the colors are only a hint for display: they are skipped and the returned palette
// is empty.
Result<std::vector<Color>> read_palette(ByteReader& in, const DibHeader& h) {
    std::vector<Color> palette;
    if (h.bits > 8) {
        if (h.colors_used > 256) return bad_field(kFormat, "too many palette colors");
        if (!in.skip(uint64_t{h.colors_used} * 4)) return truncated(kFormat, "palette");
        return palette;
    }
    const uint32_t max_colors = 1u << h.bits;
    if (h.colors_used > 256) return bad_field(kFormat, "too many palette colors");
    // Zero stands for the full palette of the depth, such as 16 colors at 4 bits. A larger
    // declared count, up to 256, is still read whole so that the reader ends in the right place.
    const uint32_t count = h.colors_used == 0 ? max_colors : h.colors_used;
    const uint32_t entry = h.core ? 3 : 4;
    Bytes raw;
    if (!in.bytes(uint64_t{count} * entry, raw)) return truncated(kFormat, "palette");
    palette.assign(256, Color{0, 0, 0, 255});  // indexes past the palette show black
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = raw.data() + i * entry;
        // Entries are stored blue, green, red; the fourth byte, where there is one, is not alpha
        // and is ignored.
        palette[i] = {p[2], p[1], p[0], 255};
    }
    return palette;
}

// One channel cut out of a pixel value. Mask 0x07e0 gives shift 5 and max 63, so a pixel of 0x07e0
// yields 63 out of 63 before scaling to 8 bits. Without a mask, get returns the caller's
// substitute: 0 for a color, 255 for alpha.
struct Channel {
    uint32_t mask = 0;
    uint32_t shift = 0;
    uint32_t max = 0;

    explicit Channel(uint32_t m) : mask(m) {
        if (m != 0) {
            shift = static_cast<uint32_t>(std::countr_zero(m));
            max = m >> shift;
        }
    }
    uint8_t get(uint32_t pixel, uint8_t absent) const {
        return mask == 0 ? absent : scale_to_8bit((pixel & mask) >> shift, max);
    }
};

// Turns a row's place in the data into its place in the picture. Bottom-up with height 10, stored
// row 0 is y 9 and stored row 9 is y 0.
uint32_t row_y(const DibHeader& h, uint32_t stored_row) {
    return h.top_down ? stored_row : h.height - 1 - stored_row;
}

void decode_indexed(const uint8_t* rows, uint64_t stride, const DibHeader& h,
                    const std::vector<Color>& palette, RgbaImage& out) {
    const uint32_t per_byte = 8 / h.bits;
    const uint32_t index_mask = (1u << h.bits) - 1;
    for (uint32_t r = 0; r < h.height; ++r) {
        const uint8_t* row = rows + r * stride;
        const uint32_t y = row_y(h, r);
        for (uint32_t x = 0; x < h.width; ++x) {
            // The leftmost pixel sits in a byte's highest bits. At 4 bits, x = 0 shifts by 4 and x
            // = 1 by 0; at 1 bit, x = 0 shifts by 7 and x = 7 by 0; at 8 bits the shift is 0
            // throughout.
            const uint32_t shift = 8 - h.bits * (x % per_byte + 1);
            const Color& c = palette[(row[x / per_byte] >> shift) & index_mask];
            set_pixel(out, x, y, c[0], c[1], c[2], 255);
        }
    }
}

// Does no bounds checks of its own: decode_pixels must have checked that stride times height bytes
// are there from `rows` on.
void decode_masked(const uint8_t* rows, uint64_t stride, const DibHeader& h, RgbaImage& out) {
    const Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]), alpha(h.masks[3]);
    const uint32_t bytes = h.bits / 8u;
    for (uint32_t r = 0; r < h.height; ++r) {
        const uint8_t* p = rows + r * stride;
        const uint32_t y = row_y(h, r);
        for (uint32_t x = 0; x < h.width; ++x, p += bytes) {
            // Built byte by byte, so the result does not depend on the machine's byte order. The
            // fourth byte is touched only for 32-bit pixels: in the last 24-bit pixel of an
            // unpadded last row it would lie past the data.
            uint32_t v = p[0] | (p[1] << 8);
            if (bytes >= 3) v |= static_cast<uint32_t>(p[2]) << 16;
            if (bytes == 4) v |= static_cast<uint32_t>(p[3]) << 24;
            set_pixel(out, x, y, red.get(v, 0), green.get(v, 0), blue.get(v, 0), alpha.get(v, 255));
        }
    }
}

// The RLE stream's current stored row, handed on to the canvas when the stream leaves it.
// Rows only ever move forward, so the picture can be shrunk while it is decoded.
class RleRows {
  public:
    RleRows(const DibHeader& h, BoxShrinker& canvas)
        : canvas_(canvas), row_(size_t{h.width} * 4, 0), width_(h.width) {}

    void put(uint64_t x, const Color& c) {
        // A run or literal may go on past the right edge. The surplus is dropped here rather than
        // wrapped into the next row, while the caller's x keeps counting.
        if (x >= width_) return;
        uint8_t* p = row_.data() + x * 4;
        p[0] = c[0];
        p[1] = c[1];
        p[2] = c[2];
        p[3] = 255;
        dirty_ = true;
    }
    // Moves `count` rows on; the rows skipped stay transparent.
    void advance(uint64_t count) {
        // A skip may move only sideways. The row is then not finished, and what is already drawn
        // in it has to stay.
        if (count == 0) return;
        flush();
        // Flushing has already handed over one row, so moving on by 3 leaves 2 empty ones. The
        // canvas limits the count to the rows it still expects, so a skip past the last row does
        // no harm.
        canvas_.fold_empty_rows(count - 1);
    }
    void flush() {
        if (dirty_) {
            canvas_.fold_row(row_.data());
            // The buffer is reused, so it must be cleared or this row's pixels would show through
            // the gaps of the next one.
            std::fill(row_.begin(), row_.end(), 0);
            dirty_ = false;
        } else {
            // An untouched row is still counted, otherwise all later rows would land one place
            // off.
            canvas_.fold_empty_rows(1);
        }
    }

  private:
    BoxShrinker& canvas_;
    std::vector<uint8_t> row_;
    uint32_t width_;
    bool dirty_ = false;
};

// RLE4/RLE8: counted runs and escapes (end of line, end of bitmap, skip, literal stretch).
// Pixels the stream skips stay transparent.
std::optional<Error> decode_rle(ByteReader& in, const DibHeader& h,
                                const std::vector<Color>& palette, BoxShrinker& canvas) {
    const bool four = h.compression == kRle4;
    RleRows rows(h, canvas);
    uint64_t x = 0, row = 0;
    auto put = [&](uint8_t index) { rows.put(x++, palette[index]); };
    // Ends once the last row is left, even if no end-of-bitmap escape follows. Each round reads
    // two bytes: a nonzero first one is a run length, while zero makes the second one an escape
    // code or a literal length.
    while (row < h.height) {
        uint8_t count = 0, value = 0;
        if (!in.u8(count) || !in.u8(value)) return truncated(kFormat, "run-length data");
        if (count > 0) {
            // An RLE4 run alternates between the two halves of its byte, high half first: count 3
            // with value 0x5A paints indexes 5, 10, 5.
            for (uint32_t i = 0; i < count; ++i)
                put(four ? (i % 2 ? value & 15 : value >> 4) : value);
            continue;
        }
        if (value == 0) {
            x = 0;
            ++row;
            rows.advance(1);
        } else if (value == 1) {
            // Hands over the row being drawn; the rows never reached are added as empty ones by
            // the canvas when it finishes.
            rows.flush();
            return std::nullopt;
        } else if (value == 2) {
            uint8_t dx = 0, dy = 0;
            if (!in.u8(dx) || !in.u8(dy)) return truncated(kFormat, "run-length delta");
            // The skip is relative, so unlike an end of line it keeps x and adds to it.
            x += dx;
            row += dy;
            rows.advance(dy);
        } else {
            // Two RLE4 pixels share a byte, rounded up: 5 pixels take 3 bytes. Literals are padded
            // to an even length, so a fourth byte is then skipped below.
            const uint64_t stored = four ? (value + 1u) / 2u : value;
            Bytes literal;
            if (!in.bytes(stored, literal)) return truncated(kFormat, "run-length literal");
            for (uint32_t i = 0; i < value; ++i) {
                put(four ? (i % 2 ? literal[i / 2] & 15 : literal[i / 2] >> 4) : literal[i]);
            }
            if (stored % 2 != 0 && !in.skip(1)) return truncated(kFormat, "run-length padding");
        }
    }
    return std::nullopt;
}

bool has_alpha(const DibHeader& h) { return h.masks[3] != 0; }
bool is_rle(const DibHeader& h) { return h.compression == kRle4 || h.compression == kRle8; }

// Run-length pictures count four bytes even without an alpha mask, because pixels the stream skips
// stay transparent.
uint64_t own_bytes_per_pixel(const DibHeader& h) { return has_alpha(h) || is_rle(h) ? 4 : 3; }

// Decodes the pixels at `pixel_offset` of `data` into a new picture. Run-length pictures come
// back at `shown` (no larger than their own size), the others at their own size.
Result<Decoded> decode_pixels(Bytes data, uint64_t pixel_offset, const DibHeader& h,
                              const std::vector<Color>& palette, ImageSize shown) {
    if (is_rle(h)) {
        ByteReader in(data);
        if (!in.seek(pixel_offset)) return truncated(kFormat, "pixel data");
        // An end-of-bitmap escape can cover the whole picture, so only an empty stream is refused
        // before allocating.
        if (in.remaining() < 2) return truncated(kFormat, "run-length data");
        BoxShrinker canvas({h.width, h.height}, shown,
                           h.top_down ? RowOrder::TopDown : RowOrder::BottomUp);
        if (auto error = decode_rle(in, h, palette, canvas)) return *error;
        return Decoded{{h.width, h.height}, canvas.finish()};
    }
    // Stored rows are padded to a multiple of 4 bytes: five 24-bit pixels take 15 bytes and occupy
    // 16.
    const uint64_t stride = *row_bytes(h.width, h.bits, 4);
    const auto total = checked_mul(stride, h.height);
    // This one check covers every row read below, which is why the row decoders index freely. It
    // comes before the picture is allocated, so a short file with a huge declared size fails
    // early.
    if (!total || !fits(pixel_offset, *total, data.size())) return truncated(kFormat, "pixel data");
    Decoded out = make_decoded(h.width, h.height);
    const uint8_t* rows = data.data() + pixel_offset;
    if (h.bits <= 8) {
        decode_indexed(rows, stride, h, palette, out.rgba);
    } else {
        decode_masked(rows, stride, h, out.rgba);
    }
    return out;
}

struct BmpFile {
    DibHeader header;
    uint32_t pixel_offset = 0;
};

Result<BmpFile> read_file_header(ByteReader& in) {
    uint8_t b = 0, m = 0;
    uint32_t file_size = 0, reserved = 0;
    BmpFile file;
    if (!in.u8(b) || !in.u8(m) || b != 'B' || m != 'M')
        return bad_field(kFormat, "missing BM magic");
    // The declared file size is read only to move past it; bounds are checked against the length
    // of the data itself.
    if (!in.u32le(file_size) || !in.u32le(reserved) || !in.u32le(file.pixel_offset)) {
        return truncated(kFormat, "file header");
    }
    auto header = read_dib_header(in);
    if (!header) return header.error();
    file.header = header.value();
    return file;
}

}  // namespace

// Needs only the headers, so it gives a size even when the palette or the pixels are cut off.
Result<ImageSize> probe_bmp(Bytes data) {
    ByteReader in(data);
    auto file = read_file_header(in);
    if (!file) return file.error();
    return ImageSize{file.value().header.width, file.value().header.height};
}

Result<Decoded> decode_bmp(Bytes data, const DecodeRequest& request) {
    ByteReader in(data);
    auto file = read_file_header(in);
    if (!file) return file.error();
    const DibHeader& h = file.value().header;
    if (auto error =
            check_memory_cap(h.width, h.height, own_bytes_per_pixel(h), request.memory_cap)) {
        return *error;
    }
    // Must follow the header directly, as the palette is read from where the reader stands. The
    // pixels are found through the file header's offset instead, which may leave a gap after the
    // palette.
    auto palette = read_palette(in, h);
    if (!palette) return palette.error();
    return decode_pixels(
        data, file.value().pixel_offset, h, palette.value(),
        fit_in_box({h.width, h.height}, request.target_width, request.target_height));
}

// ---- The bitmap inside an icon ----

namespace {

Result<DibHeader> read_icon_header(ByteReader& in) {
    auto header = read_dib_header(in);
    if (!header) return header;
    DibHeader& h = header.value();
    if (is_rle(h)) return bad_field(kFormat, "icon bitmaps cannot be run-length encoded");
    if (h.top_down) return bad_field(kFormat, "icon bitmaps cannot be top-down");
    // A 32 by 32 icon stores a height of 64. Halving it here gives the probe and the decoder the
    // same visible size.
    h.height /= 2;  // the stored height covers the color rows and the AND mask
    if (h.height == 0) return bad_field(kFormat, "icon height is zero");
    // In icons the fourth byte of a 32-bit pixel is alpha.
    if (h.bits == 32 && h.compression == kRgb) h.masks[3] = 0xff000000;
    return header;
}

// Looks at the alpha bytes alone. For an icon, zero in all of them is taken to mean that the
// fourth byte was left unused, not that the picture is invisible.
bool all_transparent(const RgbaImage& image) {
    for (size_t i = 3; i < image.pixels.size(); i += 4) {
        if (image.pixels[i] != 0) return false;
    }
    return true;
}

}  // namespace

Result<ImageSize> probe_icon_dib(Bytes dib) {
    ByteReader in(dib);
    auto header = read_icon_header(in);
    if (!header) return header.error();
    return ImageSize{header.value().width, header.value().height};
}

Result<Decoded> decode_icon_dib(Bytes dib, const DecodeRequest& request) {
    ByteReader in(dib);
    auto header = read_icon_header(in);
    if (!header) return header.error();
    const DibHeader& h = header.value();
    // Counts four bytes at any depth, since the AND mask can make pixels of any icon transparent.
    if (auto error = check_memory_cap(h.width, h.height, 4, request.memory_cap)) return *error;
    auto palette = read_palette(in, h);
    if (!palette) return palette.error();
    // An icon entry has no file header to give an offset: the pixels start right where the palette
    // ends.
    const uint64_t pixel_offset = in.position();
    auto decoded = decode_pixels(dib, pixel_offset, h, palette.value(), {h.width, h.height});
    if (!decoded) return decoded;
    RgbaImage& image = decoded.value().rgba;
    // A 32-bit icon with real alpha needs no mask; older ones rely on the AND mask.
    if (h.bits == 32 && !all_transparent(image)) return decoded;
    if (h.bits == 32) {
        // With the fourth bytes unused, every pixel is first made opaque; the mask then clears the
        // ones that should not show.
        for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    }
    // The mask follows the color rows. At 32 by 32 with 32 bits, these take 128 * 32 = 4096 bytes,
    // and the mask has 4 bytes a row, 128 in all.
    const uint64_t mask_offset = pixel_offset + *row_bytes(h.width, h.bits, 4) * h.height;
    const uint64_t mask_stride = *row_bytes(h.width, 1, 4);
    if (!fits(mask_offset, mask_stride * h.height, dib.size()))
        return truncated(kFormat, "icon AND mask");
    for (uint32_t r = 0; r < h.height; ++r) {
        const uint8_t* row = dib.data() + mask_offset + r * mask_stride;
        const uint32_t y = h.height - 1 - r;
        for (uint32_t x = 0; x < h.width; ++x) {
            // The highest bit is the leftmost pixel, and a set bit means transparent. Only alpha
            // is cleared; the color stays as decoded.
            if ((row[x / 8] >> (7 - x % 8)) & 1) {
                image.pixels[(size_t{y} * h.width + x) * 4 + 3] = 0;
            }
        }
    }
    return decoded;
}

}  // namespace zintara::image
