// Prints what decoding a camera-sized picture into a preview box costs: CPU, wall and peak
// memory, each run in a child process of its own so the peaks do not mix. The box decode reads
// the file as the preview does. Beside it: the whole file read into memory, a full-size decode
// of those bytes shrunk afterwards, and for TIFF a plain libtiff decode of the same file (strips
// or tiles into one reused buffer, no conversion), the floor a TIFF reader can reach.

#include <spng.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_util.h"
#include "image_decoders/dispatch.h"
#include "image_decoders/resize.h"
#include "photo_files.h"
#include "preview/load_image.h"

namespace {

namespace fs = std::filesystem;
namespace image = zintara::image;
namespace bench = zintara::bench;

// The width is the side that limits these pictures: 6000x4000 becomes 400 wide and about 267 high,
// and 8192x8192 becomes 400x400, both far below the height allowed.
constexpr uint32_t kBoxWidth = 400;
constexpr uint32_t kBoxHeight = 16384;

// Makes a square RGBA picture with 16 bits a channel, 8 bytes a pixel: at side 8192 the raw
// samples alone take 512 MiB. The fixed seed gives the same picture each time.
std::vector<uint8_t> encode_png16(uint32_t side) {
    std::vector<uint8_t> samples(size_t{side} * side * 8);
    uint32_t seed = 7;
    for (size_t i = 0; i < samples.size(); i += 2) {
        seed = seed * 1664525u + 1013904223u;
        // Four samples in a row share one pixel number, so a pixel's channels have the same ramp
        // value and differ only by the noise of 0 to 15.
        const size_t pixel = i / 8;
        const uint32_t value = static_cast<uint32_t>((pixel % side) * 8 + (pixel / side) * 3) +
                               (seed >> 28);  // smooth, with a little noise
        // The high byte goes first because PNG stores 16-bit samples big-endian and SPNG_FMT_RAW
        // takes them as stored. Only the low 16 bits are kept: at side 8192 the ramp reaches
        // 90,101 and so wraps past 65,535.
        samples[i] = static_cast<uint8_t>(value >> 8);
        samples[i + 1] = static_cast<uint8_t>(value);
    }
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{side, side, 16, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 0, 0, 0};
    spng_set_ihdr(ctx, &ihdr);
    spng_encode_image(ctx, samples.data(), samples.size(), SPNG_FMT_RAW, SPNG_ENCODE_FINALIZE);
    size_t size = 0;
    int rc = 0;
    // With SPNG_ENCODE_TO_BUFFER set, libspng passes ownership of this buffer to the caller, which
    // is why it is copied out and then freed here.
    auto* buffer = static_cast<uint8_t*>(spng_get_png_buffer(ctx, &size, &rc));
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    spng_ctx_free(ctx);
    return out;
}

// Writes 8-bit RGB with LZW, in tiles or in strips, so that the two layouts can be compared on the
// same pixels.
void write_tiff(const bench::RgbPicture& picture, bool tiled, const fs::path& path) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, picture.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, picture.height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    const size_t row_bytes = size_t{picture.width} * 3;
    if (tiled) {
        constexpr uint32_t kTile = 256;
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, kTile);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, kTile);
        std::vector<uint8_t> tile(size_t{kTile} * kTile * 3);
        // A 6000x4000 picture takes 24 x 16 tiles; the last column covers only 112 pixels of its
        // tile and the last row only 160.
        for (uint32_t top = 0; top < picture.height; top += kTile) {
            for (uint32_t left = 0; left < picture.width; left += kTile) {
                // The one buffer serves every tile, and TIFF stores edge tiles at full size.
                // Clearing it keeps the previous tile's pixels out of the padding.
                std::fill(tile.begin(), tile.end(), 0);
                for (uint32_t r = 0; r < kTile && top + r < picture.height; ++r) {
                    const size_t count = std::min<size_t>(kTile, picture.width - left) * 3;
                    std::copy_n(picture.pixels.data() + (top + r) * row_bytes + left * 3, count,
                                tile.data() + size_t{r} * kTile * 3);
                }
                TIFFWriteTile(tif, tile.data(), left, top, 0, 0);
            }
        }
    } else {
        // Sixteen rows a strip makes 250 strips of a picture 4000 high.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16u);
        std::vector<uint8_t> row(row_bytes);
        for (uint32_t y = 0; y < picture.height; ++y) {
            // TIFFWriteScanline takes a pointer to writable memory, so each row is copied out of
            // the const picture first.
            std::copy_n(picture.pixels.data() + y * row_bytes, row_bytes, row.data());
            TIFFWriteScanline(tif, row.data(), y, 0);
        }
    }
    TIFFClose(tif);
}

