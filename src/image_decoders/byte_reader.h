#pragma once
// Bounds-checked reading of a byte span, and overflow-checked size arithmetic, shared by our own
// parsers. Every read reports failure instead of running past the end, so a parser only has to
// turn a false into its own error message.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "image_decoders/decoded_image.h"

namespace zintara::image {

class ByteReader {
  public:
    explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}

    size_t position() const { return pos_; }
    size_t remaining() const { return data_.size() - pos_; }
    bool at_end() const { return pos_ == data_.size(); }

    bool seek(uint64_t pos) {
        if (pos > data_.size()) return false;
        pos_ = static_cast<size_t>(pos);
        return true;
    }
    bool skip(uint64_t count) {
        if (count > remaining()) return false;
        pos_ += static_cast<size_t>(count);
        return true;
    }
    bool bytes(uint64_t count, std::span<const uint8_t>& out) {
        if (count > remaining()) return false;
        out = data_.subspan(pos_, static_cast<size_t>(count));
        pos_ += static_cast<size_t>(count);
        return true;
    }
    // The next byte without consuming it.
    bool peek(uint8_t& out) const {
        if (at_end()) return false;
        out = data_[pos_];
        return true;
    }

    bool u8(uint8_t& out) { return unsigned_value(1, false, out); }
    bool u16le(uint16_t& out) { return unsigned_value(2, false, out); }
    bool u16be(uint16_t& out) { return unsigned_value(2, true, out); }
    bool u32le(uint32_t& out) { return unsigned_value(4, false, out); }
    bool u32be(uint32_t& out) { return unsigned_value(4, true, out); }
    bool i32le(int32_t& out) {
        uint32_t raw = 0;
        if (!u32le(raw)) return false;
        out = static_cast<int32_t>(raw);
        return true;
    }

  private:
    template <typename T>
    bool unsigned_value(size_t size, bool big_endian, T& out) {
        if (size > remaining()) return false;
        uint32_t value = 0;
        for (size_t i = 0; i < size; ++i) {
            const size_t index = big_endian ? i : size - 1 - i;
            value = (value << 8) | data_[pos_ + index];
        }
        pos_ += size;
        out = static_cast<T>(value);
        return true;
    }

    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

// a * b and a + b, or nothing when the result does not fit.
inline std::optional<uint64_t> checked_mul(uint64_t a, uint64_t b) {
    uint64_t result = 0;
    if (__builtin_mul_overflow(a, b, &result)) return std::nullopt;
    return result;
}

inline std::optional<uint64_t> checked_add(uint64_t a, uint64_t b) {
    uint64_t result = 0;
    if (__builtin_add_overflow(a, b, &result)) return std::nullopt;
    return result;
}

// Bytes in a row of `width` samples of `bits` bits each, rounded up to a multiple of `align`.
inline std::optional<uint64_t> row_bytes(uint64_t width, uint64_t bits, uint64_t align = 1) {
    const auto total_bits = checked_mul(width, bits);
    if (!total_bits || align == 0) return std::nullopt;
    const uint64_t bytes = *total_bits / 8 + (*total_bits % 8 != 0 ? 1 : 0);
    const auto padded = checked_add(bytes, (align - bytes % align) % align);
    return padded;
}

// Whether `count` bytes starting at `offset` lie inside a buffer of `size` bytes.
inline bool fits(uint64_t offset, uint64_t count, uint64_t size) {
    const auto end = checked_add(offset, count);
    return end && *end <= size;
}

// The error for a file that stops before `what` is complete, e.g. "BMP: truncated pixel data".
inline Error truncated(const char* format, const char* what) {
    return invalid_data(std::string(format) + ": truncated " + what);
}

inline Error bad_field(const char* format, const std::string& what) {
    return invalid_data(std::string(format) + ": " + what);
}

}  // namespace zintara::image
