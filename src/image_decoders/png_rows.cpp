// PNG rows in the samples the file stores, read piece by piece as they are decoded. Interlaced
// files hand their rows over pass by pass, so they are decoded whole first, within the cap.

#include <spng.h>

#include <memory>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

#include "image_decoders/byte_source.h"
#include "image_decoders/limits.h"
#include "image_decoders/png_reader.h"
#include "image_decoders/row_reader.h"

namespace zintara::image {
namespace {

// What the decoder is asked for, and the form its rows then have.
struct RowPlan {
    int format = SPNG_FMT_RAW;
    SampleForm form;
    bool to_big_endian = false;  // the decoder's 16-bit formats other than RAW are host-endian
};

uint8_t channels_of(uint8_t colour_type) {
    switch (colour_type) {
        case SPNG_COLOR_TYPE_GRAYSCALE:
            return 1;
        case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
            return 2;
        case SPNG_COLOR_TYPE_TRUECOLOR:
            return 3;
        default:
            return 4;
    }
}

// The samples as stored, except where they are not pixels yet: palette indices become the
// palette's colours, and a tRNS chunk (one colour made transparent) becomes an alpha channel.
RowPlan plan_rows(const spng_ihdr& ihdr, bool has_trns) {
    if (ihdr.color_type == SPNG_COLOR_TYPE_INDEXED) {
        return has_trns ? RowPlan{SPNG_FMT_RGBA8, {8, 4}} : RowPlan{SPNG_FMT_RGB8, {8, 3}};
    }
    if (has_trns) {
        return ihdr.bit_depth == 16 ? RowPlan{SPNG_FMT_RGBA16, {16, 4}, true}
                                    : RowPlan{SPNG_FMT_RGBA8, {8, 4}};
    }
    return RowPlan{SPNG_FMT_RAW, {ihdr.bit_depth, channels_of(ihdr.color_type)}};
}

// Samples of 1, 2 or 4 bits, packed from the high bits down, to a byte each.
void unpack_samples(const uint8_t* packed, uint32_t count, uint8_t bits, uint8_t* out) {
    const uint32_t mask = (1u << bits) - 1;
    const uint32_t per_byte = 8u / bits;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t shift = 8 - bits * (i % per_byte + 1);
        out[i] = static_cast<uint8_t>((packed[i / per_byte] >> shift) & mask);
    }
}

void swap_byte_pairs(uint8_t* data, size_t bytes) {
    for (size_t i = 0; i + 1 < bytes; i += 2) std::swap(data[i], data[i + 1]);
}

class PngRows final : public RowReader {
  public:
    PngRows(const ByteSource& source, std::stop_token stop) : reader_(source), stop_(stop) {}

    std::optional<Error> open(uint64_t memory_cap) {
        spng_ctx* ctx = reader_.ctx.get();
        if (!ctx) return invalid_data("PNG: cannot create decoder");
        spng_ihdr ihdr{};
        if (const int rc = spng_get_ihdr(ctx, &ihdr); rc != 0) return reader_.error(rc);
        bool has_trns = false;
        if (auto error = find_transparency(reader_, ihdr, has_trns)) return error;
        plan_ = plan_rows(ihdr, has_trns);
        size_ = {ihdr.width, ihdr.height};
        form_ = plan_.form;
        if (auto error = check_memory_cap(row_bytes(), size_.height, 1, memory_cap)) return error;
        size_t decoded_bytes = 0;
        if (const int rc = spng_decoded_image_size(ctx, plan_.format, &decoded_bytes); rc != 0) {
            return reader_.error(rc);
        }
        stride_ = decoded_bytes / size_.height;
        const int flags = has_trns ? SPNG_DECODE_TRNS : 0;
        if (ihdr.interlace_method != SPNG_INTERLACE_NONE) {
            whole_.resize(decoded_bytes);
            if (const int rc =
                    spng_decode_image(ctx, whole_.data(), whole_.size(), plan_.format, flags);
                rc != 0) {
                return reader_.error(rc);
            }
        } else {
            // Starting reads up to the image data, so a file cut before it fails here.
            if (const int rc = spng_decode_image(ctx, nullptr, 0, plan_.format,
                                                 flags | SPNG_DECODE_PROGRESSIVE);
                rc != 0) {
                return reader_.error(rc);
            }
            if (form_.bits < 8) packed_.resize(stride_);
        }
        if (spng_exif exif{}; spng_get_exif(ctx, &exif) == 0 && exif.data != nullptr) {
            exif_.assign(exif.data, exif.data + exif.length);
        }
        return std::nullopt;
    }

  private:
    std::optional<Error> decode_row(uint8_t* out) override {
        if (stop_.stop_requested()) return cancelled();
        const uint8_t* raw = nullptr;
        if (!whole_.empty()) {
            raw = whole_.data() + size_t{rows_read()} * stride_;
        } else {
            uint8_t* into = packed_.empty() ? out : packed_.data();
            const int rc = spng_decode_row(reader_.ctx.get(), into, stride_);
            if (rc != 0 && rc != SPNG_EOI) return reader_.error(rc);
            raw = into;
        }
        if (form_.bits < 8) {
            unpack_samples(raw, size_.width, form_.bits, out);
        } else if (raw != out) {
            std::memcpy(out, raw, row_bytes());
        }
        if (plan_.to_big_endian) swap_byte_pairs(out, row_bytes());
        return std::nullopt;
    }

    png::Reader reader_;
    std::stop_token stop_;
    RowPlan plan_;
    size_t stride_ = 0;            // bytes of a row as the decoder gives it
    std::vector<uint8_t> packed_;  // a row of samples narrower than a byte
    std::vector<uint8_t> whole_;   // an interlaced picture, decoded whole
};

}  // namespace

Result<std::unique_ptr<RowReader>> png_rows(const ByteSource& source,
                                            const DecodeRequest& request) {
    auto rows = std::make_unique<PngRows>(source, request.stop);
    if (auto error = rows->open(request.memory_cap)) return *error;
    return std::unique_ptr<RowReader>(std::move(rows));
}

}  // namespace zintara::image
