#pragma once
// Full-size rows handed over one at a time, top to bottom, in the samples the file stores: the
// bit depth and channels are kept, so two pictures compared row by row differ wherever their
// stored pixels do. Only a few rows are held at once, and the caller may stop after any row.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "image_decoders/decoded_image.h"

namespace zintara::image {

class ByteSource;

// How each pixel of a row is stored. Samples narrower than a byte come a byte each, with their
// own value (a 1-bit sample is 0 or 1); 16-bit samples are big-endian, two bytes each.
struct SampleForm {
    uint8_t bits = 8;      // per sample, as the file stores it
    uint8_t channels = 0;  // 1 grey, 2 grey and alpha, 3 colour, 4 colour and alpha, or CMYK
    bool operator==(const SampleForm&) const = default;

    size_t pixel_bytes() const { return size_t{channels} * (bits > 8 ? 2 : 1); }
};

class RowReader {
  public:
    virtual ~RowReader() = default;

    ImageSize size() const { return size_; }
    SampleForm form() const { return form_; }
    size_t row_bytes() const { return size_t{size_.width} * form_.pixel_bytes(); }
    // The EXIF block the file carries (the body of a JPEG APP1 Exif segment, PNG's eXIf), if any.
    std::span<const uint8_t> exif() const { return exif_; }
    // How many rows were handed over so far.
    uint32_t rows_read() const { return rows_read_; }

    // Decodes the next row into `out`, which holds row_bytes(). Fails once every row was read.
    std::optional<Error> read_row(uint8_t* out) {
        if (rows_read_ >= size_.height) return invalid_data("no row left to read");
        if (auto error = decode_row(out)) return error;
        ++rows_read_;
        return std::nullopt;
    }

  protected:
    RowReader() = default;
    virtual std::optional<Error> decode_row(uint8_t* out) = 0;

    ImageSize size_;
    SampleForm form_;
    std::vector<uint8_t> exif_;

  private:
    uint32_t rows_read_ = 0;
};

// Row readers over the decoders that can work a row at a time. Each checks the memory cap
// against the whole picture in its stored form (width * height * pixel bytes), as a whole
// decode would, and tests `request.stop` as it goes; the target box is ignored.
Result<std::unique_ptr<RowReader>> png_rows(const ByteSource& source, const DecodeRequest& request);
Result<std::unique_ptr<RowReader>> jpeg_rows(const ByteSource& source,
                                             const DecodeRequest& request);

}  // namespace zintara::image
