#include "compare/same_picture.h"

#include <cstring>
#include <span>

#include "image_decoders/dispatch.h"
#include "preview/picture_file.h"

namespace zintara {

namespace {

using image::Format;
using Bytes = std::span<const uint8_t>;

// How a picture stores its pixels, as far as the decoded form tells them apart.
struct StoredForm {
    unsigned bits = 0;      // per channel
    unsigned channels = 0;  // 1 grey, 2 grey and alpha, 3 colour, 4 colour and alpha
    bool operator==(const StoredForm&) const = default;
};

uint32_t big_endian(Bytes data, size_t at) {
    return (uint32_t{data[at]} << 24) | (uint32_t{data[at + 1]} << 16) |
           (uint32_t{data[at + 2]} << 8) | data[at + 3];
}

// PNG: IHDR's bit depth and colour type; a tRNS chunk before the image data adds alpha.
std::optional<StoredForm> png_form(Bytes data) {
    if (data.size() < 33 || std::memcmp(data.data() + 12, "IHDR", 4) != 0) return std::nullopt;
    const unsigned depth = data[24];
    const unsigned colour_type = data[25];
    unsigned channels = 0;
    switch (colour_type) {
        case 0:
            channels = 1;
            break;
        case 2:
        case 3:  // palette entries are colours
            channels = 3;
            break;
        case 4:
            channels = 2;
            break;
        case 6:
            channels = 4;
            break;
        default:
            return std::nullopt;
    }
    for (size_t at = 8; at + 8 <= data.size();) {
        const uint32_t length = big_endian(data, at);
        if (std::memcmp(data.data() + at + 4, "IDAT", 4) == 0) break;
        if (std::memcmp(data.data() + at + 4, "tRNS", 4) == 0) ++channels;
        at += uint64_t{length} + 12;
    }
    return StoredForm{colour_type == 3 ? 8 : depth, channels};
}

// JPEG: the frame header's precision and component count.
std::optional<StoredForm> jpeg_form(Bytes data) {
    for (size_t at = 2; at + 4 <= data.size();) {
        if (data[at] != 0xFF) return std::nullopt;
        const unsigned marker = data[at + 1];
        if (marker == 0xFF) {
            ++at;  // fill byte
            continue;
        }
        const size_t length = (size_t{data[at + 2]} << 8) | data[at + 3];
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 10 > data.size()) return std::nullopt;
            return StoredForm{data[at + 4], data[at + 9]};
        }
        if (marker == 0xDA) return std::nullopt;  // a scan before any frame
        at += 2 + length;
    }
    return std::nullopt;
}

// The stored form, for the formats judged; none for the others.
std::optional<StoredForm> stored_form(Format format, Bytes data) {
    switch (format) {
        case Format::Png:
            return png_form(data);
        case Format::Jpeg:
            return jpeg_form(data);
        case Format::Gif:
        case Format::WebP:
        case Format::Bmp:
        case Format::Tga:
            // 8-bit formats decoded to RGBA as stored: alpha is compared with the pixels.
            return StoredForm{8, 4};
        default:
            return std::nullopt;
    }
}

// The forms whose 8-bit RGBA decoding keeps every difference of the stored pixels.
bool judged_form(const StoredForm& form) {
    return form.bits == 8 && form.channels >= 1 && form.channels <= 4;
}

struct Side {
    std::optional<PictureFile> file;
    image::SourceBytes bytes;
    StoredForm form;
};

// Opens and reads one side, only while it is the file in the state that was compared.
std::optional<Side> read_side(const std::string& path, const FileState& state, Format format) {
    auto file = PictureFile::open(path);
    if (!file || file.value().identity() != state) return std::nullopt;
    auto bytes = file.value().read_all();
    if (!bytes || bytes.value().size != static_cast<size_t>(state.size)) return std::nullopt;
    const auto form = stored_form(format, bytes.value().span());
    if (!form || !judged_form(*form)) return std::nullopt;
    Side side;
    side.file.emplace(std::move(file.value()));
    side.bytes = std::move(bytes.value());
    side.form = *form;
    return side;
}

}  // namespace

bool judged_as_picture(const std::string& name) {
    const auto format = image::format_from_path(name);
    if (!format) return false;
    switch (*format) {
        case Format::Png:
        case Format::Jpeg:
        case Format::Gif:
        case Format::WebP:
        case Format::Bmp:
        case Format::Tga:
            return true;
        default:
            return false;
    }
}

PictureMatch compare_pictures(const std::string& path_a, const FileState& a,
                              const std::string& path_b, const FileState& b, std::stop_token stop,
                              const std::function<void()>& gate, uint64_t memory_cap) {
    if (!judged_as_picture(path_a)) return PictureMatch::NotJudged;
    const Format format = *image::format_from_path(path_a);
    const auto side_a = read_side(path_a, a, format);
    if (!side_a) return PictureMatch::NotJudged;
    const auto side_b = read_side(path_b, b, format);
    if (!side_b) return PictureMatch::NotJudged;
    if (side_a->form != side_b->form) return PictureMatch::Different;

    const image::DecodeRequest request{0, 0, memory_cap, stop};
    const auto decode = [&](const Side& side) -> std::optional<image::Result<image::Decoded>> {
        if (gate) gate();
        if (stop.stop_requested()) return std::nullopt;
        return image::decode(format, side.bytes.span(), request);
    };
    // Both headers first: pictures of other upright sizes differ without a decode.
    const auto size_a = image::probe(format, side_a->bytes.span());
    const auto size_b = image::probe(format, side_b->bytes.span());
    if (!size_a || !size_b) return PictureMatch::NotJudged;
    if (size_a.value().width != size_b.value().width ||
        size_a.value().height != size_b.value().height) {
        return PictureMatch::Different;
    }
    // Why a side that does not decode leaves the pair as it is.
    const auto failed = [](const std::optional<image::Result<image::Decoded>>& decoded) {
        if (!decoded || decoded->error().kind == image::ErrorKind::Cancelled) {
            return PictureMatch::Stopped;
        }
        return decoded->error().kind == image::ErrorKind::Limit ? PictureMatch::TooLarge
                                                                : PictureMatch::NotJudged;
    };
    const auto decoded_a = decode(*side_a);
    if (!decoded_a || !*decoded_a) return failed(decoded_a);
    const auto decoded_b = decode(*side_b);
    if (!decoded_b || !*decoded_b) return failed(decoded_b);
    const image::RgbaImage& pixels_a = decoded_a->value().rgba;
    const image::RgbaImage& pixels_b = decoded_b->value().rgba;
    if (pixels_a.width != pixels_b.width || pixels_a.height != pixels_b.height) {
        return PictureMatch::Different;
    }
    return pixels_a.pixels == pixels_b.pixels ? PictureMatch::Same : PictureMatch::Different;
}

}  // namespace zintara
