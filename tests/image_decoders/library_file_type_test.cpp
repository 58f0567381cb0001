/*
 * Checks how a path is mapped to an image format and how probe and decode pass bytes on to the
 * decoder for a given format. The mapping is tested with a table of paths, where an empty optional
 * stands for no known format; the paths are plain strings and no files are created for them. The
 * dispatch tests use bytes held in memory and name the format themselves, so a wrong announcement
 * has to end in an error rather than a guess from the content.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "image_decoders/dispatch.h"
#include "image_decoders/file_type.h"
#include "library_encoders.h"

namespace zintara::image {
namespace {

// A path and the format its name should give; std::nullopt means the name maps to none.
struct ExtensionCase {
    const char* path;
    std::optional<Format> expected;
};

class ExtensionTable : public testing::TestWithParam<ExtensionCase> {};

TEST_P(ExtensionTable, MapsNameToFormat) {
    const ExtensionCase& c = GetParam();
    // Compares optionals, so both a missing format and a wrong one are caught.
    EXPECT_EQ(format_from_path(c.path), c.expected) << c.path;
}

// A dot that opens the file name starts no extension, so ".png" gives nothing, while in "..png"
// the last dot is the second character and the name counts as PNG. A dot in a folder name does not
// count either.
INSTANTIATE_TEST_SUITE_P(
    Names, ExtensionTable,
    testing::Values(
        ExtensionCase{"a.png", Format::Png}, ExtensionCase{"a.jpg", Format::Jpeg},
        ExtensionCase{"a.jpeg", Format::Jpeg}, ExtensionCase{"a.gif", Format::Gif},
        ExtensionCase{"a.webp", Format::WebP}, ExtensionCase{"a.pbm", Format::Pnm},
        ExtensionCase{"a.pam", Format::Pnm}, ExtensionCase{"a.ppm", Format::Pnm},
        ExtensionCase{"a.pgm", Format::Pnm}, ExtensionCase{"a.tif", Format::Tiff},
        ExtensionCase{"a.tiff", Format::Tiff}, ExtensionCase{"a.tga", Format::Tga},
        ExtensionCase{"a.dds", Format::Dds}, ExtensionCase{"a.bmp", Format::Bmp},
        ExtensionCase{"a.ico", Format::Ico}, ExtensionCase{"a.hdr", Format::Hdr},
        ExtensionCase{"a.exr", Format::OpenExr}, ExtensionCase{"a.ff", Format::Farbfeld},
        ExtensionCase{"a.farbfeld", Format::Farbfeld}, ExtensionCase{"a.avif", Format::Avif},
        // Case folds for ASCII letters only.
        ExtensionCase{"photo.PNG", Format::Png}, ExtensionCase{"photo.Jpeg", Format::Jpeg},
        ExtensionCase{"scan.TIFF", Format::Tiff}, ExtensionCase{"x.ExR", Format::OpenExr},
        ExtensionCase{"x.png\xC3\xA9", std::nullopt},
        // Only the exact names in the table.
        ExtensionCase{"photo.jpe", std::nullopt}, ExtensionCase{"photo.jfif", std::nullopt},
        ExtensionCase{"archive.tar.gz", std::nullopt}, ExtensionCase{"x.pngx", std::nullopt},
        ExtensionCase{"x.png ", std::nullopt}, ExtensionCase{"x. png", std::nullopt},
        // The last dot of the last path component counts.
        ExtensionCase{"archive.png.gz", std::nullopt}, ExtensionCase{"pic.gz.png", Format::Png},
        ExtensionCase{"/home/u/dir.png/README", std::nullopt},
        ExtensionCase{"/home/u/dir.d/photo.gif", Format::Gif},
        // No extension at all.
        ExtensionCase{"README", std::nullopt}, ExtensionCase{".png", std::nullopt},
        ExtensionCase{"/tmp/.png", std::nullopt}, ExtensionCase{"photo.", std::nullopt},
        ExtensionCase{"", std::nullopt}, ExtensionCase{"dir/", std::nullopt},
        ExtensionCase{"..png", Format::Png}));

TEST(Dispatch, AvifHasNoDecoder) {
    // The opening of an AVIF file: a box length, then "ftyp" and the brand "avif". It is cut
    // short, yet the expected error is UnsupportedFormat and not InvalidData, as no decoder is
    // there to judge the data.
    const uint8_t bytes[] = {0, 0, 0, 0x20, 'f', 't', 'y', 'p', 'a', 'v', 'i', 'f'};
    const auto probed = probe(Format::Avif, bytes);
    ASSERT_FALSE(probed.ok());
    EXPECT_EQ(probed.error().kind, ErrorKind::UnsupportedFormat);
    const auto decoded = decode(Format::Avif, bytes, {});
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().kind, ErrorKind::UnsupportedFormat);
}

TEST(Dispatch, RoutesToTheFormatsDecoder) {
    // One row of two RGB pixels. The one read back at (1, 0) is 40, 50, 60, with alpha 255
    // supplied by the decoder because colour type 2 stores none.
    test::PngSpec layout{2, 1, 2, 8, {10, 20, 30, 40, 50, 60}, {}, {}, false};
    const test::ByteVec png = test::encode_png(layout);
    const auto probed = probe(Format::Png, png);
    ASSERT_TRUE(probed.ok()) << probed.error().message;
    EXPECT_EQ(probed.value().width, 2u);
    const auto decoded = decode(Format::Png, png, {});
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    EXPECT_EQ(test::pixel_at(decoded.value().rgba, 1, 0), (test::Rgba{40, 50, 60, 255}));
    // The same bytes announced as another format are not a picture of it.
    EXPECT_FALSE(decode(Format::Jpeg, png, {}).ok());
    // Each decoder has to check the signature for itself, since dispatch goes by the format it is
    // told.
    EXPECT_FALSE(decode(Format::Tiff, png, {}).ok());
}

}  // namespace
}  // namespace zintara::image
