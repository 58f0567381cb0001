// Broken, cut-off and oversized files: every decoder must fail cleanly (the sanitizer build
// catches any bad memory access on the way).

#include <gtest/gtest.h>
#include <tiffio.h>
#include <turbojpeg.h>

#include <functional>
#include <string>
#include <vector>

#include "image_decoders/formats.h"
#include "library_encoders.h"
#include "support/temp_folder.h"

namespace zintara::image {
namespace {

using test::ByteVec;

using ProbeFn = Result<ImageSize> (*)(Bytes);
using DecodeFn = Result<Decoded> (*)(Bytes, const DecodeRequest&);

// One row of the table the BrokenFiles tests run over. The folder passed to make serves the
// encoders that take one, here TIFF and EXR; the other makers ignore it.
struct Codec {
    const char* name;
    ProbeFn probe;
    DecodeFn decode;
    std::function<ByteVec(const std::filesystem::path&)> make;  // a valid 32x32 file
};

// Red and green step by 8 a pixel, so at size 32 they end at 31 * 8 = 248; a larger size would
// wrap round in the uint8_t casts. The blue x ^ y keeps rows from being plain copies of each
// other, and alpha is opaque so formats without alpha lose nothing.
RgbaImage gradient(uint32_t size) {
    RgbaImage image{size, size, {}};
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            image.pixels.insert(image.pixels.end(),
                                {static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 8),
                                 static_cast<uint8_t>(x ^ y), 255});
        }
    }
    return image;
}

// The table is a function-local static: it is built on the first call and the returned reference
// stays valid for the rest of the run.
const std::vector<Codec>& codecs() {
    static const std::vector<Codec> all = {
        {"png", probe_png, decode_png,
         [](const std::filesystem::path&) {
             return test::encode_png({32, 32, 2, 8, test::rgb_bytes(gradient(32)), {}, {}, false});
         }},
        {"jpeg", probe_jpeg, decode_jpeg,
         [](const std::filesystem::path&) {
             return test::encode_jpeg(test::rgb_bytes(gradient(32)), 32, 32, TJPF_RGB, TJSAMP_420,
                                      false);
         }},
        {"jpeg_progressive", probe_jpeg, decode_jpeg,
         [](const std::filesystem::path&) {
             return test::encode_jpeg(test::rgb_bytes(gradient(32)), 32, 32, TJPF_RGB, TJSAMP_420,
                                      true);
         }},
        {"gif", probe_gif, decode_gif,
         [](const std::filesystem::path&) {
             // 32 * 32 indices cycle through 0 to 3, so they stay inside the four-colour table
             // below; a larger modulus would need more colours there.
             ByteVec indices(32 * 32);
             for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(i % 4);
             return test::encode_gif(32, 32, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}},
                                     {{0, 0, 32, 32, indices, -1, false, {}}});
         }},
        {"webp_lossy", probe_webp, decode_webp,
         [](const std::filesystem::path&) { return test::encode_webp_lossy(gradient(32), false); }},
        {"webp_lossless", probe_webp, decode_webp,
         [](const std::filesystem::path&) { return test::encode_webp_lossless(gradient(32)); }},
        {"webp_animated", probe_webp, decode_webp,
         [](const std::filesystem::path&) {
             return test::encode_webp_animation(
                 {gradient(32), test::solid_image(32, 32, {1, 2, 3, 4})});
         }},
        {"tiff", probe_tiff, decode_tiff,
         [](const std::filesystem::path& dir) {
             return test::encode_tiff(
                 {32, 32, 3, 8, PHOTOMETRIC_RGB, 0, COMPRESSION_LZW, test::rgb_bytes(gradient(32))},
                 dir);
         }},
        {"exr", probe_exr, decode_exr,
         [](const std::filesystem::path& dir) {
             // The data window starts at the origin and holds 1024 equal pixels; the vector's
             // length has to match width times height.
             return test::encode_exr(0, 0, 32, 32,
                                     std::vector<test::ExrPixel>(32 * 32, {0.2f, 0.4f, 0.8f, 1}),
                                     true, dir);
         }},
    };
    return all;
}

