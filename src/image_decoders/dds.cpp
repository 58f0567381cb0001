// DirectDraw Surface: the top mip level of uncompressed bit-mask formats and of DXT1/3/5
// (decoded with libsquish). DX10 headers and other FourCC codes are refused.

#include <squish.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "image_decoders/box_shrinker.h"
#include "image_decoders/byte_reader.h"
#include "image_decoders/formats.h"
#include "image_decoders/limits.h"
#include "image_decoders/pixel_convert.h"
#include "image_decoders/rgba_canvas.h"

namespace zintara::image {
namespace {

// Turns a DDS file in memory into RGBA, or reports just its size. Both entry points parse the
// header through read_header, which also settles the pixel format and leaves the reader on the
// first pixel byte, so it has to run before either decode function. A non-zero squish_flags then
// sends the data through the block path, which shrinks while it decompresses; otherwise the masks
// drive a per-pixel path that returns the picture at full size.
constexpr const char* kFormat = "DDS";
constexpr uint64_t kBytesPerPixel = 4;  // everything becomes RGBA8
constexpr uint32_t kAlphaPixels = 0x1, kAlphaOnly = 0x2, kFourCc = 0x4, kRgb = 0x40,
                   kLuminance = 0x20000;

// Packs the letters lowest byte first, matching what u32le reads from the file: "DXT1" becomes
// 0x31545844. The array length of 5 counts the terminator, so a code that is not four letters long
// does not compile.
constexpr uint32_t fourcc(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

struct Header {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t flags = 0;  // pixel format flags
    uint32_t fourcc = 0;
    uint32_t bit_count = 0;
    uint32_t masks[4] = {};  // red, green, blue, alpha
    int squish_flags = 0;    // set for block-compressed data
};

// Shifted down to bit 0, an unbroken run of ones plus one shares no bit with itself: 0x07E0 gives
// 0x3F & 0x40 = 0, while 0x0500 gives 5 & 6 = 4 and fails. For a full 32-bit mask the addition
// wraps to 0, which still passes. Zero returns early, as countr_zero would give 32 and shifting by
// that is undefined.
bool contiguous(uint32_t mask) {
    if (mask == 0) return true;
    const uint32_t shifted = mask >> std::countr_zero(mask);
    return (shifted & (shifted + 1)) == 0;
}

// The FourCC flag takes precedence over the others and returns before the bit count and masks are
// checked, so those fields stay unvalidated for compressed data and must not be relied on there.
std::optional<Error> validate_format(Header& h) {
    if (h.flags & kFourCc) {
        if (h.fourcc == fourcc("DXT1")) {
            h.squish_flags = squish::kDxt1;
        } else if (h.fourcc == fourcc("DXT3")) {
            h.squish_flags = squish::kDxt3;
        } else if (h.fourcc == fourcc("DXT5")) {
            h.squish_flags = squish::kDxt5;
        } else if (h.fourcc == fourcc("DX10")) {
            return bad_field(kFormat, "DX10 extended headers are not supported");
        } else {
            return bad_field(kFormat, "unsupported FourCC compression");
        }
        return std::nullopt;
    }
    if (!(h.flags & (kRgb | kLuminance | kAlphaOnly))) {
        return bad_field(kFormat, "pixel format is neither RGB, luminance, alpha nor FourCC");
    }
    if (h.bit_count != 8 && h.bit_count != 16 && h.bit_count != 24 && h.bit_count != 32) {
        return bad_field(kFormat, "unsupported bit count " + std::to_string(h.bit_count));
    }
    for (uint32_t mask : h.masks) {
        if (!contiguous(mask)) return bad_field(kFormat, "color mask bits are not contiguous");
        // The bit count test comes first because shifting a 32-bit value by 32 is undefined.
        if (h.bit_count < 32 && (mask >> h.bit_count) != 0) {
            return bad_field(kFormat, "color mask wider than the pixel");
        }
    }
    // With no alpha flag set the mask is dropped, so that decode_masked finds no alpha channel and
    // writes 255.
    if (!(h.flags & (kAlphaPixels | kAlphaOnly))) h.masks[3] = 0;
    return std::nullopt;
}

Result<Header> read_header(ByteReader& in) {
    Bytes magic;
    if (!in.bytes(4, magic) || std::memcmp(magic.data(), "DDS ", 4) != 0) {
        return bad_field(kFormat, "missing \"DDS \" magic");
    }
    uint32_t size = 0, flags = 0, pitch = 0, depth = 0, mips = 0, format_size = 0;
    Header h;
    // Pitch, depth and mip count are read only to move past them.
    if (!in.u32le(size) || !in.u32le(flags) || !in.u32le(h.height) || !in.u32le(h.width) ||
        !in.u32le(pitch) || !in.u32le(depth) || !in.u32le(mips) || !in.skip(11 * 4)) {
        return truncated(kFormat, "header");
    }
    if (size != 124) return bad_field(kFormat, "header size is not 124");
    if (h.width == 0) return bad_field(kFormat, "width is zero");
    if (h.height == 0) return bad_field(kFormat, "height is zero");
    if (!in.u32le(format_size) || !in.u32le(h.flags) || !in.u32le(h.fourcc) ||
        !in.u32le(h.bit_count) || !in.u32le(h.masks[0]) || !in.u32le(h.masks[1]) ||
        !in.u32le(h.masks[2]) || !in.u32le(h.masks[3])) {
        return truncated(kFormat, "pixel format");
    }
    if (format_size != 32) return bad_field(kFormat, "pixel format size is not 32");
    if (auto error = validate_format(h)) return *error;
    // Skips what is left of the header after the pixel format, from byte 108 to byte 128, where
    // the pixel data begins.
    if (!in.seek(4 + 124)) return truncated(kFormat, "header");
    return h;
}

// One colour channel cut out of a pixel value. For the mask 0x07E0 shift is 5 and max is 63, the
// largest value the channel can hold; an empty mask marks the channel as absent.
struct Channel {
    uint32_t mask = 0, shift = 0, max = 0;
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

Result<Decoded> decode_masked(ByteReader& in, const Header& h) {
    const uint32_t bytes = h.bit_count / 8;
    // Rows are taken as packed, with no padding between them.
    const uint64_t total = uint64_t{h.width} * h.height * bytes;  // bounded by the cap
    Bytes raw;
    if (!in.bytes(total, raw)) return truncated(kFormat, "pixel data");
    const bool luminance = (h.flags & kLuminance) != 0;
    // Luminance has a single mask, in the red slot, so all three colours read it and come out
    // grey.
    const Channel red(h.masks[0]), green(luminance ? h.masks[0] : h.masks[1]),
        blue(luminance ? h.masks[0] : h.masks[2]), alpha(h.masks[3]);
    Decoded out = make_decoded(h.width, h.height);
    uint8_t* dst = out.rgba.pixels.data();
    for (size_t i = 0; i < raw.size(); i += bytes, dst += 4) {
        uint32_t v = 0;
        // The first byte is the lowest: E0 07 becomes 0x07E0.
        for (uint32_t b = 0; b < bytes; ++b) v |= static_cast<uint32_t>(raw[i + b]) << (8 * b);
        dst[0] = red.get(v, 0);
        dst[1] = green.get(v, 0);
        dst[2] = blue.get(v, 0);
        dst[3] = alpha.get(v, 255);
    }
    return out;
}

// Blocks cover four rows; each band of blocks is decompressed and shrunk into the box before
// the next, so the full-size picture is never held.
Result<Decoded> decode_blocks(ByteReader& in, const Header& h, ImageSize shown) {
    const uint64_t block_bytes = h.squish_flags == squish::kDxt1 ? 8 : 16;
    // Partial blocks are stored whole, hence the rounding up: a DXT1 row 10 pixels wide takes 3
    // blocks, 24 bytes. Widening before the addition keeps it from wrapping.
    const uint64_t band_bytes = (uint64_t{h.width} + 3) / 4 * block_bytes;
    const uint64_t bands = (uint64_t{h.height} + 3) / 4;
    Bytes raw;
    if (!in.bytes(bands * band_bytes, raw)) return truncated(kFormat, "compressed blocks");
    BoxShrinker canvas({h.width, h.height}, shown);
    std::vector<uint8_t> band(size_t{h.width} * 4 * 4);
    for (uint64_t b = 0; b < bands; ++b) {
        // The last band may be shorter: a height of 10 gives 3 bands of 4, 4 and 2 rows. Folding
        // more rows than the picture has would break the shrinker's row count.
        const uint32_t rows = static_cast<uint32_t>(std::min<uint64_t>(4, h.height - b * 4));
        squish::DecompressImage(band.data(), static_cast<int>(h.width), static_cast<int>(rows),
                                raw.data() + b * band_bytes, h.squish_flags);
        for (uint32_t r = 0; r < rows; ++r) canvas.fold_row(band.data() + size_t{r} * h.width * 4);
    }
    return Decoded{{h.width, h.height}, canvas.finish()};
}

}  // namespace

// Needs only the header, so a file with missing pixel data still reports its size, while an
// unsupported pixel format fails here too.
Result<ImageSize> probe_dds(Bytes data) {
    ByteReader in(data);
    auto header = read_header(in);
    if (!header) return header.error();
    return ImageSize{header.value().width, header.value().height};
}

Result<Decoded> decode_dds(Bytes data, const DecodeRequest& request) {
    ByteReader in(data);
    auto header = read_header(in);
    if (!header) return header.error();
    const Header& h = header.value();
    // The check uses the full picture size, even for block data that will be shrunk, and comes
    // before any pixel buffer is allocated.
    if (auto error = check_memory_cap(h.width, h.height, kBytesPerPixel, request.memory_cap)) {
        return *error;
    }
    // squish takes int dimensions; the cap keeps them far below INT_MAX in practice, but a
    // huge cap must not change that.
    if (h.width > INT32_MAX / 4 || h.height > INT32_MAX / 4) {
        return Error{ErrorKind::Limit, "DDS: dimensions too large"};
    }
    if (h.squish_flags != 0)
        return decode_blocks(
            in, h, fit_in_box({h.width, h.height}, request.target_width, request.target_height));
    return decode_masked(in, h);
}

}  // namespace zintara::image
