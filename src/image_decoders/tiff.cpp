// TIFF over libtiff, read from its source piece by piece: the first directory. Grey, RGB and
// palette pictures are read strip by strip or tile by tile in their own layout and shrunk into the
// box as the rows arrive; other photometrics (YCbCr, CMYK, LogLuv...) go through libtiff's RGBA
// reader, a band of rows at a time.

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image_decoders/box_shrinker.h"
#include "image_decoders/byte_source.h"
#include "image_decoders/formats.h"
#include "image_decoders/library_budget.h"
#include "image_decoders/limits.h"
#include "image_decoders/tiff_pixels.h"

namespace zintara::image {
namespace {

// libtiff's view of the source: a file position, and the source's own error when a read fails.
struct Handle {
    const ByteSource* source;
    uint64_t position = 0;
    std::optional<Error> read_error;
};

tmsize_t read_proc(thandle_t opaque, void* out, tmsize_t wanted) {
    auto* handle = static_cast<Handle*>(opaque);
    if (wanted <= 0) return 0;
    auto got = handle->source->read_at(handle->position, static_cast<uint8_t*>(out),
                                       static_cast<size_t>(wanted));
    if (!got) {
        handle->read_error = got.error();
        return -1;
    }
    handle->position += got.value();
    return static_cast<tmsize_t>(got.value());
}

tmsize_t write_proc(thandle_t, void*, tmsize_t) { return -1; }

toff_t seek_proc(thandle_t opaque, toff_t offset, int whence) {
    auto* handle = static_cast<Handle*>(opaque);
    uint64_t base = 0;
    if (whence == SEEK_CUR) base = handle->position;
    if (whence == SEEK_END) base = handle->source->size();
    if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
    handle->position = base + offset;  // past the end is allowed; reads there return nothing
    return handle->position;
}

int close_proc(thandle_t) { return 0; }

toff_t size_proc(thandle_t opaque) { return static_cast<Handle*>(opaque)->source->size(); }

// Never mapped: strips are read as they are needed.
int map_proc(thandle_t, void**, toff_t*) { return 0; }

void unmap_proc(thandle_t, void*, toff_t) {}

// Keeps libtiff's last message for our error instead of printing it.
int keep_message(TIFF*, void* user_data, const char*, const char* format, va_list args) {
    auto* message = static_cast<std::string*>(user_data);
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    *message = text;
    return 1;
}

int drop_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using Tiff = std::unique_ptr<TIFF, TiffCloser>;

struct OptionsDeleter {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

struct Opened {
    explicit Opened(const ByteSource& source) : handle{&source, 0, std::nullopt} {}

    Handle handle;
    std::string message;
    Tiff tif;
};

// libtiff keeps a pointer to `opened.handle`, so `opened` must stay where it is.
bool open(Opened& opened, uint64_t memory_cap) {
    std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
    if (!options) return false;
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), keep_message, &opened.message);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), drop_warning, nullptr);
    // libtiff's own cap on any one allocation (strip buffers, tag arrays).
    TIFFOpenOptionsSetMaxSingleMemAlloc(
        options.get(), static_cast<tmsize_t>(std::min<uint64_t>(memory_cap, INT64_MAX)));
    // Never mapped; the strip and tile tables are read when a strip or tile is, so reading
    // the size touches only the directory.
    opened.tif.reset(TIFFClientOpenExt("source", "rmO", &opened.handle, read_proc, write_proc,
                                       seek_proc, close_proc, size_proc, map_proc, unmap_proc,
                                       options.get()));
    return opened.tif != nullptr;
}

Error tiff_error(const Opened& opened, const char* fallback) {
    if (opened.handle.read_error) return *opened.handle.read_error;
    return invalid_data("TIFF: " +
                        (opened.message.empty() ? std::string(fallback) : opened.message));
}

