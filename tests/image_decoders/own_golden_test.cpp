// Files written by other tools (tests/fixtures/make-own-fixtures.sh) decode to the picture the
// script wrote by hand; known fuzz crashers decode without fault.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "own_cases.h"
#include "own_test_bytes.h"

namespace zintara::image::testing {
namespace {

namespace fs = std::filesystem;

// Reads files from disk and decodes them, to check the decoders against pictures that the tests
// did not build themselves. One picture of 4 x 3 pixels is stored in several formats and must come
// out the same from each, except for alpha where the format has none. Another test wraps a PNG in
// an icon, and the last replays stored crash inputs through both probing and decoding. A file that
// can't be opened reads as an empty vector, so the fixture tests check for that before decoding.
std::vector<uint8_t> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The golden picture, rows from the top, as the script writes it.
const std::vector<Pixel> kGolden = {
    {255, 0, 0, 255},  {0, 255, 0, 255},     {0, 0, 255, 255},   {255, 255, 255, 255},
    {0, 0, 0, 255},    {128, 64, 32, 255},   {255, 255, 0, 128}, {0, 255, 255, 64},
    {10, 20, 30, 255}, {200, 200, 200, 255}, {255, 0, 255, 0},   {64, 128, 192, 255},
};

// Returns the golden picture as flat RGBA bytes. For formats without alpha only the fourth byte is
// replaced: {255, 255, 0, 128} becomes {255, 255, 0, 255}, and the fully transparent pixel keeps
// its magenta.
std::vector<uint8_t> expected(bool opaque) {
    std::vector<uint8_t> out;
    // The pixel is taken by value, so that changing its alpha leaves the shared picture untouched.
    for (Pixel p : kGolden) {
        if (opaque) p[3] = 255;
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

struct GoldenFile {
    std::string file;
    Decoder decoder;
    // True for files that can't store alpha; their pixels are expected with alpha 255.
    bool opaque;
};

class OwnGolden : public ::testing::TestWithParam<GoldenFile> {};

TEST_P(OwnGolden, DecodesToTheSamePixels) {
    const GoldenFile& golden = GetParam();
    // The fixture folder is a macro that the build has to define.
    const auto data = read_file(fs::path(ZINTARA_OWN_FIXTURES) / golden.file);
    // Without this check a missing fixture would look like a decoder error on empty input.
    ASSERT_FALSE(data.empty()) << "missing fixture " << golden.file;
    auto decoded = golden.decoder.decode(data, DecodeRequest{});
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    EXPECT_EQ(decoded.value().size.width, 4u);
    EXPECT_EQ(decoded.value().size.height, 3u);
    EXPECT_EQ(decoded.value().rgba.pixels, expected(golden.opaque));
}

INSTANTIATE_TEST_SUITE_P(Own, OwnGolden,
                         ::testing::Values(GoldenFile{"golden.pam", kPnm, false},
                                           GoldenFile{"golden-opaque.ppm", kPnm, true},
                                           GoldenFile{"golden-opaque-plain.ppm", kPnm, true},
                                           GoldenFile{"golden.ff", kFarbfeld, false},
                                           GoldenFile{"golden.tga", kTga, false},
                                           GoldenFile{"golden-rle.tga", kTga, false},
                                           GoldenFile{"golden.bmp", kBmp, false},
                                           GoldenFile{"golden.ico", kIco, false},
                                           GoldenFile{"golden.dds", kDds, false}),
                         [](const ::testing::TestParamInfo<GoldenFile>& param) {
                             std::string name = param.param.file;
                             for (char& c : name) {
                                 // Test names allow only letters, digits and underscores, so
                                 // golden-rle.tga becomes golden_rle_tga. The cast is needed
                                 // because isalnum is undefined for negative char values.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

TEST(OwnIco, PngEntryGoesToThePngDecoder) {
    const auto png = read_file(fs::path(ZINTARA_OWN_FIXTURES) / "golden.png");
    ASSERT_FALSE(png.empty());
    const auto icon =
        ico_file({{1, 1, 32, bmp_info_header(1, 2, 32).zeros(12).take()}, {4, 3, 32, png}});
    // The icon holds a 1 x 1 bitmap first and the 4 x 3 PNG second. The size 4 x 3 shows that the
    // later, larger entry was chosen. The bitmap's height is 2 because icons count the mask rows
    // too.
    auto size = probe_ico(icon);
    ASSERT_TRUE(size.ok()) << size.error().message;
    EXPECT_EQ(size.value().width, 4u);
    EXPECT_EQ(size.value().height, 3u);
    auto decoded = decode_ico(icon, DecodeRequest{});
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    // The full picture with its alpha has to survive the detour through the icon.
    EXPECT_EQ(decoded.value().rgba.pixels, expected(false));
}

// Every file under fuzz/crashers/fuzz_<format>/ once crashed that decoder; now each must return
// a value or an error (the sanitizers catch the rest).
TEST(OwnCrashers, ReplayWithoutFault) {
    // Maps the folder names to decoders; a new format needs a row here before its stored inputs
    // are replayed.
    const std::pair<const char*, Decoder> targets[] = {
        {"fuzz_pnm", kPnm}, {"fuzz_farbfeld", kFarbfeld}, {"fuzz_tga", kTga}, {"fuzz_hdr", kHdr},
        {"fuzz_bmp", kBmp}, {"fuzz_ico", kIco},           {"fuzz_dds", kDds},
    };
    for (const auto& [folder, decoder] : targets) {
        const fs::path dir = fs::path(ZINTARA_FUZZ_CRASHERS) / folder;
        // A format with no stored crashers has no folder, and that is not a failure.
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir)) {
            // Adds the file name to failure messages, since one test covers all of the files.
            SCOPED_TRACE(entry.path().string());
            const auto data = read_file(entry.path());
            DecodeRequest request;
            // A cap of 16 MiB keeps a corrupt header from asking for a large buffer during the
            // replay.
            request.memory_cap = 16u << 20;
            // Probing runs on every input, even if decoding then fails, because it has to survive
            // the same bytes.
            auto size = decoder.probe(data);
            auto decoded = decoder.decode(data, request);
            if (decoded.ok()) {
                const RgbaImage& image = decoded.value().rgba;
                // A successful decode must fill the whole buffer, four bytes per pixel, or later
                // readers would run past its end.
                EXPECT_EQ(image.pixels.size(), size_t{image.width} * image.height * 4);
                // Whatever can be decoded must also be accepted by the probe, and with the same
                // width.
                ASSERT_TRUE(size.ok());
                EXPECT_EQ(size.value().width, decoded.value().size.width);
            }
        }
    }
}

}  // namespace
}  // namespace zintara::image::testing
