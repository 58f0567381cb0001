// PNG over libspng: 8- and 16-bit, gray, RGB, palette, with or without alpha or tRNS.

#include <spng.h>

#include <memory>
#include <string>
#include <vector>

#include "image_decoders/box_shrinker.h"
#include "image_decoders/formats.h"
#include "image_decoders/limits.h"

namespace zintara::image {
namespace {

// No PNG we want to preview is wider or taller; the memory cap is the real limit.
constexpr uint32_t kMaxSide = 1u << 20;
// Ancillary chunks (text, ICC profiles) are small; a bigger one is hostile.
constexpr size_t kMaxChunkBytes = 16u << 20;
constexpr size_t kMaxChunkCacheBytes = 64u << 20;

struct ContextDeleter {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

Error spng_error(int code) {
    if (code == SPNG_EUSER_WIDTH || code == SPNG_EUSER_HEIGHT) {
        return Error{ErrorKind::Limit, "PNG: image is wider or taller than we accept"};
    }
    return invalid_data(std::string("PNG: ") + spng_strerror(code));
}

Context open(Bytes data) {
    Context ctx(spng_ctx_new(0));
    if (!ctx) return ctx;
    spng_set_image_limits(ctx.get(), kMaxSide, kMaxSide);
    spng_set_chunk_limits(ctx.get(), kMaxChunkBytes, kMaxChunkCacheBytes);
    // A broken critical chunk means broken pixels; a broken text chunk is just dropped.
    spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
    spng_set_png_buffer(ctx.get(), data.data(), data.size());
    return ctx;
}

// Bytes per pixel of the file's own pixel type (depths below 8 count as 8).
uint32_t own_bytes_per_pixel(const spng_ihdr& ihdr, bool has_trns) {
    const uint32_t sample_bytes = ihdr.bit_depth == 16 ? 2 : 1;
    switch (ihdr.color_type) {
        case SPNG_COLOR_TYPE_GRAYSCALE:
            return sample_bytes;
        case SPNG_COLOR_TYPE_TRUECOLOR:
            return 3 * sample_bytes;
        case SPNG_COLOR_TYPE_INDEXED:
            return has_trns ? 4 : 3;
        case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
            return 2 * sample_bytes;
        default:
            return 4 * sample_bytes;
    }
}

// Rows of an interlaced file arrive several times, pass by pass, each filling more of the row,
// so only a whole picture can hold them; the dispatch shrinks it to the box afterwards.
Result<Decoded> decode_interlaced(spng_ctx* ctx, ImageSize size) {
    Decoded decoded{size, {size.width, size.height, {}}};
    const size_t row_bytes = size_t{size.width} * 4;
    decoded.rgba.pixels.resize(row_bytes * size.height);
    int rc = 0;
    do {
        spng_row_info row{};
        rc = spng_get_row_info(ctx, &row);
        if (rc != 0) break;
        rc = spng_decode_row(ctx, decoded.rgba.pixels.data() + row.row_num * row_bytes, row_bytes);
    } while (rc == 0);
    if (rc != SPNG_EOI) return spng_error(rc);
    return decoded;
}

// Each row goes straight into the shrinker, so the full-size picture never exists.
Result<Decoded> decode_rows(spng_ctx* ctx, ImageSize size, bool rgb, const DecodeRequest& request) {
    BoxShrinker shrinker(size, request.target_width, request.target_height);
    std::vector<uint8_t> rgb_row(rgb ? size_t{size.width} * 3 : 0);
    int rc = 0;
    do {
        if (rgb) {
            rc = spng_decode_row(ctx, rgb_row.data(), rgb_row.size());
            if (rc == 0 || rc == SPNG_EOI) shrinker.fold_rgb_row(rgb_row.data());
        } else {
            rc = spng_decode_row(ctx, shrinker.next_row(), size_t{size.width} * 4);
            if (rc == 0 || rc == SPNG_EOI) shrinker.fold_row();
        }
    } while (rc == 0);
    if (rc != SPNG_EOI || !shrinker.complete()) return spng_error(rc == SPNG_EOI ? SPNG_EOF : rc);
    return Decoded{size, shrinker.finish()};
}

}  // namespace

Result<ImageSize> probe_png(Bytes data) {
    Context ctx = open(data);
    if (!ctx) return invalid_data("PNG: cannot create decoder");
    spng_ihdr ihdr{};
    if (const int rc = spng_get_ihdr(ctx.get(), &ihdr); rc != 0) return spng_error(rc);
    return ImageSize{ihdr.width, ihdr.height};
}

Result<Decoded> decode_png(Bytes data, const DecodeRequest& request) {
    Context ctx = open(data);
    if (!ctx) return invalid_data("PNG: cannot create decoder");
    spng_ihdr ihdr{};
    if (const int rc = spng_get_ihdr(ctx.get(), &ihdr); rc != 0) return spng_error(rc);
    bool has_trns = false;
    if (ihdr.color_type == SPNG_COLOR_TYPE_INDEXED ||
        ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR) {
        spng_trns trns{};
        const int rc = spng_get_trns(ctx.get(), &trns);
        if (rc != 0 && rc != SPNG_ECHUNKAVAIL) return spng_error(rc);
        has_trns = rc == 0;
    }
    if (auto error = check_memory_cap(
            ihdr.width, ihdr.height,
            own_bytes_per_pixel(ihdr, has_trns && ihdr.color_type == SPNG_COLOR_TYPE_INDEXED),
            request.memory_cap)) {
        return *error;
    }
    // Opaque 8-bit RGB is folded as it comes, without widening each row to RGBA first.
    const bool interlaced = ihdr.interlace_method != SPNG_INTERLACE_NONE;
    const bool plain_rgb = ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR && ihdr.bit_depth == 8 &&
                           !has_trns && !interlaced;
    // Starting a progressive decode reads up to the image data, so a file cut before it fails
    // here, before the pixel buffer exists.
    if (const int rc =
            spng_decode_image(ctx.get(), nullptr, 0, plain_rgb ? SPNG_FMT_RGB8 : SPNG_FMT_RGBA8,
                              SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE);
        rc != 0) {
        return spng_error(rc);
    }
    const ImageSize size{ihdr.width, ihdr.height};
    if (interlaced) return decode_interlaced(ctx.get(), size);
    return decode_rows(ctx.get(), size, plain_rgb, request);
}

}  // namespace zintara::image
