/*
 * Paints synthetic RGB pictures from a seed and turns them into JPEG, PNG, WebP or TIFF data
 * through each format's library. make_photo lays shapes over a gradient and adds grain last,
 * drawing shapes and grain from one generator, so equal size and seed give equal pixels. The
 * encode functions return a finished file in memory, which write_bytes can store and read_bytes
 * load again, while write_tiff and write_deep_png go straight to disk. Failures checked here end
 * the process through fail instead of being reported to the caller.
 */
#include "photo_files.h"

#include <spng.h>
#include <tiffio.h>
#include <turbojpeg.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace zintara::bench {

namespace {

// Exits with status 1, so code after a check may rely on what was checked; std::exit does not
// unwind the stack, so the callers' unique_ptr deleters do not run.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s failed\n", what);
    std::exit(1);
}

// A tiny deterministic generator (xorshift32).
struct Random {
    // Must not be zero: the shifts and XORs map zero to itself, so every later draw would be zero
    // too.
    uint32_t state;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Gives 0 to limit - 1; the limit must be positive, as zero would divide by zero.
    int below(int limit) { return static_cast<int>(next() % static_cast<uint32_t>(limit)); }
};

uint8_t clamp_byte(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

void gradient(RgbPicture& picture) {
    const uint32_t w = picture.width;
    const uint32_t h = picture.height;
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* row = picture.pixels.data() + size_t{y} * w * 3;
        for (uint32_t x = 0; x < w; ++x) {
            // Multiplying before dividing keeps the ramp smooth in integers: with w = 100 the last
            // column gets 40 + 17820 / 100 = 218.
            row[x * 3 + 0] = static_cast<uint8_t>(40 + 180 * x / w);
            row[x * 3 + 1] = static_cast<uint8_t>(60 + 150 * y / h);
            row[x * 3 + 2] = static_cast<uint8_t>(200 - 120 * (x + y) / (w + h));
        }
    }
}

// Half-transparent discs and boxes, like objects in a scene.
void shapes(RgbPicture& picture, Random& random) {
    const int w = static_cast<int>(picture.width);
    const int h = static_cast<int>(picture.height);
    for (int shape = 0; shape < 60; ++shape) {
        const int cx = random.below(w);
        const int cy = random.below(h);
        // In a 600 by 400 picture the limit is 400 / 6 = 66, so radii run from 4 to 69; the floor
        // of 8 keeps the limit positive for tiny pictures.
        const int radius = 4 + random.below(std::max(8, std::min(w, h) / 6));
        const bool disc = shape % 2 == 0;
        // Braces evaluate their elements left to right, so the three draws keep a fixed order and
        // the colours stay repeatable.
        const uint8_t colour[3] = {static_cast<uint8_t>(random.below(256)),
                                   static_cast<uint8_t>(random.below(256)),
                                   static_cast<uint8_t>(random.below(256))};
        // Clips the shape to the picture, since a centre near an edge would otherwise lead to
        // writes outside the pixels.
        for (int y = std::max(0, cy - radius); y < std::min(h, cy + radius); ++y) {
            for (int x = std::max(0, cx - radius); x < std::min(w, cx + radius); ++x) {
                // Even shapes skip the corners beyond the radius; odd ones fill the whole square.
                if (disc && (x - cx) * (x - cx) + (y - cy) * (y - cy) > radius * radius) continue;
                uint8_t* pixel = picture.pixels.data() + (size_t(y) * w + x) * 3;
                for (int c = 0; c < 3; ++c)
                    pixel[c] = static_cast<uint8_t>((pixel[c] + colour[c]) / 2);
            }
        }
    }
}

// Sensor-like grain on every sample.
void noise(RgbPicture& picture, Random& random) {
    for (uint8_t& sample : picture.pixels) {
        // The offset runs from -12 to 12, and clamping stops a bright sample such as 250 + 12 =
        // 262 from wrapping round to 6.
        sample = clamp_byte(sample + static_cast<int>(random.next() % 25) - 12);
    }
}

}  // namespace

RgbPicture make_photo(uint32_t width, uint32_t height, uint32_t seed) {
    RgbPicture picture{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
    // Setting the lowest bit keeps the state non-zero, at the price that seeds 6 and 7 give the
    // same picture.
    Random random{seed | 1u};
    gradient(picture);
    shapes(picture, random);
    noise(picture, random);
    return picture;
}

std::vector<uint8_t> encode_jpeg(const RgbPicture& picture, int quality) {
    std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitCompress(), tjDestroy);
    // Starting from null lets TurboJPEG allocate the output itself, so it is released with tjFree
    // once copied.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    if (!handle || tjCompress2(handle.get(), picture.pixels.data(), static_cast<int>(picture.width),
                               0, static_cast<int>(picture.height), TJPF_RGB, &jpeg, &size,
                               TJSAMP_420, quality, 0) != 0) {
        fail("tjCompress2");
    }
    std::vector<uint8_t> out(jpeg, jpeg + size);
    tjFree(jpeg);
    return out;
}

