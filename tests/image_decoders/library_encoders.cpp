/*
 * Builds small PNG, JPEG, GIF, WebP, TIFF and EXR files by running pixel data through the usual
 * libraries, so that tests have real encoded input for the decoders. Each encoder sets up a
 * library object, feeds it the picture, finishes the stream and copies the bytes into a vector
 * that the caller owns. TIFF and EXR go through a file in a folder the caller names, which is read
 * back once the library has closed it. Failures noticed here are thrown as std::runtime_error. A
 * second group of helpers writes an EXIF block byte by byte and splices it into a finished JPEG.
 */
#include "library_encoders.h"

#include <ImfRgbaFile.h>
#include <gif_lib.h>
#include <spng.h>
#include <stdlib.h>
#include <tiffio.h>
#include <turbojpeg.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

namespace zintara::image::test {

// A file that cannot be opened reads as an empty vector, without an exception.
ByteVec read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return ByteVec(std::istreambuf_iterator<char>(in), {});
}

// No bounds check: x and y must lie inside the image. Widening y first keeps the product out of
// 32-bit arithmetic. Pixel (4, 3) of an 8-pixel-wide image starts at byte (3 * 8 + 4) * 4 = 112.
Rgba pixel_at(const RgbaImage& image, uint32_t x, uint32_t y) {
    const uint8_t* p = image.pixels.data() + (size_t{y} * image.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

RgbaImage solid_image(uint32_t width, uint32_t height, Rgba colour) {
    RgbaImage image{width, height, {}};
    for (size_t i = 0; i < size_t{width} * height; ++i) {
        image.pixels.insert(image.pixels.end(), colour.begin(), colour.end());
    }
    return image;
}

ByteVec rgb_bytes(const RgbaImage& image) {
    ByteVec rgb;
    rgb.reserve(image.pixels.size() / 4 * 3);
    // Testing i + 3 means a trailing group of fewer than four bytes is dropped, not read past the
    // end.
    for (size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        rgb.push_back(image.pixels[i]);
        rgb.push_back(image.pixels[i + 1]);
        rgb.push_back(image.pixels[i + 2]);
    }
    return rgb;
}

// The samples go in raw, so they must already be packed at the layout's bit depth and colour type,
// and their total size must match what the header implies.
ByteVec encode_png(const PngSpec& layout) {
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(SPNG_CTX_ENCODER),
                                                       spng_ctx_free);
    // The encoder collects its output in a buffer of its own, which spng_get_png_buffer hands over
    // at the end.
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    // A negative level leaves the library's default in place.
    if (layout.compression_level >= 0) {
        spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, layout.compression_level);
    }
    spng_ihdr ihdr{layout.width,
                   layout.height,
                   layout.bit_depth,
                   layout.color_type,
                   0,
                   0,
                   static_cast<uint8_t>(layout.interlaced ? SPNG_INTERLACE_ADAM7 : 0)};
    spng_set_ihdr(ctx.get(), &ihdr);
    if (!layout.palette.empty()) {
        spng_plte plte{};
        plte.n_entries = static_cast<uint32_t>(layout.palette.size());
        for (size_t i = 0; i < layout.palette.size(); ++i) {
            plte.entries[i] = {layout.palette[i][0], layout.palette[i][1], layout.palette[i][2],
                               255};
        }
        spng_set_plte(ctx.get(), &plte);
    }
    // Set after the palette, since these alphas belong to palette entries by index. The list may
    // be shorter than the palette: entries beyond it count as opaque.
    if (!layout.palette_alpha.empty()) {
        spng_trns trns{};
        trns.n_type3_entries = static_cast<uint32_t>(layout.palette_alpha.size());
        std::memcpy(trns.type3_alpha, layout.palette_alpha.data(), layout.palette_alpha.size());
        spng_set_trns(ctx.get(), &trns);
    }
    if (!layout.exif.empty()) {
        spng_exif exif{layout.exif.size(),
                       reinterpret_cast<char*>(const_cast<uint8_t*>(layout.exif.data()))};
        spng_set_exif(ctx.get(), &exif);
    }
    // Finalizing also writes the closing chunk, without which the buffer would not be a complete
    // PNG.
    int rc = spng_encode_image(ctx.get(), layout.samples.data(), layout.samples.size(),
                               SPNG_FMT_RAW, SPNG_ENCODE_FINALIZE);
    if (rc != 0) throw std::runtime_error(std::string("spng encode: ") + spng_strerror(rc));
    size_t size = 0;
    // Fetching the buffer passes its ownership to this function, so it is copied and then released
    // with free.
    void* buffer = spng_get_png_buffer(ctx.get(), &size, &rc);
    if (buffer == nullptr) throw std::runtime_error("spng: no buffer");
    ByteVec out(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
    std::free(buffer);
    return out;
}

// The format and subsampling are TurboJPEG's TJPF and TJSAMP values. Quality is fixed at 100 to
// keep the loss small, and the zero pitch says that rows follow each other without padding.
ByteVec encode_jpeg(const ByteVec& pixels, int width, int height, int pixel_format, int subsampling,
                    bool progressive) {
    std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitCompress(), tjDestroy);
    // A null pointer makes TurboJPEG allocate the output itself, which is why it is released with
    // tjFree.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int flags = progressive ? TJFLAG_PROGRESSIVE : 0;
    if (tjCompress2(handle.get(), pixels.data(), width, 0, height, pixel_format, &jpeg, &size,
                    subsampling, 100, flags) != 0) {
        throw std::runtime_error(std::string("tjCompress2: ") + tjGetErrorStr2(handle.get()));
    }
    ByteVec out(jpeg, jpeg + size);
    tjFree(jpeg);
    return out;
}

