#pragma once
// The value every decoder produces, and the errors it can fail with.

#include <cstdint>
#include <stop_token>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zintara::image {

// 8-bit RGBA, straight (not premultiplied) alpha, rows packed from the top.
struct RgbaImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4 bytes
};

struct ImageSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

enum class ErrorKind {
    Io,                 // the file cannot be opened or read
    UnsupportedFormat,  // no extension, an unlisted one, or a format without decoder
    InvalidData,        // not a valid picture of that format, or a variant we refuse
    Limit,              // the decoded buffer would exceed the memory cap
    Cancelled,          // the caller asked the decode to stop before it was done
};

struct Error {
    ErrorKind kind;
    std::string message;
};

// Either a value or an Error; small on purpose (no exceptions cross decoder boundaries).
template <typename T>
class Result {
  public:
    Result(T value) : state_(std::move(value)) {}      // NOLINT: implicit by design
    Result(Error error) : state_(std::move(error)) {}  // NOLINT: implicit by design

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<T>(state_); }
    const T& value() const { return std::get<T>(state_); }
    const Error& error() const { return std::get<Error>(state_); }

  private:
    std::variant<T, Error> state_;
};

inline Error invalid_data(std::string message) {
    return Error{ErrorKind::InvalidData, std::move(message)};
}

inline Error cancelled() { return Error{ErrorKind::Cancelled, "decode stopped on request"}; }

// The largest decoded pixel buffer we accept, counted in the decoder's own pixel type.
inline constexpr uint64_t kMemoryCap = 536'870'912;

// What a caller asks of a decode. The target is a box: the returned pixels fit inside
// target_width x target_height with the aspect ratio kept (area-averaged), or are the picture's
// own size when that already fits. 0 in a direction means unbounded. Through the dispatch every
// format honours the box; a decoder called directly may return more pixels than the box holds
// (JPEG's DCT scaling and WebP's scaled decoding still cover the fitted size).
// Decoders that read rows, strips or tiles one after another test `stop` between them and fail
// with ErrorKind::Cancelled once a stop is requested; the default token never asks to stop.
struct DecodeRequest {
    uint32_t target_width = 0;
    uint32_t target_height = 0;
    uint64_t memory_cap = kMemoryCap;
    std::stop_token stop{};
};

// A decoded picture: its own size (from its header) and its pixels, which may be smaller.
struct Decoded {
    ImageSize size;
    RgbaImage rgba;
};

}  // namespace zintara::image
