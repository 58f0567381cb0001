/*
 * Loads pictures from disk and checks either the size that comes back or the kind of error. Each
 * test sets up its own temporary folder, so a path's extension, permissions and bytes can be
 * varied separately. Helpers supply the content: small_png gives a tiny valid picture, noise gives
 * bytes that hardly compress, and bytes_read samples the process's read counter before and after a
 * call. Results are checked for success before a value or an error is taken from them.
 */
#include "preview/load_image.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "library_encoders.h"
#include "picture_files.h"
#include "support/temp_folder.h"
#include "support/unprivileged.h"

namespace zintara {
namespace {

using image::ErrorKind;
using testing::TempFolder;

void write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Colour type 2 is RGB, three bytes a pixel, hence 3 * 2 * 3 = 18 samples; the unequal sides would
// reveal swapped width and height.
std::vector<uint8_t> small_png() {
    image::test::PngSpec layout;
    layout.width = 3;
    layout.height = 2;
    layout.color_type = 2;
    layout.samples.assign(3 * 2 * 3, 0x80);
    return image::test::encode_png(layout);
}

// The same PNG bytes go under every name, so only the name can change the outcome. Case does not
// matter, the last extension counts (x.png.txt fails), and a name that is only .png does not count
// as having one.
TEST(LoadImageTest, TheExtensionAloneChoosesTheDecoder) {
    TempFolder folder;
    const auto png = small_png();
    const struct {
        const char* name;
        bool decodes;
    } cases[] = {
        {"photo.PNG", true},  {"photo.png", true},   {"x.jpg", false},  // PNG content
        {"photo.jpe", false}, {"photo.jfif", false}, {"archive.tar.gz", false},
        {"README", false},    {".png", false},       {"photo.", false},
        {"x.avif", false},    {"x.png.txt", false},
    };
    for (const auto& c : cases) {
        write_bytes(folder / c.name, png);
        const auto result = load_image_from_path((folder / c.name).string());
        EXPECT_EQ(result.ok(), c.decodes) << c.name;
        if (result) {
            EXPECT_EQ(result.value().size.width, 3u);
            EXPECT_EQ(result.value().size.height, 2u);
        }
    }
}

TEST(LoadImageTest, TheRightErrorKindForEachFailure) {
    TempFolder folder;
    write_bytes(folder / "picture.avif", small_png());
    write_bytes(folder / "notes.txt", {'h', 'i'});
    const auto png = small_png();
    // The signature, the chunk's length and type and the 13 header bytes take 8 + 8 + 13 = 29
    // bytes, so 30 cuts the file inside the header chunk's checksum.
    write_bytes(folder / "truncated.png", std::vector<uint8_t>(png.begin(), png.begin() + 30));
    folder.make_folder("folder.png");
    const struct {
        const char* name;
        ErrorKind kind;
    } cases[] = {
        {"missing.png", ErrorKind::Io},
        {"folder.png", ErrorKind::Io},
        {"picture.avif", ErrorKind::UnsupportedFormat},
        {"notes.txt", ErrorKind::UnsupportedFormat},
        {"truncated.png", ErrorKind::InvalidData},
    };
    for (const auto& c : cases) {
        const auto result = load_image_from_path((folder / c.name).string());
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.error().kind, c.kind) << c.name << ": " << result.error().message;
    }
}

// Opening a pipe for reading normally blocks until a writer opens it, so a loader that did so
// would hang this test rather than fail it.
TEST(LoadImageTest, ANamedPipeFailsAtOnceInsteadOfWaitingForAWriter) {
    TempFolder folder;
    ASSERT_EQ(mkfifo((folder / "pipe.png").c_str(), 0600), 0);
    const auto result = load_image_from_path((folder / "pipe.png").string());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, ErrorKind::Io);
}

TEST(LoadImageTest, AFileWithoutReadPermissionFails) {
    TempFolder folder;
    using std::filesystem::perms;
    // Others may pass through the folder, so the refusal comes from the file's own permissions.
    std::filesystem::permissions(folder.path(), perms::owner_all | perms::others_exec);
    const auto locked = folder / "locked.png";
    write_bytes(locked, small_png());
    std::filesystem::permissions(locked, perms::owner_read | perms::owner_write);
    const int result = testing::run_unprivileged([&] {
        const auto loaded = load_image_from_path(locked.string());
        return !loaded.ok() && loaded.error().kind == ErrorKind::Io ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
}

TEST(LoadImageTest, ASymbolicLinkToAPictureLoadsThePicture) {
    TempFolder folder;
    testing::write_ppm(folder / "real.ppm", 4, 2);
    std::filesystem::create_symlink(folder / "real.ppm", folder / "link.ppm");
    const auto result = load_image_from_path((folder / "link.ppm").string());
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value().rgba.width, 4u);
}

// 8193 * 8192 * 8 bytes is 536,936,448, which is 65,536 over the cap of 536,870,912. The file ends
// after its 16-byte header, so Limit instead of InvalidData shows that the announced size is
// judged first. The string's explicit length keeps its zero bytes.
TEST(LoadImageTest, AHeaderAnnouncingGigapixelsFailsOnTheCap) {
    TempFolder folder;
    // 8193 x 8192 pixels of 16-bit RGBA: one row more than 512 MiB allows.
    std::ofstream(folder / "bomb.ff", std::ios::binary)
        << std::string("farbfeld") << std::string("\x00\x00\x20\x01\x00\x00\x20\x00", 8);
    const auto result = load_image_from_path((folder / "bomb.ff").string());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, ErrorKind::Limit);
}

