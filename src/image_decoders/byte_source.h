#pragma once
// Where a decoder that reads its file piece by piece takes the bytes from: a buffer in memory,
// or an open file read on demand, so a large picture never needs all its bytes in memory.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "image_decoders/decoded_image.h"

namespace zintara::image {

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // The length the source had when it was opened.
    virtual uint64_t size() const = 0;
    // Copies up to `count` bytes from `offset` into `out` and says how many: fewer only where
    // the source ends.
    virtual Result<size_t> read_at(uint64_t offset, uint8_t* out, size_t count) const = 0;
};

class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(std::span<const uint8_t> data) : data_(data) {}

    uint64_t size() const override { return data_.size(); }
    Result<size_t> read_at(uint64_t offset, uint8_t* out, size_t count) const override {
        if (count == 0 || offset >= data_.size()) return size_t{0};
        const size_t got = std::min<uint64_t>(count, data_.size() - offset);
        std::memcpy(out, data_.data() + offset, got);
        return got;
    }

  private:
    std::span<const uint8_t> data_;
};

// The whole source in one buffer that is not zero-filled first; only the first `size` bytes
// are meaningful when the source shrank.
struct SourceBytes {
    std::unique_ptr<uint8_t[]> data;
    size_t size = 0;
    std::span<const uint8_t> span() const { return {data.get(), size}; }
};

inline Result<SourceBytes> read_whole(const ByteSource& source) {
    const auto length = static_cast<size_t>(source.size());
    SourceBytes bytes{std::make_unique_for_overwrite<uint8_t[]>(length), 0};
    while (bytes.size < length) {
        auto got = source.read_at(bytes.size, bytes.data.get() + bytes.size, length - bytes.size);
        if (!got) return got.error();
        if (got.value() == 0) break;
        bytes.size += got.value();
    }
    return bytes;
}

}  // namespace zintara::image
