#include "compare/same_picture.h"

#include <cstring>
#include <utility>
#include <vector>

#include "image_decoders/picture_rows.h"
#include "picture_files/picture_file.h"

namespace zintara {

namespace {

using image::Format;
using image::Orientation;
using image::RowReader;

// Rows compared between two calls of the gate: the preview waits for at most that many.
constexpr uint32_t kRowsBetweenGates = 256;

PictureMatch failed(const image::Error& error) {
    switch (error.kind) {
        case image::ErrorKind::Cancelled:
            return PictureMatch::Stopped;
        case image::ErrorKind::Limit:
            return PictureMatch::TooLarge;
        default:
            return PictureMatch::NotJudged;
    }
}

// The file at `path`, held open, only while it is the file in the state that was compared.
std::optional<PictureFile> open_unchanged(const std::string& path, const FileState& state) {
    auto file = PictureFile::open(path);
    if (!file || file.value().identity() != state) return std::nullopt;
    return std::optional<PictureFile>(std::move(file.value()));
}

// Same orientation on both sides: equal stored pixels are equal upright pixels, so the rows
// are compared as they are stored, and the first that differs ends the comparison.
PictureMatch compare_rows(RowReader& a, RowReader& b, std::stop_token stop,
                          const std::function<void()>& gate) {
    if (a.size().width != b.size().width || a.size().height != b.size().height) {
        return PictureMatch::Different;
    }
    std::vector<uint8_t> row_a(a.row_bytes());
    std::vector<uint8_t> row_b(b.row_bytes());
    for (uint32_t y = 0; y < a.size().height; ++y) {
        if (gate && y > 0 && y % kRowsBetweenGates == 0) gate();
        if (stop.stop_requested()) return PictureMatch::Stopped;
        if (auto error = a.read_row(row_a.data())) return failed(*error);
        if (auto error = b.read_row(row_b.data())) return failed(*error);
        if (row_a != row_b) return PictureMatch::Different;
    }
    return PictureMatch::Same;
}

image::ImageSize upright_size(image::ImageSize size, Orientation orientation) {
    return image::swaps_axes(orientation) ? image::ImageSize{size.height, size.width} : size;
}

// Every row of a side, turned upright; none when a row does not decode.
image::Result<std::vector<uint8_t>> read_upright(RowReader& rows, Orientation orientation,
                                                 std::stop_token stop) {
    std::vector<uint8_t> stored(rows.row_bytes() * rows.size().height);
    for (uint32_t y = 0; y < rows.size().height; ++y) {
        if (stop.stop_requested()) return image::cancelled();
        if (auto error = rows.read_row(stored.data() + y * rows.row_bytes())) return *error;
    }
    if (orientation == Orientation::Normal) return stored;
    return image::apply_orientation(stored, rows.size().width, rows.size().height,
                                    rows.form().pixel_bytes(), orientation);
}

// Orientations that differ: the stored rows do not line up, so both sides are turned upright
// whole (each within the memory cap, checked when its rows were opened) and then compared.
PictureMatch compare_upright(const image::PictureRows& a, const image::PictureRows& b,
                             std::stop_token stop, const std::function<void()>& gate) {
    const image::ImageSize size_a = upright_size(a.rows->size(), a.orientation);
    const image::ImageSize size_b = upright_size(b.rows->size(), b.orientation);
    if (size_a.width != size_b.width || size_a.height != size_b.height) {
        return PictureMatch::Different;
    }
    if (gate) gate();
    const auto upright_a = read_upright(*a.rows, a.orientation, stop);
    if (!upright_a) return failed(upright_a.error());
    if (gate) gate();
    const auto upright_b = read_upright(*b.rows, b.orientation, stop);
    if (!upright_b) return failed(upright_b.error());
    return upright_a.value() == upright_b.value() ? PictureMatch::Same : PictureMatch::Different;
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
                              const std::function<void()>& gate, uint64_t memory_cap,
                              PictureRowsRead* rows_read) {
    if (!judged_as_picture(path_a)) return PictureMatch::NotJudged;
    const Format format = *image::format_from_path(path_a);
    // The files stay open while their rows are read: the decoders read them piece by piece.
    const auto file_a = open_unchanged(path_a, a);
    if (!file_a) return PictureMatch::NotJudged;
    const auto file_b = open_unchanged(path_b, b);
    if (!file_b) return PictureMatch::NotJudged;

    const image::DecodeRequest request{0, 0, memory_cap, stop};
    const auto open = [&](const PictureFile& file) -> image::Result<image::PictureRows> {
        if (gate) gate();
        if (stop.stop_requested()) return image::cancelled();
        return image::open_rows(format, file, request);
    };
    auto side_a = open(*file_a);
    if (!side_a) return failed(side_a.error());
    auto side_b = open(*file_b);
    if (!side_b) return failed(side_b.error());
    const image::PictureRows& picture_a = side_a.value();
    const image::PictureRows& picture_b = side_b.value();

    PictureMatch match = PictureMatch::Different;
    if (picture_a.rows->form() != picture_b.rows->form()) {
        match = PictureMatch::Different;
    } else if (picture_a.orientation == picture_b.orientation) {
        match = compare_rows(*picture_a.rows, *picture_b.rows, stop, gate);
    } else {
        match = compare_upright(picture_a, picture_b, stop, gate);
    }
    if (rows_read) *rows_read = {picture_a.rows->rows_read(), picture_b.rows->rows_read()};
    return match;
}

}  // namespace zintara