Result<ImageSize> read_size(const Opened& opened) {
    uint32_t width = 0;
    uint32_t height = 0;
    if (!TIFFGetField(opened.tif.get(), TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(opened.tif.get(), TIFFTAG_IMAGELENGTH, &height) || width == 0 ||
        height == 0) {
        return invalid_data("TIFF: no image size");
    }
    return ImageSize{width, height};
}

// Bytes per pixel as stored: samples times bytes per sample; a palette counts as RGB8.
uint32_t own_bytes_per_pixel(TIFF* tif) {
    uint16_t samples = 1;
    uint16_t bits = 1;
    uint16_t photometric = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    if (TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) &&
        photometric == PHOTOMETRIC_PALETTE) {
        return 3;
    }
    return std::max<uint32_t>(samples, 1) * std::max<uint32_t>((bits + 7u) / 8u, 1);
}

// A limit on buffers the file's own layout asks of us: one tile, or one band of rows. A tile
// may overhang the picture, but not by so much that it is mostly waste.
constexpr uint64_t kBufferFloor = 16u << 20;
constexpr uint64_t kRgbaBandBytes = 16u << 20;

bool wasteful(uint64_t buffer_bytes, uint64_t useful_bytes) {
    return buffer_bytes > kBufferFloor && buffer_bytes / 2 > useful_bytes;
}

Error too_big_buffer() {
    return Error{ErrorKind::Limit, "TIFF: a tile or strip is far larger than the picture"};
}

// How much one compressed byte can give at most, per compression scheme, so a file whose data
// ends before the picture does fails before any row is decoded. 0: no useful bound.
uint64_t max_expansion(uint16_t compression) {
    switch (compression) {
        case COMPRESSION_NONE:
            return 1;
        case COMPRESSION_PACKBITS:
            return 64;  // two bytes give at most 128
        case COMPRESSION_ADOBE_DEFLATE:
        case COMPRESSION_DEFLATE:
            return 1032;
        case COMPRESSION_LZW:
            return 4096;  // a 9- to 12-bit code gives at most one table entry's 4096 bytes
        default:
            return 0;
    }
}

std::optional<Error> check_data_suffices(TIFF* tif, uint64_t file_size, uint64_t needed) {
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    const uint64_t expansion = max_expansion(compression);
    if (expansion == 0) return std::nullopt;
    uint64_t available = 0;
    const uint32_t chunks = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    for (uint32_t i = 0; i < chunks; ++i) {
        const uint64_t offset = TIFFGetStrileOffset(tif, i);
        const uint64_t count = TIFFGetStrileByteCount(tif, i);
        if (offset < file_size) available += std::min(count, file_size - offset);
    }
    if (available > needed / expansion) return std::nullopt;
    if (available * expansion >= needed) return std::nullopt;
    return invalid_data("TIFF: the data ends before the picture does");
}

// The layouts read directly; nullopt sends the picture to libtiff's RGBA reader.
std::optional<TiffPixelLayout> direct_layout(TIFF* tif) {
    uint16_t photometric = 0;
    uint16_t bits = 1, samples = 1, format = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG;
    uint16_t compression = COMPRESSION_NONE;
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) return std::nullopt;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    if (format != SAMPLEFORMAT_UINT || compression == COMPRESSION_OJPEG ||
        (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16)) {
        return std::nullopt;
    }
    TiffPixelLayout layout;
    switch (photometric) {
        case PHOTOMETRIC_MINISBLACK:
            layout.colour = TiffColour::Grey;
            break;
        case PHOTOMETRIC_MINISWHITE:
            layout.colour = TiffColour::GreyInverted;
            break;
        case PHOTOMETRIC_RGB:
            layout.colour = TiffColour::Rgb;
            break;
        case PHOTOMETRIC_PALETTE:
            layout.colour = TiffColour::Palette;
            break;
        default:
            return std::nullopt;
    }
    const uint32_t colour_samples = layout.colour == TiffColour::Rgb ? 3 : 1;
    if (samples < colour_samples) return std::nullopt;
    layout.bits = bits;
    layout.samples = samples;
    layout.separate_planes = planar == PLANARCONFIG_SEPARATE && samples > 1;
    if (layout.colour == TiffColour::Palette) {
        uint16_t* red = nullptr;
        uint16_t* green = nullptr;
        uint16_t* blue = nullptr;
        if (bits > 8 || samples != 1 || !TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue)) {
            return std::nullopt;
        }
        const size_t entries = size_t{1} << bits;
        layout.palette = {std::vector<uint16_t>(red, red + entries),
                          std::vector<uint16_t>(green, green + entries),
                          std::vector<uint16_t>(blue, blue + entries)};
    }
    uint16_t extra_count = 0;
    uint16_t* extra_types = nullptr;
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extra_count, &extra_types);
    if (samples > colour_samples) {
        if (extra_count > 0 && extra_types[0] == EXTRASAMPLE_ASSOCALPHA) {
            layout.alpha = TiffAlpha::Associated;
        } else if (extra_count > 0 && extra_types[0] == EXTRASAMPLE_UNASSALPHA) {
            layout.alpha = TiffAlpha::Straight;
        } else if (extra_count == 0 && layout.colour == TiffColour::Rgb && samples == 4) {
            layout.alpha = TiffAlpha::Associated;  // as libtiff reads an untagged fourth sample
        }
    }
    return layout;
}