namespace {

// giflib's output callback. UserData is the vector given to EGifOpen, and giflib takes any return
// value other than size as a write error.
int write_to_vector(GifFileType* gif, const GifByteType* data, int size) {
    auto* out = static_cast<ByteVec*>(gif->UserData);
    out->insert(out->end(), data, data + size);
    return size;
}

// GIF colour tables hold a power of two of entries, so the size is rounded up: five colours give
// 2, 4, 8, and the three spare entries stay black. No colours give null, meaning no table. The
// caller frees the map.
ColorMapObject* make_map(const std::vector<Rgb>& colors) {
    if (colors.empty()) return nullptr;
    int size = 2;
    while (size < static_cast<int>(colors.size())) size *= 2;
    ColorMapObject* map = GifMakeMapObject(size, nullptr);
    for (size_t i = 0; i < colors.size(); ++i) {
        map->Colors[i] = {colors[i][0], colors[i][1], colors[i][2]};
    }
    return map;
}

void check_gif(int rc, const char* what) {
    if (rc == GIF_ERROR) throw std::runtime_error(std::string("giflib: ") + what);
}

}  // namespace

ByteVec encode_gif(int screen_width, int screen_height, const std::vector<Rgb>& global_colors,
                   const std::vector<GifFrame>& frames) {
    ByteVec out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, write_to_vector, &error);
    if (gif == nullptr) throw std::runtime_error("EGifOpen failed");
    // Must come before the screen descriptor, because the version is part of the header written
    // with it. The graphics control extension below belongs to GIF89.
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = make_map(global_colors);
    check_gif(EGifPutScreenDesc(gif, screen_width, screen_height, 8, 0, global), "screen");
    for (const GifFrame& frame : frames) {
        if (frame.transparent >= 0) {
            // The flag byte 1 says a transparent index is present, the next two bytes are a zero
            // delay, and the last is the index. The extension applies to the image that follows,
            // so it is written before the descriptor.
            const GifByteType control[4] = {1, 0, 0, static_cast<GifByteType>(frame.transparent)};
            check_gif(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control), "extension");
        }
        ColorMapObject* local = make_map(frame.local_colors);
        check_gif(EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height,
                                   frame.interlaced, local),
                  "image");
        // giflib has made its own copy of the map, so this one can go at once; a null map is
        // accepted too.
        GifFreeMapObject(local);
        // giflib wants the rows in the order they are stored, i.e. by pass when interlaced.
        std::vector<int> order;
        if (frame.interlaced) {
            // Start row and step of the four GIF passes. A frame five rows high is stored in the
            // order 0, 4, 2, 1, 3.
            for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
                for (int y = start; y < frame.height; y += step) order.push_back(y);
            }
        } else {
            for (int y = 0; y < frame.height; ++y) order.push_back(y);
        }
        for (const int y : order) {
            // Copied because EGifPutLine takes a mutable pointer and masks the indices in place.
            // The frame must supply width * height indices.
            ByteVec row(frame.indices.begin() + y * frame.width,
                        frame.indices.begin() + (y + 1) * frame.width);
            check_gif(EGifPutLine(gif, row.data(), frame.width), "line");
        }
    }
    GifFreeMapObject(global);
    // Closing writes the trailer through the callback, so the vector is complete only after this
    // call.
    check_gif(EGifCloseFile(gif, &error), "close");
    return out;
}

