/*
 * Finds the EXIF orientation stored in a picture file and turns decoded pixels upright by it. The
 * container walkers for JPEG, PNG and WebP locate the raw EXIF block, orientation_from_exif lets
 * libexif parse it, and TIFF files go through tiff_orientation instead. Whatever fails on the way
 * yields Normal instead of an error, so damaged metadata does not stop a picture from being shown.
 * Both apply_orientation overloads walk the output in row order and ask source_of which stored
 * pixel belongs at each place.
 */
#include "image_decoders/orientation.h"

#include <libexif/exif-data.h>

#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "image_decoders/byte_source.h"

namespace zintara::image {
namespace {

constexpr uint8_t kExifPrefix[6] = {'E', 'x', 'i', 'f', 0, 0};

uint32_t big_endian_16(const uint8_t* p) { return uint32_t{p[0]} << 8 | p[1]; }

uint32_t big_endian_32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

uint32_t little_endian_32(const uint8_t* p) {
    return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// Testing the size against `at` first keeps the subtraction from wrapping, so an offset past the
// end simply gives false.
bool starts_with(Bytes data, size_t at, const char* text, size_t length) {
    return data.size() >= at && data.size() - at >= length &&
           std::memcmp(data.data() + at, text, length) == 0;
}

// JPEG: the APP1 segment that starts with "Exif\0\0", among the segments before the scan.
std::optional<Bytes> jpeg_exif(Bytes data) {
    if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8) return std::nullopt;
    size_t at = 2;
    // `at` never passes the end: each step below is covered by the four bytes seen here or by the
    // length check, so the unsigned subtraction cannot wrap.
    while (data.size() - at >= 4) {
        if (data[at] != 0xFF) return std::nullopt;
        const uint8_t marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte before a marker
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return std::nullopt;   // scan data or the end
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without length
            at += 2;
            continue;
        }
        // The length counts its own two bytes but not the marker. With a marker at 2 and length
        // 10, the payload is the 8 bytes from 6 and the next marker is at 14.
        const size_t length = big_endian_16(data.data() + at + 2);
        if (length < 2 || length > data.size() - at - 2) return std::nullopt;
        const Bytes payload = data.subspan(at + 4, length - 2);
        // APP1 also carries other data, such as XMP, so a segment without the prefix is passed
        // over. The returned payload keeps its prefix.
        if (marker == 0xE1 && starts_with(payload, 0, "Exif\0\0", 6)) return payload;
        at += 2 + length;
    }
    return std::nullopt;
}

// PNG: the eXIf chunk, which comes before the image data. Only the chunks before it are read,
// a window at a time, so a large file costs a read or two.
std::optional<std::vector<uint8_t>> png_exif(const ByteSource& source) {
    constexpr size_t kWindowBytes = size_t{64} << 10;
    constexpr uint32_t kMaxExifBytes = uint32_t{16} << 20;  // as large as any chunk we read
    std::vector<uint8_t> window(kWindowBytes);
    uint64_t window_start = 0;
    size_t window_size = 0;
    // The 8 bytes of length and type at `at`, read from the window or a new window there.
    auto chunk_header = [&](uint64_t at) -> const uint8_t* {
        // The first test guards the subtraction in the second. window_size starts at 0, so the
        // first call always reads. A new read overwrites the same buffer, so a returned pointer
        // holds only until the next call.
        if (at < window_start || at - window_start + 8 > window_size) {
            auto got = source.read_at(at, window.data(), window.size());
            if (!got || got.value() < 8) return nullptr;
            window_start = at;
            window_size = got.value();
        }
        return window.data() + (at - window_start);
    };
    for (uint64_t at = 8;;) {  // past the signature
        const uint8_t* header = chunk_header(at);
        if (header == nullptr) return std::nullopt;
        const uint32_t length = big_endian_32(header);
        if (std::memcmp(header + 4, "IDAT", 4) == 0 || std::memcmp(header + 4, "IEND", 4) == 0) {
            return std::nullopt;
        }
        if (std::memcmp(header + 4, "eXIf", 4) == 0) {
            // The length comes from the file, so it is bounded before it sizes an allocation.
            if (length > kMaxExifBytes) return std::nullopt;
            std::vector<uint8_t> exif(length);
            auto got = source.read_at(at + 8, exif.data(), length);
            if (!got || got.value() != length) return std::nullopt;
            return exif;
        }
        // The 12 bytes are length, type and CRC: a 13-byte IHDR at 8 puts the next chunk at 33.
        // The sum is 64-bit, so a large length cannot wrap it and send the walk backwards.
        at += uint64_t{12} + length;
    }
}

// WebP: the EXIF chunk of the extended container.
std::optional<Bytes> webp_exif(Bytes data) {
    if (!starts_with(data, 0, "RIFF", 4) || !starts_with(data, 8, "WEBP", 4)) return std::nullopt;
    size_t at = 12;
    // An odd-sized last chunk with no padding byte leaves `at` one past the end, hence the size
    // test before the subtraction.
    while (data.size() >= at && data.size() - at >= 8) {
        const size_t length = little_endian_32(data.data() + at + 4);
        if (length > data.size() - at - 8) return std::nullopt;
        if (starts_with(data, at, "EXIF", 4)) return data.subspan(at + 8, length);
        at += 8 + length + (length & 1);  // chunks are padded to an even size
    }
    return std::nullopt;
}

// The range is checked before the cast, so the rest of the code only meets named enumerators.
Orientation from_tag_value(unsigned value) {
    return value >= 1 && value <= 8 ? static_cast<Orientation>(value) : Orientation::Normal;
}

struct ExifDataDeleter {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

// Where output pixel (x, y) of the upright picture comes from in a stored picture of
// width w and height h.
std::pair<uint32_t, uint32_t> source_of(Orientation orientation, uint32_t x, uint32_t y, uint32_t w,
                                        uint32_t h) {
    // For the four orientations that swap axes, x stays below h and y below w, so no subtraction
    // goes negative. Example: Rotate90 of a 4x3 picture gives 3x4, where output (0, 0) comes from
    // stored (0, 2), the bottom-left corner, and output (2, 0) from stored (0, 0).
    switch (orientation) {
        case Orientation::Normal:
            return {x, y};
        case Orientation::MirrorHorizontal:
            return {w - 1 - x, y};
        case Orientation::Rotate180:
            return {w - 1 - x, h - 1 - y};
        case Orientation::MirrorVertical:
            return {x, h - 1 - y};
        case Orientation::Transpose:
            return {y, x};
        case Orientation::Rotate90:
            return {y, h - 1 - x};
        case Orientation::Transverse:
            return {w - 1 - y, h - 1 - x};
        case Orientation::Rotate270:
            return {w - 1 - y, x};
    }
    return {x, y};
}

}  // namespace

// Relies on the enum order: the values from Transpose up, 5 to 8, are the ones that exchange rows
// and columns.
bool swaps_axes(Orientation orientation) {
    return static_cast<uint8_t>(orientation) >= static_cast<uint8_t>(Orientation::Transpose);
}

Orientation orientation_from_exif(Bytes exif) {
    // libexif expects the prefix JPEG files carry; PNG and WebP store the block without it.
    std::vector<uint8_t> prefixed;
    if (!starts_with(exif, 0, "Exif\0\0", 6)) {
        prefixed.reserve(sizeof kExifPrefix + exif.size());
        prefixed.assign(std::begin(kExifPrefix), std::end(kExifPrefix));
        prefixed.insert(prefixed.end(), exif.begin(), exif.end());
        // `exif` now views `prefixed`, which is declared outside this block so that it lives until
        // libexif has loaded the data.
        exif = prefixed;
    }
    // libexif takes the size as an unsigned int, so a larger block would be cut by the cast below.
    if (exif.size() > UINT_MAX) return Orientation::Normal;
    const std::unique_ptr<ExifData, ExifDataDeleter> data(exif_data_new());
    if (!data) return Orientation::Normal;
    // Read what the file holds; the library would otherwise add the tags it finds missing.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data.get(), exif.data(), static_cast<unsigned>(exif.size()));
    // IFD 0 describes the main picture; a thumbnail has its own directory with its own tags.
    const ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    // exif_get_short reads two bytes without knowing the entry's size, so type, count and size are
    // verified first.
    if (entry == nullptr || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 ||
        entry->data == nullptr || entry->size < 2) {
        return Orientation::Normal;
    }
    return from_tag_value(exif_get_short(entry->data, exif_data_get_byte_order(data.get())));
}

Orientation read_orientation(Format format, Bytes data) {
    std::optional<Bytes> exif;
    switch (format) {
        case Format::Jpeg:
            exif = jpeg_exif(data);
            break;
        case Format::Png:
            // Goes to the ByteSource overload, which handles PNG itself, so the two overloads do
            // not call each other in a loop.
            return read_orientation(format, MemorySource(data));
        case Format::WebP:
            exif = webp_exif(data);
            break;
        case Format::Tiff:
            return from_tag_value(tiff_orientation(data));
        default:
            return Orientation::Normal;
    }
    return exif ? orientation_from_exif(*exif) : Orientation::Normal;
}

Orientation read_orientation(Format format, const ByteSource& source) {
    if (format == Format::Png) {
        const auto exif = png_exif(source);
        return exif ? orientation_from_exif(*exif) : Orientation::Normal;
    }
    if (format == Format::Tiff) return from_tag_value(tiff_orientation(source));
    // `bytes` owns the buffer that the span refers to and must outlive the nested call.
    const auto bytes = read_whole(source);
    return bytes ? read_orientation(format, bytes.value().span()) : Orientation::Normal;
}

// Taken by value, so a picture that needs no turning is moved back out without copying its pixels.
RgbaImage apply_orientation(RgbaImage image, Orientation orientation) {
    if (orientation == Orientation::Normal || image.width == 0 || image.height == 0) return image;
    const uint32_t w = image.width;
    const uint32_t h = image.height;
    const bool swap = swaps_axes(orientation);
    // Turning only rearranges pixels, so the buffer keeps its size even when width and height
    // trade places.
    RgbaImage upright{swap ? h : w, swap ? w : h, std::vector<uint8_t>(image.pixels.size())};
    uint8_t* out = upright.pixels.data();
    for (uint32_t y = 0; y < upright.height; ++y) {
        for (uint32_t x = 0; x < upright.width; ++x, out += 4) {
            const auto [sx, sy] = source_of(orientation, x, y, w, h);
            // Widening sy to size_t before multiplying keeps the offset of a large picture from
            // wrapping at 32 bits.
            std::memcpy(out, image.pixels.data() + (size_t{sy} * w + sx) * 4, 4);
        }
    }
    return upright;
}

// `pixels` must hold width * height * pixel_bytes bytes, since its size also sets that of the
// output. Normal goes through the same loop and gives a plain copy.
std::vector<uint8_t> apply_orientation(std::span<const uint8_t> pixels, uint32_t width,
                                       uint32_t height, size_t pixel_bytes,
                                       Orientation orientation) {
    std::vector<uint8_t> upright(pixels.size());
    const bool swap = swaps_axes(orientation);
    const uint32_t upright_width = swap ? height : width;
    const uint32_t upright_height = swap ? width : height;
    uint8_t* out = upright.data();
    for (uint32_t y = 0; y < upright_height; ++y) {
        for (uint32_t x = 0; x < upright_width; ++x, out += pixel_bytes) {
            const auto [sx, sy] = source_of(orientation, x, y, width, height);
            std::memcpy(out, pixels.data() + (size_t{sy} * width + sx) * pixel_bytes, pixel_bytes);
        }
    }
    return upright;
}

}  // namespace zintara::image