// The least a reader must do: decode every strip or tile once.
bool plain_libtiff(const fs::path& path) {
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (tif == nullptr) return false;
    const bool tiled = TIFFIsTiled(tif);
    // Sized for a full strip or tile, which is the largest piece; a shorter last strip fits too.
    std::vector<uint8_t> buffer(
        static_cast<size_t>(tiled ? TIFFTileSize(tif) : TIFFStripSize(tif)));
    const uint32_t count = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    bool ok = true;
    for (uint32_t i = 0; i < count && ok; ++i) {
        // A size of -1 asks for the whole piece, and a negative result means it could not be
        // decoded, which ends the loop.
        ok = (tiled ? TIFFReadEncodedTile(tif, i, buffer.data(), -1)
                    : TIFFReadEncodedStrip(tif, i, buffer.data(), -1)) >= 0;
    }
    TIFFClose(tif);
    return ok;
}

// Selects what run() does in the child. Box is the only mode that takes the path to the preview's
// loader; FullThenShrink decodes from memory.
enum class Mode { ReadOnly, Box, FullThenShrink, PlainLibtiff };

// What a preview does with the file (decode it into the box as it is read), or
// a full-size decode of the whole file read into memory; then a shrink for safety.
bool run(Mode mode, image::Format format, const fs::path& path) {
    if (mode == Mode::PlainLibtiff) return plain_libtiff(path);
    std::vector<uint8_t> bytes;
    // Box is left out because its loader opens the path itself; reading the file here as well
    // would add its size to the peak being measured.
    if (mode != Mode::Box) bytes = bench::read_bytes(path);
    if (mode == Mode::ReadOnly) return !bytes.empty();
    auto decoded = mode == Mode::Box ? zintara::load_image_from_path(
                                           path, image::DecodeRequest{kBoxWidth, kBoxHeight})
                                     : image::decode(format, bytes, image::DecodeRequest{});
    if (!decoded) return false;
    // Both decodes pass through the same shrink, so they end in the same box whatever size the
    // decoder returned.
    const auto shown =
        image::downscale_to_fit(std::move(decoded.value().rgba), kBoxWidth, kBoxHeight);
    // Holds only for pictures at least as wide as the box, so a test picture must not be narrower
    // than 400.
    return shown.width == kBoxWidth;
}

// Times are in seconds. One value holds either a single child's run or the medians of several.
struct Figures {
    double cpu = 0, wall = 0, peak_mb = 0;
    bool ok = false;
};

// The kernel's peak memory figure only ever grows within a process, so every run needs a new one.
// The child times itself, which keeps fork and exit out of the figures, and sends them through a
// pipe; the peak comes from wait4.
Figures measure_in_child(Mode mode, image::Format format, const fs::path& path) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipe_fds[0]);
        const double wall0 = bench::wall_seconds(), cpu0 = bench::cpu_seconds();
        const bool ok = run(mode, format, path);
        // The order is CPU, wall, success, and the parent reads it back by index. Success travels
        // as a double so that one array carries everything.
        const double figures[3] = {bench::cpu_seconds() - cpu0, bench::wall_seconds() - wall0,
                                   ok ? 1.0 : 0.0};
        if (write(pipe_fds[1], figures, sizeof figures) != sizeof figures) _exit(2);
        // _exit leaves stdio alone: the child has a copy of any table text the parent has not
        // flushed yet, and a normal exit would print it again.
        _exit(0);
    }
    // The parent must close its own write end, or the read below would wait forever when a child
    // dies before writing. With it closed, the read returns 0 and the run counts as failed.
    close(pipe_fds[1]);
    double figures[3] = {0, 0, 0};
    const bool got = read(pipe_fds[0], figures, sizeof figures) == sizeof figures;
    close(pipe_fds[0]);
    int status = 0;
    rusage usage{};
    // Reaps the child and returns the usage of that child alone, unlike getrusage with
    // RUSAGE_CHILDREN, which covers all children so far.
    wait4(pid, &status, 0, &usage);
    // Linux gives ru_maxrss in KiB, so dividing by 1024 yields MiB.
    return {figures[0], figures[1], usage.ru_maxrss / 1024.0, got && figures[2] == 1.0};
}

