// Truevision TGA: color-mapped, truecolor and gray pictures, raw or run-length encoded.

#include <algorithm>
#include <array>
#include <vector>

#include "image_decoders/box_shrinker.h"
#include "image_decoders/byte_reader.h"
#include "image_decoders/formats.h"
#include "image_decoders/limits.h"
#include "image_decoders/pixel_convert.h"

namespace zintara::image {
namespace {

constexpr const char* kFormat = "TGA";
using Rgba = std::array<uint8_t, 4>;

struct Header {
    uint8_t id_length = 0;
    uint8_t map_type = 0;
    uint8_t image_type = 0;
    uint16_t map_first = 0;
    uint16_t map_length = 0;
    uint8_t map_entry_bits = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t pixel_bits = 0;
    uint8_t descriptor = 0;

    uint8_t base_type() const { return image_type & 7; }  // 9/10/11 are RLE forms of 1/2/3
    // Enough as a test because read_header lets through just 1, 2, 3, 9, 10 and 11.
    bool rle() const { return image_type >= 9; }
    uint8_t alpha_bits() const { return descriptor & 0x0f; }
    bool right_to_left() const { return (descriptor & 0x10) != 0; }
    bool top_down() const { return (descriptor & 0x20) != 0; }
};

// Reads the 18 header bytes in file order and rejects combinations the later steps can't handle,
// so the rest of the decoder switches on type and depth without checking them again.
Result<Header> read_header(ByteReader& in) {
    Header h;
    // The origin is read just to move past it; row and column order come from the descriptor bits.
    uint16_t x_origin = 0, y_origin = 0;
    if (!in.u8(h.id_length) || !in.u8(h.map_type) || !in.u8(h.image_type) ||
        !in.u16le(h.map_first) || !in.u16le(h.map_length) || !in.u8(h.map_entry_bits) ||
        !in.u16le(x_origin) || !in.u16le(y_origin) || !in.u16le(h.width) || !in.u16le(h.height) ||
        !in.u8(h.pixel_bits) || !in.u8(h.descriptor)) {
        return truncated(kFormat, "header");
    }
    const uint8_t type = h.image_type;
    if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11) {
        return bad_field(kFormat, "unsupported image type " + std::to_string(type));
    }
    if (h.map_type > 1) return bad_field(kFormat, "invalid color map type");
    if (h.width == 0) return bad_field(kFormat, "width is zero");
    if (h.height == 0) return bad_field(kFormat, "height is zero");
    if ((h.descriptor & 0xc0) != 0) return bad_field(kFormat, "interleaved rows are not supported");
    const uint8_t bits = h.pixel_bits;
    switch (h.base_type()) {
        case 1:
            if (h.map_type != 1)
                return bad_field(kFormat, "color-mapped image without a color map");
            if (bits != 8 && bits != 16)
                return bad_field(kFormat, "color-map index must be 8 or 16 bits");
            break;
        case 2:
            if (bits != 15 && bits != 16 && bits != 24 && bits != 32) {
                return bad_field(kFormat, "truecolor depth must be 15, 16, 24 or 32 bits");
            }
            break;
        // Type 3 alone gets here, as the type check above has ruled out the others.
        default:
            if (bits != 8 && bits != 16)
                return bad_field(kFormat, "gray depth must be 8 or 16 bits");
            break;
    }
    // Checked even when the pixels don't index the map, because read_color_map needs the entry
    // size to step over it.
    if (h.map_type == 1) {
        const uint8_t e = h.map_entry_bits;
        if (e != 15 && e != 16 && e != 24 && e != 32) {
            return bad_field(kFormat, "color map entries must be 15, 16, 24 or 32 bits");
        }
    }
    return h;
}

// One pixel of truecolor data (BGR order, 15/16 bits as 5-5-5 with an attribute bit).
Rgba truecolor(const uint8_t* p, uint8_t bits, bool use_alpha) {
    if (bits == 15 || bits == 16) {
        const uint16_t v = static_cast<uint16_t>(p[0] | (p[1] << 8));
        // The mask drops the bits above each field, so the attribute bit can't leak into red:
        // 0xfc00 shifted right by 10 is 63, masked to 31.
        auto five = [](uint32_t x) { return scale_to_8bit(x & 31, 31); };
        const uint8_t a = (bits == 16 && use_alpha) ? ((v & 0x8000) ? 255 : 0) : 255;
        return {five(v >> 10), five(v >> 5), five(v), a};
    }
    const uint8_t a = (bits == 32 && use_alpha) ? p[3] : 255;
    return {p[2], p[1], p[0], a};
}

// Alpha counts when the descriptor declares alpha bits and the stored colour has room for them.
// For a color-mapped picture the entry width decides, not the index width: 8-bit indices into
// 32-bit entries can carry alpha.
bool has_alpha(const Header& h) {
    if (h.alpha_bits() == 0) return false;
    const uint8_t bits = h.base_type() == 1 ? h.map_entry_bits : h.pixel_bits;
    return bits == 16 || bits == 32;
}

// The size of a pixel for the memory cap. A color-mapped picture is charged for the colours it
// expands to, so an 8-bit index into 24-bit entries counts as 3 bytes, not 1.
uint64_t own_bytes_per_pixel(const Header& h) {
    if (h.base_type() == 3) return h.pixel_bits == 16 ? 2 : 1;
    return has_alpha(h) ? 4 : 3;
}

Result<std::vector<Rgba>> read_color_map(ByteReader& in, const Header& h) {
    std::vector<Rgba> map;
    if (h.map_type == 0) return map;
    // Rounds up to whole bytes, so a 15-bit entry takes (15 + 7) / 8 = 2.
    const uint32_t entry_bytes = (h.map_entry_bits + 7u) / 8u;
    Bytes raw;
    // Read even if the map goes unused, since the pixel data starts right after it.
    if (!in.bytes(uint64_t{h.map_length} * entry_bytes, raw))
        return truncated(kFormat, "color map");
    if (h.base_type() != 1) return map;  // present but unused
    map.reserve(h.map_length);
    for (size_t i = 0; i < raw.size(); i += entry_bytes) {
        map.push_back(truecolor(raw.data() + i, h.map_entry_bits, has_alpha(h)));
    }
    return map;
}

// Turns the bytes of one stored pixel into RGBA.
class PixelConverter {
  public:
    // Keeps references, so the header and the map must outlive the converter.
    PixelConverter(const Header& h, const std::vector<Rgba>& map) : h_(h), map_(map) {}

