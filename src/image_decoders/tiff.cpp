// TIFF over libtiff, read from memory: the first directory, through libtiff's RGBA reader,
// which handles every photometric, bit depth, planar layout and compression it knows.

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "image_decoders/formats.h"
#include "image_decoders/limits.h"

namespace zintara::image {
namespace {

struct Memory {
    Bytes data;
    uint64_t position = 0;
};

tmsize_t read_proc(thandle_t handle, void* out, tmsize_t wanted) {
    auto* memory = static_cast<Memory*>(handle);
    if (wanted <= 0 || memory->position >= memory->data.size()) return 0;
    const uint64_t count =
        std::min<uint64_t>(static_cast<uint64_t>(wanted), memory->data.size() - memory->position);
    std::memcpy(out, memory->data.data() + memory->position, count);
    memory->position += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t write_proc(thandle_t, void*, tmsize_t) { return -1; }

toff_t seek_proc(thandle_t handle, toff_t offset, int whence) {
    auto* memory = static_cast<Memory*>(handle);
    uint64_t base = 0;
    if (whence == SEEK_CUR) base = memory->position;
    if (whence == SEEK_END) base = memory->data.size();
    if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
    memory->position = base + offset;  // past the end is allowed; reads there return nothing
    return memory->position;
}

int close_proc(thandle_t) { return 0; }

toff_t size_proc(thandle_t handle) { return static_cast<Memory*>(handle)->data.size(); }

int map_proc(thandle_t handle, void** base, toff_t* size) {
    auto* memory = static_cast<Memory*>(handle);
    *base = const_cast<uint8_t*>(memory->data.data());  // libtiff only reads a mapped file
    *size = memory->data.size();
    return 1;
}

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
    Memory memory;
    std::string message;
    Tiff tif;
};

// The handle reads from `opened->memory`, so `opened` must stay where it is.
bool open(Opened& opened, uint64_t memory_cap) {
    std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
    if (!options) return false;
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), keep_message, &opened.message);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), drop_warning, nullptr);
    // libtiff's own cap on any one allocation (strip buffers, tag arrays).
    TIFFOpenOptionsSetMaxSingleMemAlloc(
        options.get(), static_cast<tmsize_t>(std::min<uint64_t>(memory_cap, INT64_MAX)));
    opened.tif.reset(TIFFClientOpenExt("memory", "r", &opened.memory, read_proc, write_proc,
                                       seek_proc, close_proc, size_proc, map_proc, unmap_proc,
                                       options.get()));
    return opened.tif != nullptr;
}

Error tiff_error(const Opened& opened, const char* fallback) {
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

// libtiff's RGBA reader hands back alpha premultiplied for colour images in any case, and for
// grey images only when the file stores it that way.
bool output_is_premultiplied(const TIFFRGBAImage& image) {
    if (image.alpha == 0) return false;
    if (image.alpha == EXTRASAMPLE_ASSOCALPHA) return true;
    return image.photometric != PHOTOMETRIC_MINISBLACK &&
           image.photometric != PHOTOMETRIC_MINISWHITE;
}

void store_pixels(const std::vector<uint32_t>& raster, bool premultiplied, RgbaImage& out) {
    uint8_t* p = out.pixels.data();
    for (const uint32_t packed : raster) {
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

}  // namespace

Result<ImageSize> probe_tiff(Bytes data) {
    Opened opened{{data}, {}, {}};
    if (!open(opened, kMemoryCap)) return tiff_error(opened, "not a TIFF file");
    return read_size(opened);
}

unsigned tiff_orientation(Bytes data) {
    Opened opened{{data}, {}, {}};
    if (!open(opened, kMemoryCap)) return 1;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    if (!TIFFGetField(opened.tif.get(), TIFFTAG_ORIENTATION, &orientation)) return 1;
    return orientation;
}

Result<Decoded> decode_tiff(Bytes data, const DecodeRequest& request) {
    Opened opened{{data}, {}, {}};
    if (!open(opened, request.memory_cap)) return tiff_error(opened, "not a TIFF file");
    auto read = read_size(opened);
    if (!read) return read.error();
    const ImageSize size = read.value();
    TIFF* tif = opened.tif.get();
    if (auto error = check_memory_cap(size.width, size.height, own_bytes_per_pixel(tif),
                                      request.memory_cap)) {
        return *error;
    }
    char reason[1024] = "";
    TIFFRGBAImage image{};
    if (!TIFFRGBAImageOK(tif, reason) || !TIFFRGBAImageBegin(&image, tif, 1, reason)) {
        return invalid_data(std::string("TIFF: ") + reason);
    }
    // Rows as stored: the dispatch turns every format's pictures upright the same way.
    image.req_orientation = image.orientation;
    std::vector<uint32_t> raster;
    int ok = 0;
    if (image.width == size.width && image.height == size.height) {
        raster.resize(static_cast<size_t>(size.width) * size.height);
        ok = TIFFRGBAImageGet(&image, raster.data(), size.width, size.height);
    }
    const bool premultiplied = output_is_premultiplied(image);
    TIFFRGBAImageEnd(&image);
    if (!ok) return tiff_error(opened, "cannot read pixels");
    Decoded decoded{size, {size.width, size.height, {}}};
    decoded.rgba.pixels.resize(raster.size() * 4);
    store_pixels(raster, premultiplied, decoded.rgba);
    return decoded;
}

}  // namespace zintara::image