std::vector<uint8_t> encode_png(const RgbPicture& picture) {
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(SPNG_CTX_ENCODER),
                                                       spng_ctx_free);
    // Has to be set before encoding, or there would be no memory buffer for spng_get_png_buffer to
    // hand over.
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{picture.width, picture.height, 8, SPNG_COLOR_TYPE_TRUECOLOR, 0, 0, 0};
    spng_set_ihdr(ctx.get(), &ihdr);
    if (spng_encode_image(ctx.get(), picture.pixels.data(), picture.pixels.size(), SPNG_FMT_PNG,
                          SPNG_ENCODE_FINALIZE) != 0) {
        fail("spng_encode_image");
    }
    size_t size = 0;
    int error = 0;
    // Ownership of the buffer passes to this function, so freeing the context does not release it
    // and std::free must.
    void* buffer = spng_get_png_buffer(ctx.get(), &size, &error);
    if (buffer == nullptr) fail("spng_get_png_buffer");
    std::vector<uint8_t> out(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
    std::free(buffer);
    return out;
}

std::vector<uint8_t> encode_webp(const RgbPicture& picture, float quality) {
    uint8_t* data = nullptr;
    const int w = static_cast<int>(picture.width);
    // The stride of w * 3 means rows without padding; libwebp allocates the output, hence
    // WebPFree, and signals failure by a size of 0.
    const size_t size = WebPEncodeRGB(picture.pixels.data(), w, static_cast<int>(picture.height),
                                      w * 3, quality, &data);
    if (size == 0) fail("WebPEncodeRGB");
    std::vector<uint8_t> out(data, data + size);
    WebPFree(data);
    return out;
}

void write_tiff(const std::filesystem::path& path, const RgbPicture& picture) {
    // TIFFClose, run when the function returns, writes out the remaining data and the directory
    // that makes the file readable.
    std::unique_ptr<TIFF, void (*)(TIFF*)> tif(TIFFOpen(path.c_str(), "w"), TIFFClose);
    if (!tif) fail("TIFFOpen");
    TIFFSetField(tif.get(), TIFFTAG_IMAGEWIDTH, picture.width);
    TIFFSetField(tif.get(), TIFFTAG_IMAGELENGTH, picture.height);
    TIFFSetField(tif.get(), TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif.get(), TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif.get(), TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif.get(), TIFFTAG_ROWSPERSTRIP, 16);
    const size_t stride = size_t{picture.width} * 3;
    for (uint32_t y = 0; y < picture.height; ++y) {
        // TIFFWriteScanline takes a non-const buffer, so the const picture needs a cast.
        auto* row = const_cast<uint8_t*>(picture.pixels.data() + y * stride);
        if (TIFFWriteScanline(tif.get(), row, y, 0) < 0) fail("TIFFWriteScanline");
    }
}

void write_deep_png(const std::filesystem::path& path, uint32_t width, uint32_t height) {
    // Declared before the context so that it is destroyed after it: the encoder never outlives the
    // file it writes to.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(SPNG_CTX_ENCODER),
                                                       spng_ctx_free);
    if (!file || !ctx) fail("opening the 16-bit PNG");
    spng_set_png_file(ctx.get(), file.get());
    spng_ihdr ihdr{width, height, 16, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 0, 0, 0};
    spng_set_ihdr(ctx.get(), &ihdr);
    // In progressive mode this call only prepares the encoder, hence no pixels; they follow
    // through spng_encode_row.
    if (spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG,
                          SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE) != 0) {
        fail("spng_encode_image");
    }
    std::vector<uint8_t> row(size_t{width} * 8);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // The 64-bit factor keeps the products from overflowing in wide pictures. Alpha starts
            // at 32768: with width 4, the last column gets 32768 + 98301 / 4 = 57343.
            const uint16_t samples[4] = {
                static_cast<uint16_t>(65535ull * x / width),
                static_cast<uint16_t>(65535ull * y / height),
                static_cast<uint16_t>(65535ull * (x + y) / (width + height)),
                static_cast<uint16_t>(32768 + 32767ull * x / width)};
            for (int c = 0; c < 4; ++c) {  // PNG samples are big-endian
                row[x * 8 + c * 2] = static_cast<uint8_t>(samples[c] >> 8);
                row[x * 8 + c * 2 + 1] = static_cast<uint8_t>(samples[c]);
            }
        }
        const int status = spng_encode_row(ctx.get(), row.data(), row.size());
        // The last row reports SPNG_EOI, which means the image is complete, not that it failed.
        if (status != 0 && status != SPNG_EOI) fail("spng_encode_row");
    }
}

void write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A stream that could not be opened is already in a failed state, so this covers the open as
    // well as the write.
    if (!out) fail("writing a picture");
}

std::vector<uint8_t> read_bytes(const std::filesystem::path& path) {
    // Sized first and read in one go, as the app reads a picture.
    std::vector<uint8_t> bytes(std::filesystem::file_size(path));
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A read that comes up short sets the fail state, so a file that shrank after being sized is
    // not returned half filled.
    if (!in) fail("reading a picture");
    return bytes;
}

}  // namespace zintara::bench
