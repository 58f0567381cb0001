// GIF over giflib: the first frame, placed on the logical screen, with its transparency.

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "image_decoders/box_shrinker.h"
#include "image_decoders/formats.h"
#include "image_decoders/limits.h"

namespace zintara::image {
namespace {

struct Reader {
    Bytes data;
    size_t position = 0;
};

int read_from_memory(GifFileType* gif, GifByteType* out, int wanted) {
    auto* reader = static_cast<Reader*>(gif->UserData);
    const size_t left = reader->data.size() - reader->position;
    const size_t count = std::min(left, static_cast<size_t>(std::max(wanted, 0)));
    std::memcpy(out, reader->data.data() + reader->position, count);
    reader->position += count;
    return static_cast<int>(count);
}

struct GifCloser {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using GifFile = std::unique_ptr<GifFileType, GifCloser>;

struct Frame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    const ColorMapObject* colors = nullptr;
    int transparent = -1;  // palette index shown as transparent, or -1
    ImageSize canvas;
};

Error gif_error(const GifFileType* gif) {
    const char* text = GifErrorString(gif->Error);
    return invalid_data(std::string("GIF: ") + (text != nullptr ? text : "cannot read file"));
}

// Reads the graphics control extension's transparency index, skipping any other extension.
bool read_extension(GifFileType* gif, int& transparent) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
        transparent = (block[1] & 1) != 0 ? block[4] : -1;
    }
    while (block != nullptr) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
    }
    return true;
}

// Walks the records up to the first image descriptor, leaving the reader at its pixel data.
Result<Frame> find_first_frame(GifFileType* gif) {
    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return gif_error(gif);
        if (type == EXTENSION_RECORD_TYPE) {
            if (!read_extension(gif, transparent)) return gif_error(gif);
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            break;
        } else {
            return invalid_data("GIF: no image in file");
        }
    }
    if (DGifGetImageDesc(gif) == GIF_ERROR) return gif_error(gif);
    const GifImageDesc& desc = gif->Image;
    Frame frame{desc.Left,      desc.Top,
                desc.Width,     desc.Height,
                desc.Interlace, desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap,
                transparent,    {}};
    if (frame.left < 0 || frame.top < 0 || frame.width <= 0 || frame.height <= 0) {
        return invalid_data("GIF: empty or misplaced frame");
    }
    if (frame.colors == nullptr) return invalid_data("GIF: no colour table");
    // A logical screen of 0, or one smaller than the frame, grows to hold the frame.
    frame.canvas.width = static_cast<uint32_t>(std::max(gif->SWidth, frame.left + frame.width));
    frame.canvas.height = static_cast<uint32_t>(std::max(gif->SHeight, frame.top + frame.height));
    return frame;
}

GifFile open(Reader& reader) {
    int error = 0;
    return GifFile(DGifOpen(&reader, read_from_memory, &error));
}

// The rows of an interlaced frame arrive in four passes.
std::vector<int> row_order(const Frame& frame) {
    std::vector<int> order;
    order.reserve(static_cast<size_t>(frame.height));
    if (!frame.interlaced) {
        for (int y = 0; y < frame.height; ++y) order.push_back(y);
        return order;
    }
    constexpr int kStart[] = {0, 4, 2, 1};
    constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = kStart[pass]; y < frame.height; y += kStep[pass]) order.push_back(y);
    }
    return order;
}

// Writes a frame row's colours into `out` (the canvas row, from the frame's left edge);
// transparent pixels are left as they are.
void put_row(const Frame& frame, const GifPixelType* line, uint8_t* out) {
    for (int x = 0; x < frame.width; ++x, out += 4) {
        const int index = line[x];
        if (index == frame.transparent) continue;
        if (index < frame.colors->ColorCount) {
            const GifColorType& c = frame.colors->Colors[index];
            out[0] = c.Red;
            out[1] = c.Green;
            out[2] = c.Blue;
        }  // an index past the table shows black, as browsers do
        out[3] = 255;
    }
}

