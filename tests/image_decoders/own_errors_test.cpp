// Corrupt headers are refused with their own message; headers announcing huge pictures fail with
// ErrorKind::Limit before any pixel buffer exists.

#include <gtest/gtest.h>

#include "own_cases.h"
#include "own_test_bytes.h"

namespace zintara::image::testing {
namespace {

// Feeds the decoders headers that must be refused, in three groups. Damaged files have to fail as
// invalid data with a message that names the violated rule. Small files that announce enormous
// pictures must pass the probe but fail to decode with a limit error. A last test sits on both
// sides of the default memory cap. The small helper functions fill in the valid parts of a header,
// so that a table row shows little more than the value under test.
struct BadFile {
    std::string name;
    Decoder decoder;
    std::vector<uint8_t> file;
    std::string message_part;  // identifies which check refused it
};

// Wraps header text that needs no binary fields; the dots at the end of many of these strings
// stand in for pixel bytes.
std::vector<uint8_t> text(std::string_view s) { return ByteWriter().text(s).take(); }

// Adds the magic line, the closing ENDHDR and 16 zero bytes of raster. The fields must end with a
// newline, or ENDHDR would run into the last one.
std::vector<uint8_t> pam(std::string_view fields) {
    return ByteWriter().text("P7\n").text(fields).text("ENDHDR\n").zeros(16).take();
}

// Describes a 1 x 1 picture. A nonzero map type also declares a single 24-bit color map entry;
// otherwise the map length stays 0.
std::vector<uint8_t> tga(uint8_t type, uint8_t bits, uint8_t descriptor, uint8_t map_type = 0) {
    return tga_header(type, 1, 1, bits, descriptor, 0, map_type, 0, map_type ? 1 : 0, 24)
        .zeros(8)
        .take();
}

// Puts the file header in front of the given info header and 16 zero bytes behind it, more than a
// 1 x 1 picture needs at the depths used here.
std::vector<uint8_t> bmp(ByteWriter header) {
    return bmp_file(header.take(), std::vector<uint8_t>(16, 0));
}

// Describes a 1 x 1 picture in which only the red and alpha masks can be set; green and blue stay
// 0, so a mask error comes from the value in the table row.
std::vector<uint8_t> dds(uint32_t flags, uint32_t fourcc_code, uint32_t bits, uint32_t r,
                         uint32_t a = 0) {
    return dds_header(1, 1, flags, fourcc_code, bits, r, 0, 0, a).zeros(16).take();
}

// Writes the 6-byte directory header from the given values. The 32 zero bytes behind it leave room
// for one 16-byte entry, so a bad reserved or type field is not hidden by a short file.
std::vector<uint8_t> ico(uint16_t reserved, uint16_t type, uint16_t count) {
    return ByteWriter().u16le(reserved).u16le(type).u16le(count).zeros(32).take();
}

// Lists damaged files with a piece of the message expected for each. Only the piece has to match,
// so the rest of a message can be reworded without touching this table.
std::vector<BadFile> bad_files() {
    // These are the DDS pixel format flags for mask-based color and for a FourCC code.
    constexpr uint32_t kRgb = 0x40, kFourCc = 0x4;
    const std::vector<uint8_t> one_pixel = {0, 0, 0, 0};
    // Compression 3 means that color masks are given, and a 52-byte header includes them. The red
    // mask 0x0505 sets bits 0, 2, 8 and 10, so it has gaps, while the green and blue masks are
    // unbroken.
    auto v2_bad_mask =
        bmp_info_header(1, 1, 16, 3, 0, 52).u32le(0x0505).u32le(0x00f0).u32le(0x000f);
    // Several values sit just past a boundary. Maxval 65536 is one more than 16 bits hold, 257
    // colors is one more than 8-bit pixels can index, and the HDR run byte 0x89 means 9 pixels on
    // a line of 8. The TGA index 5 points into a map with one entry. The DDS mask 0xff0000 needs
    // 24 bits but the pixel has 16, and 0xf0f0 has a hole in the middle. When a row is added, the
    // other fields should stay valid, or a different check may answer first.
    return {
        {"pnm_magic", kPnm, text("P8\n1 1\n255\n...."), "magic"},
        {"pnm_zero_maxval", kPnm, text("P6\n1 1\n0\n...."), "maxval is zero"},
        {"pnm_maxval_too_big", kPnm, text("P6\n1 1\n65536\n...."), "maxval"},
        {"pnm_zero_width", kPnm, text("P5\n0 1\n255\n...."), "width is zero"},
        {"pnm_missing_height", kPnm, text("P5\n4 x\n255\n...."), "height"},
        {"pnm_width_overflows", kPnm, text("P5 99999999999 1 255\n...."), "width"},
        {"pnm_no_space_after_header", kPnm, text("P5 1 1 255x"), "whitespace"},
        {"pam_depth_mismatch", kPnm,
         pam("WIDTH 1\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\nTUPLTYPE GRAYSCALE\n"),
         "DEPTH does not match"},
        {"pam_unknown_tupltype", kPnm,
         pam("WIDTH 1\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE CMYK\n"), "TUPLTYPE"},
        {"pam_depth_5", kPnm, pam("WIDTH 1\nHEIGHT 1\nDEPTH 5\nMAXVAL 255\n"), "DEPTH"},
        {"pam_no_width", kPnm, pam("HEIGHT 1\nDEPTH 1\nMAXVAL 255\n"), "no WIDTH"},
        {"pam_bw_maxval", kPnm,
         pam("WIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nTUPLTYPE BLACKANDWHITE\n"), "MAXVAL 1"},
        {"pam_unknown_line", kPnm, pam("WIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nCOLOR red\n"),
         "unknown"},
        {"farbfeld_magic", kFarbfeld,
         ByteWriter().text("farbfelt").u32be(1).u32be(1).zeros(8).take(), "magic"},
        {"farbfeld_zero_height", kFarbfeld, ByteWriter().text("farbfeld").u32be(1).u32be(0).take(),
         "height is zero"},
        {"tga_type_4", kTga, tga(4, 8, 0), "image type"},
        {"tga_truecolor_12_bits", kTga, tga(2, 12, 0), "truecolor depth"},
        {"tga_mapped_without_map", kTga, tga(1, 8, 0), "without a color map"},
        {"tga_gray_24_bits", kTga, tga(3, 24, 0), "gray depth"},
        {"tga_interleaved", kTga, tga(2, 24, 0x40), "interleaved"},
        {"tga_index_out_of_map", kTga,
         tga_header(1, 1, 1, 8, 0, 0, 1, 0, 1, 24).bytes({1, 2, 3}).bytes({5}).take(),
         "index out of range"},
        {"hdr_signature", kHdr, text("#?PICTURE\n\n-Y 1 +X 1\n...."), "signature"},
        {"hdr_xyz", kHdr, text("#?RADIANCE\nFORMAT=32-bit_rle_xyze\n\n-Y 1 +X 1\n...."),
         "pixel format"},
        {"hdr_flipped", kHdr, text("#?RADIANCE\n\n+Y 1 +X 1\n...."), "orientation"},
        {"hdr_zero_width", kHdr, text("#?RADIANCE\n\n-Y 1 +X 0\n...."), "width"},
        {"hdr_zero_run", kHdr,
         ByteWriter()
             .text("#?RADIANCE\n\n-Y 1 +X 8\n")
             .bytes({2, 2, 0, 8, 0, 0, 0, 0})
             .zeros(32)
             .take(),
         "run length"},
        {"hdr_run_past_line", kHdr,
         ByteWriter()
             .text("#?RADIANCE\n\n-Y 1 +X 8\n")
             .bytes({2, 2, 0, 8, 0x89, 1})
             .zeros(32)
             .take(),
         "run length"},
        {"hdr_line_width_mismatch", kHdr,
         ByteWriter().text("#?RADIANCE\n\n-Y 1 +X 8\n").bytes({2, 2, 0, 9}).zeros(40).take(),
         "mismatch"},
        {"bmp_magic", kBmp, ByteWriter().text("MB").zeros(60).take(), "magic"},
        {"bmp_header_size_64", kBmp, bmp(bmp_info_header(1, 1, 24, 0, 0, 64).zeros(24)),
         "header size"},
        {"bmp_bits_7", kBmp, bmp(bmp_info_header(1, 1, 7)), "bit count"},
        {"bmp_jpeg", kBmp, bmp(bmp_info_header(1, 1, 24, 4)), "compression"},
        {"bmp_rle8_24_bits", kBmp, bmp(bmp_info_header(1, 1, 24, 1)), "RLE8"},
        {"bmp_rle_top_down", kBmp, bmp(bmp_info_header(1, -1, 8, 1, 1)), "top-down"},
        {"bmp_zero_width", kBmp, bmp(bmp_info_header(0, 1, 24)), "width"},
        {"bmp_negative_width", kBmp, bmp(bmp_info_header(-3, 1, 24)), "width"},
        {"bmp_split_mask", kBmp, bmp(std::move(v2_bad_mask)), "contiguous"},
        {"bmp_too_many_colors", kBmp, bmp(bmp_info_header(1, 1, 8, 0, 257)), "palette"},
        {"bmp_pixels_past_end", kBmp,
         ByteWriter()
             .text("BM")
             .u32le(0)
             .u32le(0)
             .u32le(1000)
             .bytes(bmp_info_header(1, 1, 24).take())
             .zeros(8)
             .take(),
         "pixel data"},
        {"ico_reserved", kIco, ico(1, 1, 1), "reserved"},
        {"ico_type_3", kIco, ico(0, 3, 1), "type"},
        {"ico_no_entries", kIco, ico(0, 1, 0), "no entries"},
        {"ico_entry_outside", kIco,
         ByteWriter()
             .u16le(0)
             .u16le(1)
             .u16le(1)
             .bytes({1, 1, 0, 0, 1, 0, 32, 0})
             .u32le(40)
             .u32le(9999)
             .take(),
         "entry data"},
        {"ico_rle_bitmap", kIco,
         ico_file({{1, 1, 8, bmp_info_header(1, 2, 8, 1, 1).zeros(16).take()}}), "run-length"},
        {"dds_magic", kDds, ByteWriter().text("DDS!").zeros(140).take(), "magic"},
        {"dds_header_size", kDds, ByteWriter().text("DDS ").u32le(100).zeros(140).take(), "124"},
        {"dds_dx10", kDds, dds(kFourCc, fourcc("DX10"), 0, 0), "DX10"},
        {"dds_ati2", kDds, dds(kFourCc, fourcc("ATI2"), 0, 0), "FourCC"},
        {"dds_no_kind", kDds, dds(0, 0, 32, 0xff), "neither"},
        {"dds_bits_12", kDds, dds(kRgb, 0, 12, 0xff), "bit count"},
        {"dds_mask_too_wide", kDds, dds(kRgb, 0, 16, 0xff0000), "wider"},
        {"dds_mask_split", kDds, dds(kRgb, 0, 32, 0xf0f0), "contiguous"},
    };
}

class OwnBadFile : public ::testing::TestWithParam<BadFile> {};

// Runs once per table row and checks the failure, its kind and its message in that order.
TEST_P(OwnBadFile, IsRefusedWithItsOwnMessage) {
    const BadFile& bad = GetParam();
    auto decoded = bad.decoder.decode(bad.file, DecodeRequest{});
    // Must stop the test here, because the lines below read the error, which exists only after a
    // failure.
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().kind, ErrorKind::InvalidData);
    // Comparing the message as well as the kind proves that the intended check refused the file
    // and not an earlier one that also reports invalid data.
    EXPECT_NE(decoded.error().message.find(bad.message_part), std::string::npos)
        << "message: " << decoded.error().message;
}

INSTANTIATE_TEST_SUITE_P(Own, OwnBadFile, ::testing::ValuesIn(bad_files()),
                         [](const ::testing::TestParamInfo<BadFile>& param) {
                             return param.param.name;
                         });

// Holds a short file whose header announces a huge picture. There is no message to match, since
// the error kind alone decides the test.
struct HugeFile {
    std::string name;
    Decoder decoder;
    std::vector<uint8_t> file;
};

// Builds files of a few hundred bytes whose headers follow the format but whose pixels would
// exceed the default cap.
std::vector<HugeFile> huge_files() {
    // The 200 zero bytes let header parsing finish, yet they are far too few for the pixels
    // announced.
    auto padded = [](ByteWriter w) { return w.zeros(200).take(); };
    constexpr uint32_t kRgb = 0x40, kFourCc = 0x4;
    // Some sizes also probe the arithmetic. 65536 x 65536 is 2^32 and wraps to 0 in 32 bits, and
    // the farbfeld size of nearly 2^64 pixels overflows even 64 bits once multiplied by 8 bytes.
    // For TGA, 65535 is the largest value its 16-bit fields can hold. The icon's bitmap height of
    // 200000 counts the color rows and the mask rows together, so the picture is 100000 high.
    return {
        {"ppm", kPnm, padded(ByteWriter().text("P6\n100000 100000\n255\n"))},
        {"plain_pgm", kPnm, padded(ByteWriter().text("P2\n60000 60000\n255\n"))},
        {"pbm", kPnm, padded(ByteWriter().text("P4\n4000000000 4000000000\n"))},
        {"pam", kPnm,
         padded(ByteWriter().text("P7\nWIDTH 70000\nHEIGHT 70000\nDEPTH 4\nMAXVAL 255\nENDHDR\n"))},
        {"farbfeld", kFarbfeld,
         padded(ByteWriter().text("farbfeld").u32be(0xffffffff).u32be(0xffffffff))},
        {"tga", kTga, padded(tga_header(2, 65535, 65535, 32, 0x28))},
        {"tga_rle", kTga, padded(tga_header(10, 65535, 65535, 24, 0))},
        {"hdr", kHdr, padded(ByteWriter().text("#?RADIANCE\n\n-Y 100000 +X 100000\n"))},
        {"bmp", kBmp,
         bmp_file(bmp_info_header(100000, 100000, 24).take(), std::vector<uint8_t>(200, 0))},
        {"bmp_rle", kBmp,
         bmp_file(bmp_info_header(100000, 100000, 8, 1, 1).zeros(4).take(), {0, 1})},
        {"ico", kIco,
         ico_file({{0, 0, 32, bmp_info_header(100000, 200000, 32).zeros(200).take()}})},
        {"dds", kDds, padded(dds_header(65536, 65536, kRgb, 0, 32, 0xff0000, 0xff00, 0xff, 0))},
        {"dds_dxt1", kDds,
         padded(dds_header(1u << 30, 1u << 30, kFourCc, fourcc("DXT1"), 0, 0, 0, 0, 0))},
    };
}

class OwnHugeFile : public ::testing::TestWithParam<HugeFile> {};

// Probes first and decodes second, on the same bytes, to separate a valid header from a picture
// that is too large.
TEST_P(OwnHugeFile, FailsWithLimitBeforeAllocating) {
    const HugeFile& huge = GetParam();
    // Guards the table: the files must stay tiny, so that the size can come from nowhere but the
    // header.
    ASSERT_LT(huge.file.size(), 1024u);
    // Probing has to succeed, because the cap applies to decoding and not to reading the size. It
    // also rules out that the failure below is caused by a malformed header.
    auto size = huge.decoder.probe(huge.file);
    ASSERT_TRUE(size.ok()) << "the header itself is valid: " << size.error().message;
    auto decoded = huge.decoder.decode(huge.file, DecodeRequest{});
    ASSERT_FALSE(decoded.ok());
    // These files lack nearly all of their pixels, so a decoder that checked the data length first
    // would report invalid data. A limit error shows that the cap is tested before that.
    EXPECT_EQ(decoded.error().kind, ErrorKind::Limit) << decoded.error().message;
}

INSTANTIATE_TEST_SUITE_P(Own, OwnHugeFile, ::testing::ValuesIn(huge_files()),
                         [](const ::testing::TestParamInfo<HugeFile>& param) {
                             return param.param.name;
                         });

// 8192 x 8192 RGBA16 is exactly 512 MiB: it passes the cap and fails only for its missing
// pixels (so no buffer is allocated); one more column is over the cap.
TEST(OwnMemoryCap, FarbfeldAtExactlyTheDefaultCapPassesTheCheck) {
    // Only the width varies; the height stays 8192 and the 64 zero bytes cover just eight pixels.
    auto header = [](uint32_t width) {
        return ByteWriter().text("farbfeld").u32be(width).u32be(8192).zeros(64).take();
    };
    auto at_cap = decode_farbfeld(header(8192), DecodeRequest{});
    ASSERT_FALSE(at_cap.ok());
    // 8192 x 8192 x 8 is 536870912 bytes, equal to the cap. The error for missing data shows that
    // the comparison lets the exact value through.
    EXPECT_EQ(at_cap.error().kind, ErrorKind::InvalidData) << at_cap.error().message;
    // One more column adds 8192 x 8 = 65536 bytes, which is enough to turn the error into a limit
    // error.
    auto over = decode_farbfeld(header(8193), DecodeRequest{});
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error().kind, ErrorKind::Limit) << over.error().message;
}

}  // namespace
}  // namespace zintara::image::testing