// Each plane of a picture stored one plane per sample is read through a handle of its own, so
// every handle decodes its strips from the top, once.
struct PlaneReaders {
    std::vector<std::unique_ptr<Opened>> extra;
    std::vector<TIFF*> handles;
};

bool open_plane_readers(Opened& first, uint32_t planes, uint64_t memory_cap,
                        PlaneReaders& readers) {
    readers.handles.push_back(first.tif.get());
    for (uint32_t p = 1; p < planes; ++p) {
        auto opened = std::make_unique<Opened>(*first.handle.source);
        if (!open(*opened, memory_cap)) return false;
        readers.handles.push_back(opened->tif.get());
        readers.extra.push_back(std::move(opened));
    }
    return true;
}

// Converts one row (a pointer per plane) and folds it; plain 8-bit RGB needs no conversion.
class RowFolder {
  public:
    RowFolder(const TiffPixelLayout& layout, ImageSize size, const DecodeRequest& request)
        : converter_(layout),
          plain_rgb_(layout.colour == TiffColour::Rgb && layout.bits == 8 && layout.samples == 3 &&
                     !layout.separate_planes),
          width_(size.width),
          shrinker_(size, request.target_width, request.target_height) {}

    void fold(const uint8_t* const* planes) {
        if (plain_rgb_) return shrinker_.fold_rgb_row(planes[0]);
        if (converter_.gives_grey()) {
            grey_.resize(width_);
            converter_.convert_grey(planes[0], width_, grey_.data());
            return shrinker_.fold_grey_row(grey_.data());
        }
        converter_.convert(planes, width_, shrinker_.next_row());
        shrinker_.fold_row();
    }
    RgbaImage finish() { return shrinker_.finish(); }

  private:
    TiffRowConverter converter_;
    bool plain_rgb_;
    uint32_t width_;
    BoxShrinker shrinker_;
    std::vector<uint8_t> grey_;
};

// Strips of a modest size are decoded whole; a strip of many megabytes (often the whole
// picture in one) is read a row at a time.
constexpr uint64_t kWholeStripBytes = 4u << 20;