namespace {

// Takes ownership of a buffer allocated by libwebp. Its simple encoders report failure as size
// zero.
ByteVec take_webp(uint8_t* data, size_t size) {
    if (size == 0) throw std::runtime_error("WebP encode failed");
    ByteVec out(data, data + size);
    WebPFree(data);
    return out;
}

}  // namespace

// Lossless holds for visible pixels: with the default settings libwebp may change the colour of
// fully transparent ones.
ByteVec encode_webp_lossless(const RgbaImage& image) {
    uint8_t* data = nullptr;
    const size_t size = WebPEncodeLosslessRGBA(image.pixels.data(), static_cast<int>(image.width),
                                               static_cast<int>(image.height),
                                               static_cast<int>(image.width * 4), &data);
    return take_webp(data, size);
}

ByteVec encode_webp_lossy(const RgbaImage& image, bool keep_alpha) {
    uint8_t* data = nullptr;
    const int w = static_cast<int>(image.width);
    const int h = static_cast<int>(image.height);
    if (keep_alpha)
        return take_webp(data, WebPEncodeRGBA(image.pixels.data(), w, h, w * 4, 100, &data));
    ByteVec rgb;
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        rgb.insert(rgb.end(), image.pixels.begin() + i, image.pixels.begin() + i + 3);
    }
    return take_webp(data, WebPEncodeRGB(rgb.data(), w, h, w * 3, 100, &data));
}

// The first frame sets the canvas, and every frame is read with that width and height, so all must
// share its size. An empty list throws from at(0).
ByteVec encode_webp_animation(const std::vector<RgbaImage>& frames) {
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    const int w = static_cast<int>(frames.at(0).width);
    const int h = static_cast<int>(frames.at(0).height);
    std::unique_ptr<WebPAnimEncoder, void (*)(WebPAnimEncoder*)> encoder(
        WebPAnimEncoderNew(w, h, &options), WebPAnimEncoderDelete);
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    int timestamp = 0;
    for (const RgbaImage& frame : frames) {
        WebPPicture picture;
        WebPPictureInit(&picture);
        // Chosen before the import, which fills either the ARGB or the YUV planes depending on it;
        // lossless coding works on ARGB.
        picture.use_argb = 1;
        picture.width = w;
        picture.height = h;
        WebPPictureImportRGBA(&picture, frame.pixels.data(), w * 4);
        const int ok = WebPAnimEncoderAdd(encoder.get(), &picture, timestamp, &config);
        WebPPictureFree(&picture);
        if (!ok) throw std::runtime_error("WebPAnimEncoderAdd failed");
        timestamp += 100;
    }
    // The null frame marks the end time and so gives the last frame its duration. Two frames start
    // at 0 and 100 ms, and the end falls at 200.
    WebPAnimEncoderAdd(encoder.get(), nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(encoder.get(), &data)) throw std::runtime_error("assemble failed");
    ByteVec out(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    return out;
}

// The folder must exist. The file name is fixed, so a later call with the same folder overwrites
// the earlier file.
ByteVec encode_tiff(const TiffSpec& layout, const std::filesystem::path& folder,
                    uint16_t orientation) {
    const std::filesystem::path path = folder / "test.tif";
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (tif == nullptr) throw std::runtime_error("TIFFOpen failed");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, layout.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, layout.height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, layout.samples_per_pixel);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, layout.bits);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, layout.photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, layout.compression);
    // Two rows per strip make even small pictures span several strips: five rows need three.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 2u);
    if (orientation != 1) TIFFSetField(tif, TIFFTAG_ORIENTATION, orientation);
    if (layout.extra_sample != 0) {
        const uint16_t extra[1] = {layout.extra_sample};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    // Samples are packed, so rows must end on a byte boundary: 16 one-bit pixels take 2 bytes, and
    // 5 RGB pixels of 8 bits take 15.
    const size_t row_bytes = size_t{layout.width} * layout.samples_per_pixel * layout.bits / 8;
    for (uint32_t y = 0; y < layout.height; ++y) {
        // libtiff takes a mutable row and may alter it while encoding, hence the copy.
        ByteVec row(layout.samples.begin() + y * row_bytes,
                    layout.samples.begin() + (y + 1) * row_bytes);
        if (TIFFWriteScanline(tif, row.data(), y, 0) < 0)
            throw std::runtime_error("TIFF write failed");
    }
    // Closing flushes the last strip and writes the directory, so the file can be read back only
    // afterwards.
    TIFFClose(tif);
    return read_file(path);
}