    bool convert(const uint8_t* p, Rgba& out) const {
        switch (h_.base_type()) {
            case 1: {
                const uint32_t index = h_.pixel_bits == 16 ? (p[0] | (p[1] << 8)) : p[0];
                // The lower bound is tested first because the unsigned subtraction would wrap.
                // With map_first 16, index 20 picks entry 4 and index 10 is refused.
                if (index < h_.map_first || index - h_.map_first >= map_.size()) return false;
                out = map_[index - h_.map_first];
                return true;
            }
            case 2:
                out = truecolor(p, h_.pixel_bits, has_alpha(h_));
                return true;
            default: {
                const uint8_t a = (h_.pixel_bits == 16 && h_.alpha_bits() != 0) ? p[1] : 255;
                out = {p[0], p[0], p[0], a};
                return true;
            }
        }
    }

  private:
    const Header& h_;
    const std::vector<Rgba>& map_;
};

// Yields stored pixels in file order, undoing run-length packets when the image uses them.
class PixelStream {
  public:
    PixelStream(ByteReader& in, const Header& h, const PixelConverter& convert)
        : in_(in), rle_(h.rle()), size_((h.pixel_bits + 7u) / 8u), convert_(convert) {}

    // The packet state lives in the stream rather than in a row, so a packet may run on from one
    // row into the next. A packet byte of 0x83 repeats one stored pixel 4 times; 0x03 is followed
    // by 4 separate pixels.
    Result<Rgba> next() {
        if (!rle_) return read_one();
        if (left_ == 0) {
            uint8_t packet = 0;
            if (!in_.u8(packet)) return truncated(kFormat, "run-length packet");
            left_ = (packet & 0x7fu) + 1;
            repeat_ = (packet & 0x80) != 0;
            if (repeat_) {
                // The repeated pixel is read and converted once, when its packet starts; later
                // calls return the kept value without touching the input.
                auto value = read_one();
                if (!value) return value;
                run_value_ = value.value();
            }
        }
        --left_;
        return repeat_ ? Result<Rgba>(run_value_) : read_one();
    }