Result<RgbaImage> read_whole_strips(Opened& opened, ImageSize size, const TiffPixelLayout& layout,
                                    const DecodeRequest& request) {
    TIFF* tif = opened.tif.get();
    const uint32_t planes = layout.separate_planes ? layout.samples : 1;
    uint32_t rows_per_strip = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rows_per_strip);
    rows_per_strip = std::clamp<uint32_t>(rows_per_strip, 1, size.height);
    const size_t row_bytes = static_cast<size_t>(TIFFScanlineSize64(tif));
    const size_t strip_bytes = row_bytes * rows_per_strip;
    const uint32_t strips_per_plane = (size.height - 1) / rows_per_strip + 1;
    std::vector<uint8_t> strips(strip_bytes * planes);
    std::vector<const uint8_t*> plane_rows(planes);
    RowFolder folder(layout, size, request);
    for (uint32_t strip = 0; strip < strips_per_plane; ++strip) {
        if (request.stop.stop_requested()) return cancelled();
        const uint32_t top = strip * rows_per_strip;
        const uint32_t rows = std::min(rows_per_strip, size.height - top);
        for (uint32_t p = 0; p < planes; ++p) {
            // A short strip is an error: its missing rows would be left over from the last one.
            const tmsize_t wanted = static_cast<tmsize_t>(row_bytes * rows);
            if (TIFFReadEncodedStrip(tif, strip + p * strips_per_plane,
                                     strips.data() + strip_bytes * p, wanted) != wanted) {
                return tiff_error(opened, "cannot read a strip");
            }
        }
        for (uint32_t r = 0; r < rows; ++r) {
            for (uint32_t p = 0; p < planes; ++p) {
                plane_rows[p] = strips.data() + strip_bytes * p + row_bytes * r;
            }
            folder.fold(plane_rows.data());
        }
    }
    return folder.finish();
}

Result<RgbaImage> read_strips(Opened& opened, ImageSize size, const TiffPixelLayout& layout,
                              const DecodeRequest& request) {
    const uint32_t planes = layout.separate_planes ? layout.samples : 1;
    const uint64_t strip_bytes = static_cast<uint64_t>(TIFFStripSize64(opened.tif.get()));
    if (strip_bytes > 0 && strip_bytes * planes <= kWholeStripBytes) {
        return read_whole_strips(opened, size, layout, request);
    }
    PlaneReaders readers;
    if (!open_plane_readers(opened, planes, request.memory_cap, readers)) {
        return tiff_error(opened, "cannot open a plane");
    }
    const tmsize_t row_bytes = TIFFScanlineSize(opened.tif.get());
    if (row_bytes <= 0) return tiff_error(opened, "no scanline size");
    std::vector<uint8_t> rows(static_cast<size_t>(row_bytes) * planes);
    std::vector<const uint8_t*> plane_rows(planes);
    for (uint32_t p = 0; p < planes; ++p) plane_rows[p] = rows.data() + size_t(row_bytes) * p;
    RowFolder folder(layout, size, request);
    for (uint32_t y = 0; y < size.height; ++y) {
        if (request.stop.stop_requested()) return cancelled();
        for (uint32_t p = 0; p < planes; ++p) {
            if (TIFFReadScanline(readers.handles[p], rows.data() + size_t(row_bytes) * p, y,
                                 static_cast<uint16_t>(p)) < 0) {
                return tiff_error(opened, "cannot read a row");
            }
        }
        folder.fold(plane_rows.data());
    }
    return folder.finish();
}

