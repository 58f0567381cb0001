// Farbfeld: "farbfeld", u32 BE width and height, then 16-bit big-endian RGBA samples.

#include <cstring>

#include "image_decoders/byte_reader.h"
#include "image_decoders/formats.h"
#include "image_decoders/limits.h"
#include "image_decoders/pixel_convert.h"
#include "image_decoders/rgba_canvas.h"

namespace zintara::image {
namespace {

constexpr const char* kFormat = "Farbfeld";
constexpr uint64_t kBytesPerPixel = 8;  // RGBA, 16 bits per sample

// On success the reader stands just past the 16 header bytes, where decode_farbfeld goes on to
// take the samples. A probe stops here, so it also succeeds on a file whose pixel data is cut
// short.
Result<ImageSize> read_header(ByteReader& in) {
    Bytes magic;
    // The length test comes first, so memcmp runs only once 8 bytes have been obtained.
    if (!in.bytes(8, magic) || std::memcmp(magic.data(), "farbfeld", 8) != 0) {
        return bad_field(kFormat, "missing \"farbfeld\" magic");
    }
    ImageSize size;
    if (!in.u32be(size.width)) return truncated(kFormat, "width");
    if (!in.u32be(size.height)) return truncated(kFormat, "height");
    if (size.width == 0) return bad_field(kFormat, "width is zero");
    if (size.height == 0) return bad_field(kFormat, "height is zero");
    return size;
}

}  // namespace

Result<ImageSize> probe_farbfeld(Bytes data) {
    ByteReader in(data);
    return read_header(in);
}

Result<Decoded> decode_farbfeld(Bytes data, const DecodeRequest& request) {
    ByteReader in(data);
    auto header = read_header(in);
    if (!header) return header.error();
    const auto [width, height] = header.value();
    if (auto error = check_memory_cap(width, height, kBytesPerPixel, request.memory_cap)) {
        return *error;
    }
    // The cap bounds width * height * 8, so this cannot overflow.
    const uint64_t pixel_bytes = uint64_t{width} * height * kBytesPerPixel;
    Bytes samples;
    // Taking the samples before make_decoded means a truncated file fails without a pixel buffer
    // being allocated. Bytes after the last pixel are ignored.
    if (!in.bytes(pixel_bytes, samples)) return truncated(kFormat, "pixel data");

    Decoded out = make_decoded(width, height);
    uint8_t* dst = out.rgba.pixels.data();
    // Two bytes in, one out: a 2 by 1 picture has 16 sample bytes and fills 8 output bytes. The
    // high byte comes first, so 0x12 0x34 is read as 0x1234.
    for (size_t i = 0; i < samples.size(); i += 2) {
        *dst++ = from_16bit(static_cast<uint16_t>((samples[i] << 8) | samples[i + 1]));
    }
    return out;
}

}  // namespace zintara::image