  private:
    Result<Rgba> read_one() {
        Bytes raw;
        if (!in_.bytes(size_, raw)) return truncated(kFormat, "pixel data");
        Rgba out{};
        if (!convert_.convert(raw.data(), out))
            return bad_field(kFormat, "color map index out of range");
        return out;
    }

    ByteReader& in_;
    bool rle_;
    uint32_t size_;
    const PixelConverter& convert_;
    uint32_t left_ = 0;
    bool repeat_ = false;
    Rgba run_value_{};
};

}  // namespace

// Needs just the header, so a file with missing pixel data still reports its size.
Result<ImageSize> probe_tga(Bytes data) {
    ByteReader in(data);
    auto header = read_header(in);
    if (!header) return header.error();
    return ImageSize{header.value().width, header.value().height};
}

Result<Decoded> decode_tga(Bytes data, const DecodeRequest& request) {
    ByteReader in(data);
    auto header = read_header(in);
    if (!header) return header.error();
    const Header& h = header.value();
    // Comes before the color map and the pixels are read, so an oversized picture is refused on
    // its header alone.
    if (auto error =
            check_memory_cap(h.width, h.height, own_bytes_per_pixel(h), request.memory_cap)) {
        return *error;
    }
    // The ID field lies between the header and the color map; without the skip, its bytes would be
    // read as map entries or pixels.
    if (!in.skip(h.id_length)) return truncated(kFormat, "image ID");
    auto map = read_color_map(in, h);
    if (!map) return map.error();
    const uint64_t pixel_count = uint64_t{h.width} * h.height;
    // Raw data must be all there; run-length data needs at least two bytes per 128 pixels.
    const uint64_t stored = (h.pixel_bits + 7u) / 8u;
    // For 300 run-length pixels of 24 bits, (300 + 127) / 128 = 3 packets of 1 + 3 bytes, so at
    // least 12 bytes; the same picture raw needs 900. Passing this doesn't prove run-length data
    // complete, so the stream still checks each read.
    const uint64_t least =
        h.rle() ? (pixel_count + 127) / 128 * (1 + stored) : pixel_count * stored;
    if (least > in.remaining()) return truncated(kFormat, "pixel data");

    const PixelConverter converter(h, map.value());
    PixelStream stream(in, h, converter);
    // Rows arrive in stored order, so the picture is shrunk to the box as it is decoded.
    BoxShrinker canvas({h.width, h.height}, request.target_width, request.target_height,
                       h.top_down() ? RowOrder::TopDown : RowOrder::BottomUp);
    // One buffer serves all rows; the inner loop writes each of its pixels again, so nothing
    // carries over from the row before.
    std::vector<uint8_t> row(size_t{h.width} * 4);
    for (uint32_t y = 0; y < h.height; ++y) {
        for (uint32_t col = 0; col < h.width; ++col) {
            // Mirrors the column for right-to-left files: at width 4, the first stored pixel goes
            // to x = 3.
            const uint32_t x = h.right_to_left() ? h.width - 1 - col : col;
            auto pixel = stream.next();
            if (!pixel) return pixel.error();
            std::copy_n(pixel.value().begin(), 4, row.begin() + size_t{x} * 4);
        }
        canvas.fold_row(row.data());
    }
    // The size is the file's own, while the pixels may already be shrunk to the request's box.
    return Decoded{{h.width, h.height}, canvas.finish()};
}

}  // namespace zintara::image