// Bytes this process has read from files so far.
uint64_t bytes_read() {
    // Each line holds a name and a number; rchar counts the bytes returned by read calls, cached
    // or not. Without that field the result is 0.
    std::ifstream io("/proc/self/io");
    std::string field;
    uint64_t value = 0;
    while (io >> field >> value) {
        if (field == "rchar:") return value;
    }
    return 0;
}

// A linear congruential generator with a fixed seed, so every run gets the same bytes. The state
// wraps at 32 bits, and the top byte is taken because the low bits repeat quickly; the first byte
// is 211.
std::vector<uint8_t> noise(size_t count) {
    std::vector<uint8_t> bytes(count);
    uint32_t state = 12345;
    for (uint8_t& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

// A JPEG whose frame header comes after 240 KB of metadata segments.
std::vector<uint8_t> jpeg_after_metadata(int width, int height) {
    auto jpeg = image::test::encode_jpeg(noise(size_t(width) * height * 3), width, height, TJPF_RGB,
                                         TJSAMP_444, false);
    std::vector<uint8_t> segments;
    for (int i = 0; i < 4; ++i) {
        const std::vector<uint8_t> body = noise(60'000);
        // The length field counts its own two bytes: 60,002 is 0xEA62, stored as EA 62. It cannot
        // exceed 65,535, so 240 KB takes several segments.
        const size_t length = body.size() + 2;
        segments.insert(segments.end(), {0xFF, 0xE2, static_cast<uint8_t>(length >> 8),
                                         static_cast<uint8_t>(length & 0xFF)});
        segments.insert(segments.end(), body.begin(), body.end());
    }
    // The segments go behind the two-byte start marker, which has to stay first.
    jpeg.insert(jpeg.begin() + 2, segments.begin(), segments.end());
    return jpeg;
}

TEST(LoadImageTest, TheSizeComesFromTheHeaderWithoutReadingTheWholeFile) {
    TempFolder folder;
    image::test::PngSpec png;
    png.width = png.height = 1200;
    png.samples = noise(size_t(1200) * 1200 * 3);
    write_bytes(folder / "photo.png", image::test::encode_png(png));
    image::test::TiffSpec tiff;  // libtiff writes the directory after the pixels
    tiff.width = tiff.height = 1200;
    tiff.samples = noise(size_t(1200) * 1200 * 3);
    write_bytes(folder / "scan.tif", image::test::encode_tiff(tiff, folder.path()));
    write_bytes(folder / "camera.jpg", jpeg_after_metadata(1200, 1200));
    const auto webp_pixels = noise(size_t(1200) * 1200 * 4);
    write_bytes(folder / "web.webp",
                image::test::encode_webp_lossy(
                    image::RgbaImage{1200, 1200, {webp_pixels.begin(), webp_pixels.end()}}, false));
    // The first read takes 128 KiB; a JPEG whose frame header lies beyond grows it to 1 MiB.
    const struct {
        const char* name;
        uint64_t most_read;
    } cases[] = {{"photo.png", 129 << 10},
                 {"scan.tif", 4 << 10},
                 {"camera.jpg", 1025 << 10},
                 {"web.webp", 4 << 10}};
    for (const auto& c : cases) {
        const auto path = folder / c.name;
        // A file must be over twice its bound, or reading all of it could pass unnoticed; noise
        // keeps the encoded pictures that large.
        ASSERT_GT(std::filesystem::file_size(path), 2 * c.most_read) << c.name;
        const uint64_t before = bytes_read();
        const auto size = load_image_size_from_path(path.string());
        const uint64_t read = bytes_read() - before;
        ASSERT_TRUE(size.ok()) << c.name << ": " << size.error().message;
        EXPECT_EQ(size.value().width, 1200u) << c.name;
        EXPECT_EQ(size.value().height, 1200u) << c.name;
        EXPECT_LE(read, c.most_read) << c.name;  // counts this process's reads of /proc too
        // The whole file gives the same answer.
        const auto decoded = load_image_from_path(path.string(), {});
        ASSERT_TRUE(decoded.ok()) << c.name;
        EXPECT_EQ(decoded.value().size.width, 1200u);
    }
}

TEST(LoadImageTest, AHeaderThatFailsOnEveryPrefixFailsOnTheWholeFile) {
    TempFolder folder;
    // A PNG signature followed by noise: no prefix helps, and the whole file is the answer.
    std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The 600,008 bytes exceed the first read of 128 KiB, so the first prefix is not yet the whole
    // file.
    const auto rest = noise(600'000);
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    write_bytes(folder / "broken.png", bytes);
    const auto size = load_image_size_from_path((folder / "broken.png").string());
    EXPECT_FALSE(size.ok());
}

}  // namespace
}  // namespace zintara