// A band of tiles is gathered into rows of the picture's width (rounded up to whole tiles),
// which are then converted and folded one by one.
Result<RgbaImage> read_tiles(Opened& opened, ImageSize size, const TiffPixelLayout& layout,
                             const DecodeRequest& request) {
    TIFF* tif = opened.tif.get();
    uint32_t tile_width = 0, tile_height = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tile_width);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &tile_height);
    const uint64_t tile_row_bytes = static_cast<uint64_t>(TIFFTileRowSize64(tif));
    const uint64_t tile_bytes = static_cast<uint64_t>(TIFFTileSize64(tif));
    const uint32_t planes = layout.separate_planes ? layout.samples : 1;
    const uint32_t plane_samples = layout.separate_planes ? 1 : layout.samples;
    if (tile_width == 0 || tile_height == 0 || tile_bytes == 0 ||
        tile_row_bytes * 8 != uint64_t{tile_width} * plane_samples * layout.bits) {
        return invalid_data("TIFF: unusable tile size");
    }
    const uint64_t useful =
        (uint64_t{std::min(tile_width, size.width)} * plane_samples * layout.bits + 7) / 8 *
        std::min(tile_height, size.height);
    if (wasteful(tile_bytes, useful)) return too_big_buffer();
    const uint32_t across = (size.width - 1) / tile_width + 1;
    const size_t band_row_bytes = static_cast<size_t>(tile_row_bytes) * across;
    std::vector<uint8_t> tile(static_cast<size_t>(tile_bytes));
    std::vector<uint8_t> band(band_row_bytes * tile_height * planes);
    std::vector<const uint8_t*> plane_rows(planes);
    RowFolder folder(layout, size, request);
    for (uint32_t top = 0; top < size.height; top += tile_height) {
        for (uint32_t p = 0; p < planes; ++p) {
            uint8_t* plane_band = band.data() + band_row_bytes * tile_height * p;
            for (uint32_t t = 0; t < across; ++t) {
                if (request.stop.stop_requested()) return cancelled();
                const uint32_t index =
                    TIFFComputeTile(tif, t * tile_width, top, 0, static_cast<uint16_t>(p));
                if (TIFFReadEncodedTile(tif, index, tile.data(),
                                        static_cast<tmsize_t>(tile_bytes)) < 0) {
                    return tiff_error(opened, "cannot read a tile");
                }
                for (uint32_t r = 0; r < tile_height; ++r) {
                    std::memcpy(plane_band + band_row_bytes * r + tile_row_bytes * t,
                                tile.data() + tile_row_bytes * r, tile_row_bytes);
                }
            }
        }
        const uint32_t rows = std::min(tile_height, size.height - top);
        for (uint32_t r = 0; r < rows; ++r) {
            for (uint32_t p = 0; p < planes; ++p) {
                plane_rows[p] = band.data() + band_row_bytes * (tile_height * p + r);
            }
            folder.fold(plane_rows.data());
        }
    }
    return folder.finish();
}

Result<RgbaImage> read_direct(Opened& opened, ImageSize size, const TiffPixelLayout& layout,
                              const DecodeRequest& request) {
    TIFF* tif = opened.tif.get();
    const uint32_t planes = layout.separate_planes ? layout.samples : 1;
    const uint64_t row_bytes = static_cast<uint64_t>(TIFFScanlineSize64(tif));
    if (auto error = check_data_suffices(tif, opened.handle.source->size(),
                                         row_bytes * planes * size.height)) {
        return *error;
    }
    return TIFFIsTiled(tif) ? read_tiles(opened, size, layout, request)
                            : read_strips(opened, size, layout, request);
}

// libtiff's RGBA reader hands back alpha premultiplied for colour images in any case, and for
// grey images only when the file stores it that way.
bool output_is_premultiplied(const TIFFRGBAImage& image) {
    if (image.alpha == 0) return false;
    if (image.alpha == EXTRASAMPLE_ASSOCALPHA) return true;
    return image.photometric != PHOTOMETRIC_MINISBLACK &&
           image.photometric != PHOTOMETRIC_MINISWHITE;
}

void store_row(const uint32_t* packed_row, uint32_t width, bool premultiplied, uint8_t* p) {
    for (uint32_t x = 0; x < width; ++x) {
        const uint32_t packed = packed_row[x];
        const uint32_t a = TIFFGetA(packed);
        uint32_t rgb[3] = {TIFFGetR(packed), TIFFGetG(packed), TIFFGetB(packed)};
        if (premultiplied) {
            for (uint32_t& c : rgb) c = a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a);
        }
        *p++ = static_cast<uint8_t>(rgb[0]);
        *p++ = static_cast<uint8_t>(rgb[1]);
        *p++ = static_cast<uint8_t>(rgb[2]);
        *p++ = static_cast<uint8_t>(a);
    }
}

struct RgbaReader {
    TIFFRGBAImage image{};
    bool begun = false;
    ~RgbaReader() {
        if (begun) TIFFRGBAImageEnd(&image);
    }
};

