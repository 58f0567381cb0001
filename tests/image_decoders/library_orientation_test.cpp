// Photos are shown upright: the EXIF orientation of JPEG, PNG, WebP and TIFF files is applied,
// and a missing or broken orientation leaves the picture as stored.

#include <gtest/gtest.h>
#include <turbojpeg.h>
#include <webp/mux.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "image_decoders/dispatch.h"
#include "image_decoders/orientation.h"
#include "library_encoders.h"

namespace zintara::image {
namespace {

using test::ByteVec;
using test::exif_block;
using test::put_16;
using test::put_32;
using test::Rgba;
using test::with_prefix;

// The stored picture: 3 x 2 blocks of 8 x 8 pixels, each block its own colour.
//   a b c
//   d e f
constexpr uint32_t kBlock = 8;
// Indexed by block letter, 'a' being 0 and 'f' being 5. Any two colours are at least 180 apart in
// some channel, so even the JPEG tolerance of 24 cannot mistake one block for another.
const std::array<Rgba, 6> kColours = {{{220, 30, 30, 255},
                                       {30, 200, 30, 255},
                                       {30, 30, 220, 255},
                                       {230, 230, 40, 255},
                                       {40, 220, 220, 255},
                                       {220, 40, 220, 255}}};

// Builds 24 x 16 pixels. The pixel (17, 9), for example, is in block row 1 and column 2, which
// gives index 1 * 3 + 2 = 5, the colour of f.
RgbaImage stored_picture() {
    RgbaImage image{3 * kBlock, 2 * kBlock, {}};
    for (uint32_t y = 0; y < image.height; ++y) {
        for (uint32_t x = 0; x < image.width; ++x) {
            const Rgba& c = kColours[(y / kBlock) * 3 + x / kBlock];
            image.pixels.insert(image.pixels.end(), c.begin(), c.end());
        }
    }
    return image;
}

// A JPEG of the stored picture with an APP1 segment holding `exif` right after SOI.
ByteVec jpeg_with_exif(const ByteVec& exif) {
    const RgbaImage picture = stored_picture();
    // With 4:4:4 sampling, JPEG's 8 x 8 blocks line up with the colour blocks in every channel.
    // 4:2:0 would spread one chroma block over 16 x 16 pixels and mix neighbouring colours.
    ByteVec file = test::encode_jpeg(test::rgb_bytes(picture), static_cast<int>(picture.width),
                                     static_cast<int>(picture.height), TJPF_RGB, TJSAMP_444, false);
    return test::jpeg_with_exif_segment(std::move(file), exif);
}

uint32_t crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Builds a whole chunk: big-endian data length, type, data and CRC. The type must have at least
// four characters, since exactly four are copied.
ByteVec png_chunk(const char* type, const ByteVec& data) {
    ByteVec chunk;
    put_32(chunk, static_cast<uint32_t>(data.size()), true);
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    // Skips the four length bytes, which the CRC does not cover.
    put_32(chunk, crc32(chunk.data() + 4, chunk.size() - 4), true);
    return chunk;
}

// Chooses where png_with_exif inserts its chunk, to test how far the decoder looks for it.
enum class ExifPlace {
    AfterHeader,      // right after IHDR
    AfterLargeChunk,  // before the image data, behind a large private chunk
    AfterImageData,   // before IEND, where the format does not put it
};

// A PNG of the stored picture with an eXIf chunk.
ByteVec png_with_exif(const ByteVec& exif, ExifPlace place = ExifPlace::AfterHeader) {
    const RgbaImage picture = stored_picture();
    ByteVec file = test::encode_png({picture.width, picture.height, 6, 8, picture.pixels, {}, {}});
    ByteVec inserted;
    // The lower-case first two letters mark the chunk as optional and private, so a decoder may
    // skip it. Its 200,000 bytes push the eXIf chunk far from the start, out of reach of a search
    // limited to a short opening stretch.
    if (place == ExifPlace::AfterLargeChunk) inserted = png_chunk("prVt", ByteVec(200'000, 7));
    const ByteVec chunk = png_chunk("eXIf", exif);
    inserted.insert(inserted.end(), chunk.begin(), chunk.end());
    // IEND has no data and takes 12 bytes: length, type and CRC. IHDR takes 4 + 4 + 13 + 4 = 25,
    // so the other two places both insert at offset 33.
    const size_t at = place == ExifPlace::AfterImageData ? file.size() - 12  // before IEND
                                                         : 8 + 25;  // the signature, then IHDR
    file.insert(file.begin() + static_cast<std::ptrdiff_t>(at), inserted.begin(), inserted.end());
    return file;
}

// Wraps the lossless picture and the EXIF chunk in one WebP container with libwebp's mux API.
ByteVec webp_with_exif(const ByteVec& exif) {
    const ByteVec image = test::encode_webp_lossless(stored_picture());
    WebPMux* mux = WebPMuxNew();
    const WebPData bitstream{image.data(), image.size()};
    const WebPData chunk{exif.data(), exif.size()};
    WebPData assembled{};
    // The checks run left to right, so a null mux is not used and assembly starts only once both
    // parts are in. The final 1 in the set calls asks the mux to copy the data. A failure aborts
    // because GoogleTest's ASSERT macros cannot be used in a function that returns a value.
    if (mux == nullptr || WebPMuxSetImage(mux, &bitstream, 1) != WEBP_MUX_OK ||
        WebPMuxSetChunk(mux, "EXIF", &chunk, 1) != WEBP_MUX_OK ||
        WebPMuxAssemble(mux, &assembled) != WEBP_MUX_OK) {
        std::abort();
    }
    // The bytes are copied out first, because WebPDataClear frees the assembled buffer.
    ByteVec file(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    WebPMuxDelete(mux);
    return file;
}

// An uncompressed RGB TIFF of the stored picture, written by hand so the Orientation tag can
// be set.
ByteVec tiff_with_orientation(uint16_t orientation) {
    const RgbaImage picture = stored_picture();
    const ByteVec rgb = test::rgb_bytes(picture);
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    // Has to equal the number of rows in the table below, because the offsets are computed before
    // the table exists. Here bits_at is 8 + 2 + 132 + 4 = 146 and pixels_at is 152; a tag added
    // without raising this count would shift both.
    const uint32_t entries = 11;
    const uint32_t bits_at = 8 + 2 + entries * 12 + 4;
    const uint32_t pixels_at = bits_at + 6;
    // Rows are tag, type, count and value, in ascending tag order as TIFF requires; type 3 is a
    // 16-bit and type 4 a 32-bit number. The three bit depths do not fit in the four-byte value
    // field, so that row holds their offset. The pixels form a single strip of 24 * 16 * 3 = 1152
    // bytes.
    const std::vector<Entry> table = {{256, 4, 1, picture.width},
                                      {257, 4, 1, picture.height},
                                      {258, 3, 3, bits_at},
                                      {259, 3, 1, 1},
                                      {262, 3, 1, 2},
                                      {273, 4, 1, pixels_at},
                                      {274, 3, 1, orientation},
                                      {277, 3, 1, 3},
                                      {278, 4, 1, picture.height},
                                      {279, 4, 1, uint32_t(rgb.size())},
                                      {284, 3, 1, 1}};
    // Little-endian header: the byte order mark, the number 42 and the offset 8 of the directory
    // that follows at once.
    ByteVec out = {'I', 'I'};
    put_16(out, 42, false);
    put_32(out, 8, false);
    put_16(out, static_cast<uint16_t>(table.size()), false);
    for (const Entry& e : table) {
        put_16(out, e.tag, false);
        put_16(out, e.type, false);
        put_32(out, e.count, false);
        // A single 16-bit value sits in the first two bytes of the four-byte field, and the rest
        // is padding.
        if (e.type == 3 && e.count == 1) {
            put_16(out, static_cast<uint16_t>(e.value), false);
            put_16(out, 0, false);
        } else {
            put_32(out, e.value, false);
        }
    }
    // A next-directory offset of zero ends the chain, so the file has one picture.
    put_32(out, 0, false);
    // The three bit depths fill the six bytes between bits_at and pixels_at, so they must come
    // right after the directory and before the pixels.
    for (int i = 0; i < 3; ++i) put_16(out, 8, false);
    out.insert(out.end(), rgb.begin(), rgb.end());
    return out;
}

// The upright layout of the blocks, row by row, for each orientation.
struct Upright {
    uint16_t orientation;
    // Orientations 5 to 8 swap the sides, which turns three columns into two.
    uint32_t columns;
    std::string blocks;
};
// Ordered so that orientation n is at index n - 1, which the tests rely on when they write
// kUpright[5] for orientation 6. That one turns the stored picture a quarter clockwise: its left
// column read upwards, d then a, becomes the top row, giving "da", "eb", "fc".
const std::vector<Upright> kUpright = {
    {1, 3, "abcdef"}, {2, 3, "cbafed"}, {3, 3, "fedcba"}, {4, 3, "defabc"},
    {5, 2, "adbecf"}, {6, 2, "daebfc"}, {7, 2, "fcebda"}, {8, 2, "cfbead"},
};

// Checks the reported size and the pixel buffer's size, then one pixel for each block.
void expect_upright(const Decoded& decoded, const Upright& want, int tolerance) {
    const uint32_t rows = static_cast<uint32_t>(want.blocks.size()) / want.columns;
    ASSERT_EQ(decoded.size.width, want.columns * kBlock);
    ASSERT_EQ(decoded.size.height, rows * kBlock);
    ASSERT_EQ(decoded.rgba.width, want.columns * kBlock);
    ASSERT_EQ(decoded.rgba.height, rows * kBlock);
    for (uint32_t i = 0; i < want.blocks.size(); ++i) {
        // Takes the centre of the block, away from borders that JPEG may smear. With two columns,
        // block 3 is sampled at x = 12, y = 12.
        const uint32_t x = (i % want.columns) * kBlock + kBlock / 2;
        const uint32_t y = (i / want.columns) * kBlock + kBlock / 2;
        const Rgba seen = test::pixel_at(decoded.rgba, x, y);
        const Rgba& expected = kColours[static_cast<size_t>(want.blocks[i] - 'a')];
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(seen[c], expected[c], tolerance)
                << "orientation " << want.orientation << ", block " << i << ", channel " << c;
        }
    }
}

// Both entry points must agree on the upright picture: probe has to report the turned width, and
// decode has to turn the pixels. A failed ASSERT leaves only this helper, so the calling test goes
// on with its next case.
void expect_shown_upright(Format format, const ByteVec& file, const Upright& want, int tolerance) {
    const auto probed = probe(format, file);
    ASSERT_TRUE(probed.ok()) << probed.error().message;
    EXPECT_EQ(probed.value().width, want.columns * kBlock);
    const auto decoded = decode(format, file, {});
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    expect_upright(decoded.value(), want, tolerance);
}

// The tolerance of 24 allows for JPEG's loss; the PNG, WebP and TIFF files here are lossless and
// are compared exactly.
TEST(Orientation, EveryExifOrientationOfAJpegShowsUpright) {
    for (const Upright& want : kUpright) {
        // Both byte orders: cameras write either.
        for (const bool big : {false, true}) {
            SCOPED_TRACE(big ? "big-endian" : "little-endian");
            expect_shown_upright(Format::Jpeg, jpeg_with_exif(exif_block(want.orientation, big)),
                                 want, 24);
        }
    }
}

TEST(Orientation, EveryExifOrientationOfAPngShowsUpright) {
    for (const Upright& want : kUpright) {
        expect_shown_upright(Format::Png, png_with_exif(exif_block(want.orientation)), want, 0);
    }
    // Found wherever it sits before the image data; after it, where the format does not put
    // it, the picture shows as stored.
    expect_shown_upright(Format::Png, png_with_exif(exif_block(6), ExifPlace::AfterLargeChunk),
                         kUpright[5], 0);
    expect_shown_upright(Format::Png, png_with_exif(exif_block(6), ExifPlace::AfterImageData),
                         kUpright[0], 0);
}

TEST(Orientation, WebpAndTiffShowUpright) {
    expect_shown_upright(Format::WebP, webp_with_exif(exif_block(6)), kUpright[5], 0);
    // The same kind of block behind the "Exif" prefix. Both forms have to be understood in a WebP
    // chunk, so one orientation is tested bare and the other with the prefix.
    expect_shown_upright(Format::WebP, webp_with_exif(with_prefix(exif_block(3))), kUpright[2], 0);
    expect_shown_upright(Format::Tiff, tiff_with_orientation(8), kUpright[7], 0);
    expect_shown_upright(Format::Tiff, tiff_with_orientation(2), kUpright[1], 0);
}

TEST(Orientation, MissingOrBrokenExifLeavesThePictureAsStored) {
    const ByteVec good = exif_block(6);
    // A TIFF header takes 8 bytes, a directory's count 2 and one entry 12, so 12 bytes cannot hold
    // a complete entry.
    ByteVec truncated(good.begin(), good.begin() + 12);
    ByteVec offset_past_end = good;
    // Bytes 4 to 7 of the block hold the directory's offset, low byte first in this little-endian
    // block, so the offset becomes at least 240.
    offset_past_end[4] = 0xF0;  // the first directory lies far beyond the block
    const struct {
        const char* what;
        ByteVec exif;
    } cases[] = {
        {"no EXIF block", {}},
        {"value 0", exif_block(0)},
        {"value 9", exif_block(9)},
        {"the tag as a LONG", exif_block(6, false, 4)},
        {"truncated directory", truncated},
        {"directory offset past the end", offset_past_end},
        {"not TIFF-structured", ByteVec{'h', 'e', 'l', 'l', 'o', 0, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The good block asks for orientation 6, so a decoder that trusted a damaged copy of it
        // would report a width of 16 where the stored picture has 24.
        expect_shown_upright(Format::Jpeg, jpeg_with_exif(c.exif), kUpright[0], 24);
        if (!c.exif.empty()) {
            expect_shown_upright(Format::Png, png_with_exif(c.exif), kUpright[0], 0);
        }
    }
}

TEST(Orientation, TheRequestedBoxAppliesToTheUprightPicture) {
    // Stored 24 x 16, upright 16 x 24: a box 16 wide and 24 tall holds it at full size.
    DecodeRequest request;
    // Applied to the stored 24 x 16 picture instead, a width of 16 would force a shrink to two
    // thirds, and the exact size checks in expect_upright would fail.
    request.target_width = 16;
    request.target_height = 24;
    const auto decoded = decode(Format::Png, png_with_exif(exif_block(6)), request);
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    expect_upright(decoded.value(), kUpright[5], 0);
}

}  // namespace
}  // namespace zintara::image