class BrokenFiles : public ::testing::TestWithParam<Codec> {};

// Guards the other tests of this fixture: if a maker produced an unusable file, their expected
// failures would prove nothing.
TEST_P(BrokenFiles, ValidFileDecodes) {
    zintara::testing::TempFolder dir;
    const ByteVec file = GetParam().make(dir.path());
    const auto decoded = GetParam().decode(file, {});
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    EXPECT_EQ(decoded.value().rgba.width, 32u);
}

TEST_P(BrokenFiles, TruncatedFilesFail) {
    zintara::testing::TempFolder dir;
    const ByteVec file = GetParam().make(dir.path());
    // The fixed lengths cut inside or just after the headers, while the fractions cut a file whose
    // header may be whole but whose pixel data is not. No cut reaches the full size, so success is
    // wrong at every length.
    for (const size_t length :
         {size_t{0}, size_t{1}, size_t{8}, size_t{20}, file.size() / 2, file.size() * 3 / 4}) {
        const Bytes cut(file.data(), length);
        const auto decoded = GetParam().decode(cut, {});
        EXPECT_FALSE(decoded.ok()) << "length " << length;
        if (!decoded.ok()) {
            // The kind matters too: a short file is bad data, not a picture over the memory cap or
            // an unsupported format.
            EXPECT_EQ(decoded.error().kind, ErrorKind::InvalidData) << "length " << length;
        }
        // Only lengths 0 and 1 are asked of probe. A longer cut can still hold the size fields, as
        // a PNG cut in half keeps its whole IHDR, and probe may then rightly succeed.
        if (length < 8) {
            EXPECT_FALSE(GetParam().probe(cut).ok()) << "length " << length;
        }
    }
}

TEST_P(BrokenFiles, WrongMagicFails) {
    zintara::testing::TempFolder dir;
    ByteVec file = GetParam().make(dir.path());
    // XOR with a non-zero value changes the byte whatever it was. A little-endian TIFF's "II", for
    // example, becomes 0x1C 0x1C, which is neither "II" nor "MM".
    file[0] ^= 0x55;
    file[1] ^= 0x55;
    EXPECT_FALSE(GetParam().probe(file).ok());
    EXPECT_FALSE(GetParam().decode(file, {}).ok());
}

