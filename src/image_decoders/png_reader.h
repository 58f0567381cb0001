#pragma once
// A libspng decoder context reading its file piece by piece from a ByteSource, with the limits
// every PNG decode here runs under. Shared by the whole-picture decode and the row reader.

#include <spng.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "image_decoders/byte_source.h"
#include "image_decoders/decoded_image.h"

namespace zintara::image::png {

// No PNG we want to preview is wider or taller; the memory cap is the real limit.
constexpr uint32_t kMaxSide = 1u << 20;
// Ancillary chunks (text, ICC profiles) are small; a bigger one is hostile.
constexpr size_t kMaxChunkBytes = 16u << 20;
constexpr size_t kMaxChunkCacheBytes = 64u << 20;

struct ContextDeleter {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

inline Error spng_error(int code) {
    if (code == SPNG_EUSER_WIDTH || code == SPNG_EUSER_HEIGHT) {
        return Error{ErrorKind::Limit, "PNG: image is wider or taller than we accept"};
    }
    return invalid_data(std::string("PNG: ") + spng_strerror(code));
}

// Hands the decoder the source's bytes in order, through a buffer, so each small chunk header
// does not cost a read of the file.
class SourceStream {
  public:
    explicit SourceStream(const ByteSource& source) : source_(source) {}

    static int read(spng_ctx* /*ctx*/, void* user, void* dest, size_t length) {
        return static_cast<SourceStream*>(user)->fill(static_cast<uint8_t*>(dest), length);
    }
    // What made the last read fail, when it was the file and not its end.
    const std::optional<Error>& error() const { return error_; }

  private:
    static constexpr size_t kBufferBytes = size_t{64} << 10;

    int fill(uint8_t* dest, size_t length) {
        while (length > 0) {
            if (used_ < held_) {
                const size_t part = std::min(length, held_ - used_);
                std::memcpy(dest, buffer_.get() + used_, part);
                used_ += part;
                dest += part;
                length -= part;
                continue;
            }
            // Large parts go straight to their destination.
            const bool direct = length >= kBufferBytes;
            auto got = source_.read_at(offset_, direct ? dest : buffer_.get(),
                                       direct ? length : kBufferBytes);
            if (!got) {
                error_ = got.error();
                return SPNG_IO_ERROR;
            }
            if (got.value() == 0) return SPNG_IO_EOF;
            offset_ += got.value();
            if (direct) {
                dest += got.value();
                length -= got.value();
            } else {
                held_ = got.value();
                used_ = 0;
            }
        }
        return 0;
    }

    const ByteSource& source_;
    std::unique_ptr<uint8_t[]> buffer_ = std::make_unique_for_overwrite<uint8_t[]>(kBufferBytes);
    uint64_t offset_ = 0;  // of the first byte not yet in the buffer
    size_t held_ = 0;
    size_t used_ = 0;
    std::optional<Error> error_;
};

// A decoder context reading from its stream; the stream lives as long as the context.
struct Reader {
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    explicit Reader(const ByteSource& source) : stream(source) {
        // Each chunk's CRC already guards the compressed bytes; zlib's own checksum of the
        // inflated data adds nothing but time.
        ctx.reset(spng_ctx_new(SPNG_CTX_IGNORE_ADLER32));
        if (!ctx) return;
        spng_set_image_limits(ctx.get(), kMaxSide, kMaxSide);
        spng_set_chunk_limits(ctx.get(), kMaxChunkBytes, kMaxChunkCacheBytes);
        // A broken critical chunk means broken pixels; a broken text chunk is just dropped.
        spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
        spng_set_png_stream(ctx.get(), SourceStream::read, &stream);
    }
    // The file's own error when reading it failed, else the decoder's.
    Error error(int code) const { return stream.error() ? *stream.error() : spng_error(code); }

    SourceStream stream;
    Context ctx;
};

// Whether a transparency chunk gives the picture an alpha channel it does not store (only
// palette, colour and grey pictures can have one); an error when the chunk cannot be read.
inline std::optional<Error> find_transparency(const Reader& reader, const spng_ihdr& ihdr,
                                              bool& has_trns) {
    has_trns = false;
    if (ihdr.color_type != SPNG_COLOR_TYPE_INDEXED &&
        ihdr.color_type != SPNG_COLOR_TYPE_TRUECOLOR &&
        ihdr.color_type != SPNG_COLOR_TYPE_GRAYSCALE) {
        return std::nullopt;
    }
    spng_trns trns{};
    const int rc = spng_get_trns(reader.ctx.get(), &trns);
    if (rc != 0 && rc != SPNG_ECHUNKAVAIL) return reader.error(rc);
    has_trns = rc == 0;
    return std::nullopt;
}

}  // namespace zintara::image::png
