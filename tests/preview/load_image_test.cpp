#include "preview/load_image.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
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

std::vector<uint8_t> small_png() {
    image::test::PngSpec layout;
    layout.width = 3;
    layout.height = 2;
    layout.color_type = 2;
    layout.samples.assign(3 * 2 * 3, 0x80);
    return image::test::encode_png(layout);
}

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

TEST(LoadImageTest, AHeaderAnnouncingGigapixelsFailsOnTheCap) {
    TempFolder folder;
    // 8193 x 8192 pixels of 16-bit RGBA: one row more than 512 MiB allows.
    std::ofstream(folder / "bomb.ff", std::ios::binary)
        << std::string("farbfeld") << std::string("\x00\x00\x20\x01\x00\x00\x20\x00", 8);
    const auto result = load_image_from_path((folder / "bomb.ff").string());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, ErrorKind::Limit);
}

}  // namespace
}  // namespace zintara