TEST_P(BrokenFiles, GarbageInsideNeverGivesAMalformedImage) {
    zintara::testing::TempFolder dir;
    const ByteVec valid = GetParam().make(dir.path());
    // The fixed start value makes every run damage the same bytes. The sequence carries on from
    // round to round, so repeating round 7 means stepping through the rounds before it.
    uint32_t seed = 12345;
    for (int round = 0; round < 40; ++round) {
        ByteVec file = valid;
        for (int k = 0; k < 4; ++k) {
            seed = seed * 1664525u + 1013904223u;
            // Leaves the first 8 bytes alone so that damage lands behind the start of the magic. A
            // 100-byte file gets positions 8 to 99. The file must be longer than 8 bytes, or the
            // modulus would be zero or wrap round.
            const size_t at = 8 + (seed >> 8) % (file.size() - 8);
            file[at] = static_cast<uint8_t>(seed >> 24);
        }
        const auto decoded = GetParam().decode(file, {});
        // Failure is a fine outcome here. Only a decode that claims success is held to a rule: its
        // buffer has exactly four bytes for each pixel of the size it reports, multiplied as
        // size_t so the product does not wrap at 32 bits.
        if (decoded.ok()) {
            const RgbaImage& image = decoded.value().rgba;
            EXPECT_EQ(image.pixels.size(), size_t{image.width} * image.height * 4)
                << "round " << round;
        }
    }
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them distinct,
// which the name field of a new Codec has to respect.
INSTANTIATE_TEST_SUITE_P(Formats, BrokenFiles, ::testing::ValuesIn(codecs()),
                         [](const ::testing::TestParamInfo<Codec>& case_info) {
                             return std::string(case_info.param.name);
                         });

// CRC-32 as PNG uses it, worked bit by bit from the low end: the register starts as all ones and
// is inverted at the end.
uint32_t crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put_be32(ByteVec& out, uint32_t v) {
    out.insert(out.end(), {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                           static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
}

// A PNG signature and IHDR only: 16-bit RGBA of the given size.
ByteVec png_header_only(uint32_t width, uint32_t height) {
    ByteVec out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The chunk length counts the IHDR data alone: 4 + 4 bytes of size and the 5 bytes after it,
    // without the type or the CRC.
    put_be32(out, 13);
    // The CRC covers the type and the data but not the length before them, so the place where the
    // type starts is kept.
    const size_t type_at = out.size();
    out.insert(out.end(), {'I', 'H', 'D', 'R'});
    put_be32(out, width);
    put_be32(out, height);
    // Bit depth 16 and colour type 6 (RGBA) make 8 bytes a pixel, the figure the cap tests below
    // count on. The zeros are compression, filter and interlace method.
    out.insert(out.end(), {16, 6, 0, 0, 0});
    put_be32(out, crc32(out.data() + type_at, out.size() - type_at));
    return out;
}

// 8193 * 8192 * 8 is 536,936,448 bytes, one column (65,536 bytes) over the cap of 536,870,912.
// Probing must still work, since it only reports the size.
TEST(MemoryCap, PngJustOverTheCapIsRefused) {
    const ByteVec file = png_header_only(8193, 8192);
    const auto probed = probe_png(file);
    ASSERT_TRUE(probed.ok()) << probed.error().message;
    EXPECT_EQ(probed.value().width, 8193u);
    const auto decoded = decode_png(file, {});
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().kind, ErrorKind::Limit);
}

TEST(MemoryCap, PngExactlyAtTheCapPassesTheCheck) {
    // 8192 * 8192 * 8 bytes is exactly the cap; the file then fails for lack of pixel data.
    const auto decoded = decode_png(png_header_only(8192, 8192), {});
    // The decode has to fail, but not with Limit: that shows the cap is inclusive and that the
    // decoder got past it.
    ASSERT_FALSE(decoded.ok());
    EXPECT_NE(decoded.error().kind, ErrorKind::Limit);
}

TEST(MemoryCap, JpegHeaderClaimingAHugeSizeIsRefused) {
    ByteVec file = test::encode_jpeg(ByteVec(16 * 16 * 3, 99), 16, 16, TJPF_RGB, TJSAMP_444, false);
    bool patched = false;
    // The bound i + 8 < size keeps the last byte written below inside the file, and the loop stops
    // after the first match.
    for (size_t i = 0; i + 8 < file.size() && !patched; ++i) {
        if (file[i] == 0xFF && file[i + 1] == 0xC0) {  // baseline frame header: height, width
            // After the marker come two length bytes and one precision byte, so height is at
            // offsets 5 and 6 and width at 7 and 8. 0xEA60 is 60000.
            file[i + 5] = 0xEA, file[i + 6] = 0x60, file[i + 7] = 0xEA, file[i + 8] = 0x60;
            patched = true;
        }
    }
    ASSERT_TRUE(patched);
    const auto probed = probe_jpeg(file);
    ASSERT_TRUE(probed.ok()) << probed.error().message;
    EXPECT_EQ(probed.value().width, 60000u);
    const auto decoded = decode_jpeg(file, {});
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().kind, ErrorKind::Limit);
}

TEST(MemoryCap, CountsTheFilesOwnPixelType) {
    // A 10x10 gray PNG is 100 bytes as stored, though it decodes to 400 bytes of RGBA.
    const ByteVec file = test::encode_png({10, 10, 0, 8, ByteVec(100, 7), {}, {}, false});
    DecodeRequest request;
    // Equal to the stored size, 10 * 10 * 1 byte, and accepted; counting the RGBA output instead
    // would refuse it. One byte less, below, must be refused.
    request.memory_cap = 100;
    EXPECT_TRUE(decode_png(file, request).ok());
    request.memory_cap = 99;
    const auto refused = decode_png(file, request);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, ErrorKind::Limit);
}

}  // namespace
}  // namespace zintara::image
