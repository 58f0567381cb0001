// Windows icons and cursors: a directory of pictures, each a PNG or a bitmap with an AND mask.
// We show the largest one.

#include <cstring>

#include "image_decoders/bmp.h"
#include "image_decoders/byte_reader.h"
#include "image_decoders/formats.h"

namespace zintara::image {
namespace {

constexpr const char* kFormat = "ICO";
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

struct Entry {
    uint32_t width = 0;  // from the directory, 0 already turned into 256
    uint32_t height = 0;
    uint16_t bit_count = 0;
    uint32_t size = 0;
    uint32_t offset = 0;
};

bool better(const Entry& a, const Entry& b) {
    const uint64_t area_a = uint64_t{a.width} * a.height, area_b = uint64_t{b.width} * b.height;
    if (area_a != area_b) return area_a > area_b;
    return a.bit_count > b.bit_count;
}

// The data of the largest entry in the directory.
Result<Bytes> largest_entry(Bytes data) {
    ByteReader in(data);
    uint16_t reserved = 0, type = 0, count = 0;
    if (!in.u16le(reserved) || !in.u16le(type) || !in.u16le(count)) {
        return truncated(kFormat, "directory header");
    }
    if (reserved != 0) return bad_field(kFormat, "reserved header field is not zero");
    if (type != 1 && type != 2) return bad_field(kFormat, "type is neither icon nor cursor");
    if (count == 0) return bad_field(kFormat, "directory has no entries");
    Entry best;
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t width = 0, height = 0, colors = 0, zero = 0;
        uint16_t planes = 0;
        Entry e;
        if (!in.u8(width) || !in.u8(height) || !in.u8(colors) || !in.u8(zero) ||
            !in.u16le(planes) || !in.u16le(e.bit_count) || !in.u32le(e.size) ||
            !in.u32le(e.offset)) {
            return truncated(kFormat, "directory entry");
        }
        e.width = width == 0 ? 256 : width;
        e.height = height == 0 ? 256 : height;
        if (i == 0 || better(e, best)) best = e;
    }
    if (best.size == 0) return bad_field(kFormat, "entry has zero size");
    if (!fits(best.offset, best.size, data.size())) return truncated(kFormat, "entry data");
    return data.subspan(best.offset, best.size);
}

bool is_png(Bytes entry) {
    return entry.size() >= sizeof(kPngSignature) &&
           std::memcmp(entry.data(), kPngSignature, sizeof(kPngSignature)) == 0;
}

}  // namespace

Result<ImageSize> probe_ico(Bytes data) {
    auto entry = largest_entry(data);
    if (!entry) return entry.error();
    if (is_png(entry.value())) return probe_png(entry.value());
    return probe_icon_dib(entry.value());
}

Result<Decoded> decode_ico(Bytes data, const DecodeRequest& request) {
    auto entry = largest_entry(data);
    if (!entry) return entry.error();
    // A PNG entry can announce any size: the PNG decoder honours the box like any picture.
    if (is_png(entry.value())) return decode_png(entry.value(), request);
    return decode_icon_dib(entry.value(), request);
}

}  // namespace zintara::image