ByteVec encode_exr(int x0, int y0, int width, int height, const std::vector<ExrPixel>& pixels,
                   bool with_alpha, const std::filesystem::path& folder) {
    const std::filesystem::path path = folder / "test.exr";
    // Both corners are inclusive, hence the - 1: x0 = -2 with width 4 covers columns -2 to 1. The
    // same window serves as display and data window.
    const Imath::Box2i window(Imath::V2i(x0, y0), Imath::V2i(x0 + width - 1, y0 + height - 1));
    std::vector<Imf::Rgba> halves;
    for (const ExrPixel& p : pixels) halves.emplace_back(p.r, p.g, p.b, p.a);
    {
        // The inner scope destroys the file object, which completes the file on disk before it is
        // read.
        Imf::RgbaOutputFile file(path.c_str(), window, window,
                                 with_alpha ? Imf::WRITE_RGBA : Imf::WRITE_RGB);
        // OpenEXR addresses pixels by window coordinates, so the base pointer is shifted to make
        // (x0, y0) land on the first element. Strides count pixels, not bytes.
        file.setFrameBuffer(Imf::ComputeBasePointer(halves.data(), window), 1, width);
        file.writePixels(height);
    }
    return read_file(path);
}

// Byte by byte: GCC 12 at -O3 warns falsely about vector::insert into a vector of known size.
void put_bytes(ByteVec& out, uint32_t v, int count, bool big) {
    for (int i = 0; i < count; ++i) {
        // The most significant byte goes first for big-endian: 0x0112 in two bytes uses shifts 8
        // and 0, giving 01 12, and little-endian gives 12 01.
        const int shift = 8 * (big ? count - 1 - i : i);
        out.push_back(static_cast<uint8_t>(v >> shift));
    }
}

void put_16(ByteVec& out, uint16_t v, bool big) { put_bytes(out, v, 2, big); }

void put_32(ByteVec& out, uint32_t v, bool big) { put_bytes(out, v, 4, big); }

// Builds a 26-byte TIFF structure whose only entry is the orientation tag. The type is written as
// given, but the value is always laid out as a SHORT, so a caller can declare a type that does not
// match it.
ByteVec exif_block(uint16_t value, bool big_endian, uint16_t type) {
    const uint8_t order = big_endian ? 'M' : 'I';
    ByteVec out(2, order);
    put_16(out, 42, big_endian);
    put_32(out, 8, big_endian);  // the first directory right after the header
    put_16(out, 1, big_endian);  // one entry
    put_16(out, 0x0112, big_endian);
    put_16(out, type, big_endian);
    put_32(out, 1, big_endian);
    put_16(out, value, big_endian);  // a SHORT sits left-justified in the 4-byte value field
    put_16(out, 0, big_endian);
    put_32(out, 0, big_endian);  // no next directory
    return out;
}

ByteVec with_prefix(const ByteVec& block) {
    static constexpr uint8_t kPrefix[] = {'E', 'x', 'i', 'f', 0, 0};
    ByteVec out(sizeof kPrefix + block.size());
    std::copy(std::begin(kPrefix), std::end(kPrefix), out.begin());
    std::copy(block.begin(), block.end(), out.begin() + sizeof kPrefix);
    return out;
}

// Places an APP1 segment right after the two-byte start marker, so the input must begin with one.
// An empty block leaves the JPEG unchanged.
ByteVec jpeg_with_exif_segment(ByteVec jpeg, const ByteVec& exif) {
    if (exif.empty()) return jpeg;
    const ByteVec payload = with_prefix(exif);
    ByteVec segment = {0xFF, 0xE1};
    // The length counts its own two bytes but not the marker, and is big-endian whatever order the
    // block uses. A 26-byte block plus the 6-byte prefix gives 34. The field has 16 bits, so the
    // payload may not exceed 65533 bytes.
    put_16(segment, static_cast<uint16_t>(payload.size() + 2), true);
    segment.insert(segment.end(), payload.begin(), payload.end());
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

}  // namespace zintara::image::test
