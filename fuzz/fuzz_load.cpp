// The whole load path over every format: the input's last byte picks the format, the rest is
// the file. Probe, decode into a box (streamed where the format allows), shrink to a preview box,
// and read every pixel so the sanitizers see any bad buffer. Where the format decodes row by row,
// the rows in their stored form are read too, as the picture comparison reads them.

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <utility>
#include <vector>

#include "image_decoders/box_shrinker.h"
#include "image_decoders/dispatch.h"
#include "image_decoders/picture_rows.h"
#include "image_decoders/resize.h"

namespace {

using zintara::image::Format;

constexpr unsigned kFormatCount = static_cast<unsigned>(Format::Avif) + 1;

// Checks the buffer matches its size and reads all of it.
uint32_t touch(const zintara::image::RgbaImage& image) {
    if (image.pixels.size() != size_t{image.width} * image.height * 4) std::abort();
    uint32_t sum = 0;
    for (const uint8_t value : image.pixels) sum += value;
    return sum;
}

// Reads every row the file's stored samples give, and all of each row.
uint32_t touch_rows(Format format, zintara::image::Bytes file) {
    if (!zintara::image::decodes_row_by_row(format)) return 0;
    const zintara::image::MemorySource source(file);
    zintara::image::DecodeRequest request;
    request.memory_cap = 4u << 20;
    auto opened = zintara::image::open_rows(format, source, request);
    if (!opened.ok()) return 0;
    zintara::image::RowReader& rows = *opened.value().rows;
    std::vector<uint8_t> row(rows.row_bytes());
    uint32_t sum = 0;
    for (uint32_t y = 0; y < rows.size().height; ++y) {
        if (rows.read_row(row.data())) break;
        for (const uint8_t value : row) sum += value;
    }
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const auto format = static_cast<Format>(data[size - 1] % kFormatCount);
    const zintara::image::Bytes file(data, size - 1);
    volatile uint32_t row_sum = touch_rows(format, file);
    (void)row_sum;

    const auto probed = zintara::image::probe(format, file);
    // The box varies with the input's length, so streamed decodes into tiny boxes, boxes
    // unbounded one way and full-size decodes all get their turn without spending input bytes.
    constexpr uint32_t kBoxes[][2] = {{40, 30}, {7, 0}, {0, 5}, {0, 0}, {1, 1}};
    const auto& box = kBoxes[size % std::size(kBoxes)];
    zintara::image::DecodeRequest request;
    request.target_width = box[0];
    request.target_height = box[1];
    request.memory_cap = 4u << 20;  // small, so each run is quick; the paths are the same
    auto decoded = zintara::image::decode(format, file, request);
    if (!decoded.ok()) return 0;

    const auto& size_seen = decoded.value().size;
    const auto& rgba = decoded.value().rgba;
    if (rgba.width == 0 || rgba.height == 0 || rgba.width > size_seen.width ||
        rgba.height > size_seen.height) {
        std::abort();
    }
    // The result fits the box, at the box rule's size (a reduced-scale decode shrunk again
    // may round one pixel apart).
    if ((box[0] != 0 && rgba.width > box[0]) || (box[1] != 0 && rgba.height > box[1])) std::abort();
    const auto fit = zintara::image::fit_in_box(size_seen, box[0], box[1]);
    if (rgba.width + 1 < fit.width || rgba.width > fit.width + 1 || rgba.height + 1 < fit.height ||
        rgba.height > fit.height + 1) {
        std::abort();
    }
    // Whatever the probe reports must be what the decode reports.
    if (probed.ok() &&
        (probed.value().width != size_seen.width || probed.value().height != size_seen.height)) {
        std::abort();
    }
    volatile uint32_t sink = touch(rgba);
    const auto preview = zintara::image::downscale_to_fit(std::move(decoded.value().rgba), 32, 24);
    if (preview.width > 32 || preview.height > 24) std::abort();
    sink = sink + touch(preview);
    (void)sink;
    return 0;
}
