#include "hostile_stream_files.h"

#include <array>
#include <string>

namespace zintara::image::test {
namespace {

using Bytes = std::vector<uint8_t>;

void put16le(Bytes& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void put32le(Bytes& out, uint32_t value) {
    put16le(out, value & 0xFFFF);
    put16le(out, value >> 16);
}

void put32be(Bytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

struct Entry {
    uint16_t tag;
    uint16_t type;  // 3 SHORT, 4 LONG
    uint32_t value;
};

// A little-endian TIFF: header, one directory of single-valued entries, then `data`, whose
// offset the entries with tag `data_offset_tag` receive.
Bytes classic_tiff(std::vector<Entry> entries, uint16_t data_offset_tag, const Bytes& data) {
    Bytes out{'I', 'I', 42, 0};
    put32le(out, 8);
    const uint32_t data_offset = 8 + 2 + static_cast<uint32_t>(entries.size()) * 12 + 4;
    put16le(out, static_cast<uint32_t>(entries.size()));
    for (Entry& e : entries) {
        if (e.tag == data_offset_tag) e.value = data_offset;
        put16le(out, e.tag);
        put16le(out, e.type);
        put32le(out, 1);
        if (e.type == 3) {
            put16le(out, e.value);
            put16le(out, 0);
        } else {
            put32le(out, e.value);
        }
    }
    put32le(out, 0);  // no next directory
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

uint32_t crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put_chunk(Bytes& out, const char* type, const Bytes& body) {
    put32be(out, static_cast<uint32_t>(body.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    put32be(out, crc32(out.data() + start, out.size() - start));
}

}  // namespace

std::vector<uint8_t> huge_bilevel_tiff() {
    constexpr uint32_t kSide = 23170;
    return classic_tiff({{256, 4, kSide},  // width
                         {257, 4, kSide},  // height
                         {258, 3, 1},      // bits per sample
                         {259, 3, 1},      // no compression
                         {262, 3, 0},      // white is zero
                         {273, 4, 0},      // strip offset
                         {278, 4, kSide},  // rows per strip
                         {279, 4, 3000}},  // strip byte count
                        273, Bytes(3000, 0x5A));
}

std::vector<uint8_t> huge_truncated_grey_png() {
    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    put32be(ihdr, 23170);
    put32be(ihdr, 23170);
    ihdr.insert(ihdr.end(), {8, 0, 0, 0, 0});  // 8-bit grey, not interlaced
    put_chunk(out, "IHDR", ihdr);
    // A zlib stream whose first stored block holds one filter byte and 49 pixels, then ends.
    Bytes idat{0x78, 0x01, 0x00, 50, 0, static_cast<uint8_t>(~50), 0xFF};
    idat.resize(idat.size() + 50, 0);
    put_chunk(out, "IDAT", idat);
    return out;
}

std::vector<uint8_t> huge_tile_tiff() {
    constexpr uint32_t kTile = 11584;
    return classic_tiff({{256, 4, 16},     // width
                         {257, 4, 16},     // height
                         {258, 3, 8},      // bits per sample (one value serves all four)
                         {259, 3, 8},      // deflate
                         {262, 3, 2},      // RGB
                         {277, 3, 4},      // samples per pixel
                         {322, 4, kTile},  // tile width
                         {323, 4, kTile},  // tile length
                         {324, 4, 0},      // tile offset
                         {325, 4, 64},     // tile byte count
                         {338, 3, 2}},     // unassociated alpha
                        324, Bytes(64, 0x33));
}

}  // namespace zintara::image::test