// libtiff's RGBA reader, a band of strips or tiles at a time. Asked for the file's own
// orientation it never flips, so rows come back as stored (the dispatch turns the picture
// upright) and every picture can be read in bands.
Result<RgbaImage> read_through_rgba(Opened& opened, ImageSize size, const DecodeRequest& request) {
    TIFF* tif = opened.tif.get();
    char reason[1024] = "";
    RgbaReader reader;
    if (!TIFFRGBAImageOK(tif, reason) || !TIFFRGBAImageBegin(&reader.image, tif, 1, reason)) {
        return invalid_data(std::string("TIFF: ") + reason);
    }
    reader.begun = true;
    reader.image.req_orientation = reader.image.orientation;
    if (reader.image.width != size.width || reader.image.height != size.height) {
        return invalid_data("TIFF: inconsistent size");
    }
    uint32_t chunk_rows = 0;
    if (!(TIFFIsTiled(tif) ? TIFFGetField(tif, TIFFTAG_TILELENGTH, &chunk_rows)
                           : TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &chunk_rows)) ||
        chunk_rows == 0) {
        chunk_rows = size.height;
    }
    // Whole strips or tiles per band, as the reader decodes each one it touches afresh.
    const uint64_t rows_in_budget =
        std::max<uint64_t>(1, kRgbaBandBytes / (uint64_t{size.width} * 4));
    const uint32_t band = static_cast<uint32_t>(std::min<uint64_t>(
        size.height, std::max<uint64_t>(chunk_rows, rows_in_budget / chunk_rows * chunk_rows)));
    // A band is whole strips: one strip of a tall, wide picture can be far beyond the budget.
    if (auto error = check_library_buffers(uint64_t{size.width} * band * 4, request)) {
        return *error;
    }
    const bool premultiplied = output_is_premultiplied(reader.image);
    std::vector<uint32_t> raster(size_t{size.width} * band);
    BoxShrinker shrinker(size, request.target_width, request.target_height);
    for (uint32_t top = 0; top < size.height; top += band) {
        if (request.stop.stop_requested()) return cancelled();
        const uint32_t rows = std::min(band, size.height - top);
        reader.image.row_offset = static_cast<int>(top);
        if (!TIFFRGBAImageGet(&reader.image, raster.data(), size.width, rows)) {
            return tiff_error(opened, "cannot read pixels");
        }
        for (uint32_t r = 0; r < rows; ++r) {
            store_row(raster.data() + size_t{r} * size.width, size.width, premultiplied,
                      shrinker.next_row());
            shrinker.fold_row();
        }
    }
    return shrinker.finish();
}

}  // namespace

Result<ImageSize> probe_tiff(const ByteSource& source) {
    Opened opened(source);
    if (!open(opened, kMemoryCap)) return tiff_error(opened, "not a TIFF file");
    return read_size(opened);
}

unsigned tiff_orientation(const ByteSource& source) {
    Opened opened(source);
    if (!open(opened, kMemoryCap)) return 1;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    if (!TIFFGetField(opened.tif.get(), TIFFTAG_ORIENTATION, &orientation)) return 1;
    return orientation;
}

Result<Decoded> decode_tiff(const ByteSource& source, const DecodeRequest& request) {
    Opened opened(source);
    if (!open(opened, request.memory_cap)) return tiff_error(opened, "not a TIFF file");
    auto read = read_size(opened);
    if (!read) return read.error();
    const ImageSize size = read.value();
    TIFF* tif = opened.tif.get();
    if (auto error = check_memory_cap(size.width, size.height, own_bytes_per_pixel(tif),
                                      request.memory_cap)) {
        return *error;
    }
    const auto layout = direct_layout(tif);
    auto pixels = layout ? read_direct(opened, size, *layout, request)
                         : read_through_rgba(opened, size, request);
    if (!pixels) return pixels.error();
    return Decoded{size, std::move(pixels.value())};
}

Result<ImageSize> probe_tiff(Bytes data) { return probe_tiff(MemorySource(data)); }

unsigned tiff_orientation(Bytes data) { return tiff_orientation(MemorySource(data)); }

Result<Decoded> decode_tiff(Bytes data, const DecodeRequest& request) {
    return decode_tiff(MemorySource(data), request);
}

}  // namespace zintara::image
