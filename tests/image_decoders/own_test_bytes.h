/*
 * Builds byte vectors for TGA, BMP, ICO and DDS test pictures, field by field. The appending calls
 * of the writer add to one vector and return the writer, so a chain reads in file order, and
 * take() moves the result out. The TGA, bitmap-info and DDS helpers return an open writer, ready
 * for a palette or pixels; the BMP and ICO helpers return a whole file with offsets worked out
 * from the sizes of its parts. No field is checked, so a test can also write headers that
 * contradict their data.
 */
#pragma once
// Small helpers to write test pictures byte by byte.

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace zintara::image::testing {

class ByteWriter {
  public:
    ByteWriter& u8(uint32_t v) {
        out_.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    // u8 keeps the low eight bits, so no masks are needed: 0x1234 gives 34 12, and anything above
    // 16 bits is dropped.
    ByteWriter& u16le(uint32_t v) { return u8(v).u8(v >> 8); }
    ByteWriter& u32le(uint32_t v) { return u16le(v).u16le(v >> 16); }
    ByteWriter& u16be(uint32_t v) { return u8(v >> 8).u8(v); }
    // The high half goes first: 0x01020304 gives 01 02 from the shifted value, then 03 04 from the
    // low half.
    ByteWriter& u32be(uint32_t v) { return u16be(v >> 16).u16be(v); }
    ByteWriter& text(std::string_view s) {
        // Byte by byte: GCC 12 at -O3 warns falsely about a range insert from a string here.
        for (const char c : s) out_.push_back(static_cast<uint8_t>(c));
        return *this;
    }
    ByteWriter& bytes(std::initializer_list<uint8_t> b) {
        out_.insert(out_.end(), b.begin(), b.end());
        return *this;
    }
    ByteWriter& bytes(const std::vector<uint8_t>& b) {
        out_.insert(out_.end(), b.begin(), b.end());
        return *this;
    }
    ByteWriter& zeros(size_t n) {
        out_.insert(out_.end(), n, 0);
        return *this;
    }
    size_t size() const { return out_.size(); }
    // Moves the buffer out, so it must be the last call on a writer; read size() before it.
    std::vector<uint8_t> take() { return std::move(out_); }

  private:
    std::vector<uint8_t> out_;
};

// 18-byte TGA header.
inline ByteWriter tga_header(uint8_t type, uint16_t width, uint16_t height, uint8_t bits,
                             uint8_t descriptor, uint8_t id_length = 0, uint8_t map_type = 0,
                             uint16_t map_first = 0, uint16_t map_length = 0,
                             uint8_t map_bits = 0) {
    ByteWriter w;
    // These fields take 8 bytes and the next line's 10. A non-zero id_length or map_length only
    // announces data: the caller appends it, id first, before the pixels.
    w.u8(id_length).u8(map_type).u8(type).u16le(map_first).u16le(map_length).u8(map_bits);
    w.u16le(0).u16le(0).u16le(width).u16le(height).u8(bits).u8(descriptor);
    return w;
}

// A 40-byte BITMAPINFOHEADER.
inline ByteWriter bmp_info_header(int32_t width, int32_t height, uint16_t bits,
                                  uint32_t compression = 0, uint32_t colors_used = 0,
                                  uint32_t header_size = 40) {
    ByteWriter w;
    // The casts keep the two's complement bits: height -2 is written as FE FF FF FF, which BMP
    // reads as two rows stored top down. Another header_size changes only the number written; the
    // caller appends the extra bytes.
    w.u32le(header_size).u32le(static_cast<uint32_t>(width)).u32le(static_cast<uint32_t>(height));
    w.u16le(1).u16le(bits).u32le(compression).u32le(0).u32le(2835).u32le(2835);
    w.u32le(colors_used).u32le(0);
    return w;
}

// A BMP file: file header, then `dib` (header, masks, palette), then the pixel data.
inline std::vector<uint8_t> bmp_file(const std::vector<uint8_t>& dib,
                                     const std::vector<uint8_t>& pixels) {
    ByteWriter w;
    // The file header is 2 + 4 + 4 + 4 = 14 bytes, so a 40-byte `dib` puts the pixels at 54.
    const uint32_t offset = static_cast<uint32_t>(14 + dib.size());
    w.text("BM").u32le(static_cast<uint32_t>(offset + pixels.size())).u32le(0).u32le(offset);
    w.bytes(dib).bytes(pixels);
    return w.take();
}

// An ICO file whose entries are given as (directory width, height, bit count, data).
struct IcoEntry {
    // One byte a side: ICO writes 256 as 0. Neither side is compared with `data`.
    uint8_t width;
    uint8_t height;
    uint16_t bit_count;
    std::vector<uint8_t> data;
};

inline std::vector<uint8_t> ico_file(const std::vector<IcoEntry>& entries) {
    ByteWriter w;
    w.u16le(0).u16le(1).u16le(static_cast<uint32_t>(entries.size()));
    // Data starts after the 6-byte directory head and 16 bytes an entry: with two entries at 38,
    // and if the first holds 100 bytes, the second starts at 138.
    uint32_t offset = static_cast<uint32_t>(6 + 16 * entries.size());
    for (const IcoEntry& e : entries) {
        w.u8(e.width).u8(e.height).u8(0).u8(0).u16le(1).u16le(e.bit_count);
        w.u32le(static_cast<uint32_t>(e.data.size())).u32le(offset);
        offset += static_cast<uint32_t>(e.data.size());
    }
    // Must keep the order of the loop above, or the offsets would point at the wrong data.
    for (const IcoEntry& e : entries) w.bytes(e.data);
    return w.take();
}

// The 128-byte DDS header with a given pixel format.
inline ByteWriter dds_header(uint32_t width, uint32_t height, uint32_t flags, uint32_t fourcc,
                             uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    ByteWriter w;
    // Magic and seven fields make 32 bytes, the zeros bring it to 76, the pixel format to 108 and
    // the last line to 128. Height comes before width.
    w.text("DDS ").u32le(124).u32le(0x1007).u32le(height).u32le(width).u32le(0).u32le(0).u32le(1);
    w.zeros(11 * 4);
    w.u32le(32).u32le(flags).u32le(fourcc).u32le(bits).u32le(r).u32le(g).u32le(b).u32le(a);
    w.u32le(0x1000).zeros(4 * 4);
    return w;
}

// The first letter lands in the lowest byte, so u32le writes the letters in reading order. `s`
// needs four readable characters; the uint8_t casts stop a negative char from spilling ones into
// the higher bytes.
inline uint32_t fourcc(const char* s) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

}  // namespace zintara::image::testing