// Each median is taken on its own, so the CPU, wall and peak of one row may come from different
// runs. A single failed run marks the whole row as failed.
Figures median_of(int runs, Mode mode, image::Format format, const fs::path& path) {
    std::vector<double> cpu, wall, peak;
    bool ok = true;
    for (int i = 0; i < runs; ++i) {
        const Figures f = measure_in_child(mode, format, path);
        cpu.push_back(f.cpu);
        wall.push_back(f.wall);
        peak.push_back(f.peak_mb);
        ok = ok && f.ok;
    }
    return {bench::median(cpu), bench::median(wall), bench::median(peak), ok};
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path folder =
        argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "zintara-bench-decode-box";
    fs::create_directories(folder);
    const fs::path png = folder / "photo.png", png16 = folder / "deep.png";
    const fs::path tiff_strips = folder / "strips.tif", tiff_tiles = folder / "tiles.tif";
    const fs::path tiff_plain = folder / "uncompressed.tif";
    // The uncompressed TIFF is written last, so finding it means the earlier files were written
    // too. The folder is kept for later runs; after changing how the pictures are made, empty it
    // or the old ones are measured again.
    if (!fs::exists(tiff_plain)) {
        const bench::RgbPicture photo = bench::make_photo(6000, 4000, 1);
        bench::write_bytes(png, bench::encode_png(photo));
        bench::write_bytes(png16, encode_png16(8192));
        write_tiff(photo, false, tiff_strips);
        write_tiff(photo, true, tiff_tiles);
        bench::write_tiff(tiff_plain, photo);
    }
    bench::print_load();
    std::printf(
        "Into a %ux%u box; medians of 3 child processes; peak RSS includes the file bytes where\n"
        "the whole file is read.\n",
        kBoxWidth, kBoxHeight);
    std::printf("%-36s %9s %9s %9s\n", "case", "CPU ms", "wall ms", "peak MB");
    struct Case {
        const char* name;
        Mode mode;
        image::Format format;
        fs::path path;
    };
    // The format must match the file for the modes that decode from memory; the others do not look
    // at it.
    const Case cases[] = {
        {"PNG 6000x4000: read file only", Mode::ReadOnly, image::Format::Png, png},
        {"PNG 6000x4000: box", Mode::Box, image::Format::Png, png},
        {"PNG 6000x4000: full, then shrink", Mode::FullThenShrink, image::Format::Png, png},
        {"PNG 8192^2 16-bit: box", Mode::Box, image::Format::Png, png16},
        {"PNG 8192^2 16-bit: full, then shrink", Mode::FullThenShrink, image::Format::Png, png16},
        {"TIFF strips: box", Mode::Box, image::Format::Tiff, tiff_strips},
        {"TIFF strips: full, then shrink", Mode::FullThenShrink, image::Format::Tiff, tiff_strips},
        {"TIFF strips: plain libtiff", Mode::PlainLibtiff, image::Format::Tiff, tiff_strips},
        {"TIFF tiles: box", Mode::Box, image::Format::Tiff, tiff_tiles},
        {"TIFF tiles: full, then shrink", Mode::FullThenShrink, image::Format::Tiff, tiff_tiles},
        {"TIFF tiles: plain libtiff", Mode::PlainLibtiff, image::Format::Tiff, tiff_tiles},
        {"TIFF uncompressed strips: box", Mode::Box, image::Format::Tiff, tiff_plain},
        {"TIFF uncompressed: plain libtiff", Mode::PlainLibtiff, image::Format::Tiff, tiff_plain},
    };
    for (const Case& c : cases) {
        const Figures f = median_of(3, c.mode, c.format, c.path);
        // Turns seconds into milliseconds. A failed case still prints its figures, marked at the
        // end of the line, and the remaining cases go on.
        std::printf("%-36s %9.0f %9.0f %9.1f%s\n", c.name, f.cpu * 1000, f.wall * 1000, f.peak_mb,
                    f.ok ? "" : "  FAILED");
    }
}