// LZW spends at least two bits on a code and a code stands for at most 4096 pixels, so data
// shorter than this cannot hold the frame: refused before any pixel buffer exists.
bool data_can_hold(const Frame& frame, uint64_t bytes_left) {
    const uint64_t pixels = uint64_t(frame.width) * uint64_t(frame.height);
    return pixels <= (bytes_left * 4 + 1) * 4096;
}

Result<RgbaImage> decode_full_size(GifFileType* gif, const Frame& frame,
                                   const std::stop_token& stop) {
    RgbaImage canvas{frame.canvas.width, frame.canvas.height, {}};
    canvas.pixels.assign(static_cast<size_t>(canvas.width) * canvas.height * 4, 0);
    std::vector<GifPixelType> line(static_cast<size_t>(frame.width));
    for (const int y : row_order(frame)) {
        if (stop.stop_requested()) return cancelled();
        if (DGifGetLine(gif, line.data(), frame.width) == GIF_ERROR) return gif_error(gif);
        put_row(frame, line.data(),
                canvas.pixels.data() +
                    (static_cast<size_t>(frame.top + y) * canvas.width + frame.left) * 4);
    }
    return canvas;
}

// The canvas shrunk to `shown` as the frame's rows arrive; an interlaced frame's rows are
// gathered first (one byte a pixel) since they arrive out of order.
Result<RgbaImage> decode_shrunk(GifFileType* gif, const Frame& frame, ImageSize shown,
                                const std::stop_token& stop) {
    const auto width = static_cast<size_t>(frame.width);
    std::vector<GifPixelType> lines(frame.interlaced ? width * frame.height : width);
    if (frame.interlaced) {
        for (const int y : row_order(frame)) {
            if (stop.stop_requested()) return cancelled();
            if (DGifGetLine(gif, lines.data() + y * width, frame.width) == GIF_ERROR)
                return gif_error(gif);
        }
    }
    BoxShrinker canvas(frame.canvas, shown);
    canvas.fold_empty_rows(static_cast<uint32_t>(frame.top));
    std::vector<uint8_t> row(size_t{frame.canvas.width} * 4);
    uint8_t* frame_part = row.data() + static_cast<size_t>(frame.left) * 4;
    for (int y = 0; y < frame.height; ++y) {
        if (stop.stop_requested()) return cancelled();
        const GifPixelType* line = lines.data();
        if (frame.interlaced) {
            line += y * width;
        } else if (DGifGetLine(gif, lines.data(), frame.width) == GIF_ERROR) {
            return gif_error(gif);
        }
        std::fill(frame_part, frame_part + width * 4, 0);
        put_row(frame, line, frame_part);
        canvas.fold_row(row.data());
    }
    return canvas.finish();
}

}  // namespace

Result<ImageSize> probe_gif(Bytes data) {
    Reader reader{data};
    GifFile gif = open(reader);
    if (!gif) return invalid_data("GIF: not a GIF file");
    auto frame = find_first_frame(gif.get());
    if (!frame) return frame.error();
    return frame.value().canvas;
}

Result<Decoded> decode_gif(Bytes data, const DecodeRequest& request) {
    Reader reader{data};
    GifFile gif = open(reader);
    if (!gif) return invalid_data("GIF: not a GIF file");
    auto found = find_first_frame(gif.get());
    if (!found) return found.error();
    const Frame& frame = found.value();
    if (auto error =
            check_memory_cap(frame.canvas.width, frame.canvas.height, 4, request.memory_cap)) {
        return *error;
    }
    if (!data_can_hold(frame, data.size() - reader.position)) {
        return invalid_data("GIF: the data ends long before the frame does");
    }
    const ImageSize shown = fit_in_box(frame.canvas, request.target_width, request.target_height);
    auto pixels = shown.width == frame.canvas.width && shown.height == frame.canvas.height
                      ? decode_full_size(gif.get(), frame, request.stop)
                      : decode_shrunk(gif.get(), frame, shown, request.stop);
    if (!pixels) return pixels.error();
    return Decoded{frame.canvas, std::move(pixels.value())};
}

}  // namespace zintara::image
