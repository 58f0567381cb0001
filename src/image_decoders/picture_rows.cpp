/*
 * Opens a picture as a RowReader paired with its orientation. PNG and JPEG readers come from their
 * own decoders, while other formats are decoded whole and wrapped in WholeRows, so callers pull
 * rows the same way in both cases.
 */
#include "image_decoders/picture_rows.h"

#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "image_decoders/dispatch.h"

namespace zintara::image {
namespace {

// Rows served from a picture decoded whole.
class WholeRows final : public RowReader {
  public:
    explicit WholeRows(RgbaImage image) : pixels_(std::move(image.pixels)) {
        size_ = {image.width, image.height};
        form_ = {8, 4};
    }

  private:
    std::optional<Error> decode_row(uint8_t* out) override {
        // rows_read() doubles as the index of the row wanted, so it must still exclude the current
        // row here: 0 for the first.
        std::memcpy(out, pixels_.data() + size_t{rows_read()} * row_bytes(), row_bytes());
        return std::nullopt;
    }

    std::vector<uint8_t> pixels_;
};

Result<PictureRows> with_orientation(Result<std::unique_ptr<RowReader>> opened) {
    if (!opened) return opened.error();
    PictureRows picture{std::move(opened.value()), Orientation::Normal};
    // The reader has already met the EXIF block, so the file is not searched again; an empty one
    // leaves Normal.
    if (!picture.rows->exif().empty()) {
        picture.orientation = orientation_from_exif(picture.rows->exif());
    }
    return picture;
}

}  // namespace

bool decodes_row_by_row(Format format) { return format == Format::Png || format == Format::Jpeg; }

Result<PictureRows> open_rows(Format format, const ByteSource& source,
                              const DecodeRequest& request) {
    if (format == Format::Png) return with_orientation(png_rows(source, request));
    if (format == Format::Jpeg) return with_orientation(jpeg_rows(source, request));
    auto bytes = read_whole(source);
    if (!bytes) return bytes.error();
    // Drops the caller's target box, since rows are promised at full size, but keeps its memory
    // cap and stop token.
    const DecodeRequest full_size{0, 0, request.memory_cap, request.stop};
    auto decoded = decode(format, bytes.value().span(), full_size);
    if (!decoded) return decoded.error();
    const Orientation orientation = read_orientation(format, bytes.value().span());
    return PictureRows{std::make_unique<WholeRows>(std::move(decoded.value().rgba)), orientation};
}

}  // namespace zintara::image
