// OpenEXR over the OpenEXR library, read from memory: the RGBA (or luminance/chroma) view of the
// first part, converted from linear half floats to 8-bit sRGB.

#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfRgbaFile.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "image_decoders/box_shrinker.h"
#include "image_decoders/exr_header.h"
#include "image_decoders/formats.h"
#include "image_decoders/limits.h"
#include "image_decoders/pixel_convert.h"

namespace zintara::image {
namespace {

// Wider or taller than this is refused by the library while it reads the header, before it
// sizes its line offset tables from it.
constexpr int kMaxSide = 1 << 16;
// Rows converted per read, so we never hold the whole picture as half floats.
constexpr int kRowsPerRead = 32;

class MemoryStream : public Imf::IStream {
  public:
    explicit MemoryStream(Bytes data) : Imf::IStream("memory"), data_(data) {}

    bool read(char out[], int count) override {
        if (count < 0 || static_cast<uint64_t>(count) > data_.size() - position_) {
            throw std::runtime_error("unexpected end of file");
        }
        std::memcpy(out, data_.data() + position_, static_cast<size_t>(count));
        position_ += static_cast<uint64_t>(count);
        return position_ < data_.size();
    }
    uint64_t tellg() override { return position_; }
    void seekg(uint64_t position) override {
        if (position > data_.size()) throw std::runtime_error("seek past end of file");
        position_ = position;
    }

  private:
    Bytes data_;
    uint64_t position_ = 0;
};

// The library keeps its size limits process-wide; they are set once and never changed.
void set_library_limits() {
    static std::once_flag once;
    std::call_once(once, [] {
        Imf::Header::setMaxImageSize(kMaxSide, kMaxSide);
        Imf::Header::setMaxTileSize(kMaxSide, kMaxSide);
    });
}

Result<ImageSize> window_size(const Imath::Box2i& window) {
    const int64_t width = int64_t{window.max.x} - window.min.x + 1;
    const int64_t height = int64_t{window.max.y} - window.min.y + 1;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        return invalid_data("OpenEXR: bad data window");
    }
    return ImageSize{static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
}

void convert_row(const Imf::Rgba* pixels, size_t count, uint8_t* out) {
    for (size_t i = 0; i < count; ++i) {
        const Imf::Rgba& pixel = pixels[i];
        *out++ = linear_to_srgb8(pixel.r);
        *out++ = linear_to_srgb8(pixel.g);
        *out++ = linear_to_srgb8(pixel.b);
        *out++ = unit_float_to_8bit(pixel.a);
    }
}

// Reads a band of rows at a time and shrinks the picture to `shown` as they come, so neither
// the half floats nor the full-size RGBA picture are ever held whole.
Result<Decoded> read_pixels(Imf::RgbaInputFile& file, ImageSize size, ImageSize shown) {
    const Imath::Box2i window = file.dataWindow();
    auto sized = window_size(window);
    if (!sized) return sized.error();
    if (sized.value().width != size.width || sized.value().height != size.height) {
        return invalid_data("OpenEXR: header read two ways");
    }
    BoxShrinker canvas(size, shown);
    std::vector<Imf::Rgba> rows;
    std::vector<uint8_t> rgba(size_t{size.width} * 4);
    for (int64_t y0 = window.min.y; y0 <= window.max.y; y0 += kRowsPerRead) {
        const int y1 = static_cast<int>(std::min<int64_t>(y0 + kRowsPerRead - 1, window.max.y));
        rows.assign(static_cast<size_t>(y1 - y0 + 1) * size.width, Imf::Rgba(0, 0, 0, 1));
        file.setFrameBuffer(
            Imf::ComputeBasePointer(rows.data(), Imath::V2i(window.min.x, static_cast<int>(y0)),
                                    size.width),
            1, size.width);
        file.readPixels(static_cast<int>(y0), y1);
        for (size_t first = 0; first < rows.size(); first += size.width) {
            convert_row(rows.data() + first, size.width, rgba.data());
            canvas.fold_row(rgba.data());
        }
    }
    return Decoded{size, canvas.finish()};
}

std::string describe(const std::exception& e) { return std::string("OpenEXR: ") + e.what(); }

}  // namespace

Result<ImageSize> probe_exr(Bytes data) {
    auto header = read_exr_header(data);
    if (!header) return header.error();
    return header.value().size;
}

Result<Decoded> decode_exr(Bytes data, const DecodeRequest& request) {
    auto header = read_exr_header(data);
    if (!header) return header.error();
    const ImageSize size = header.value().size;
    // Decoded as 32-bit float RGB(A), whether the file stores half or float.
    const uint32_t own_bytes = header.value().has_alpha ? 16 : 12;
    if (auto error = check_memory_cap(size.width, size.height, own_bytes, request.memory_cap)) {
        return *error;
    }
    set_library_limits();
    try {
        MemoryStream stream(data);
        Imf::RgbaInputFile file(stream, 0);  // no worker threads
        return read_pixels(file, size,
                           fit_in_box(size, request.target_width, request.target_height));
    } catch (const std::exception& e) {
        return invalid_data(describe(e));
    } catch (...) {
        return invalid_data("OpenEXR: cannot read file");
    }
}

}  // namespace zintara::image
