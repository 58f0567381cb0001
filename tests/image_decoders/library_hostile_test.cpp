// The hostile files in tests/fixtures/hostile (tiny headers announcing pictures near the memory
// cap, data cut short or compressed to nothing) replayed the way the preview loads them: the
// real cap and a box 400 pixels wide. Each must fail cleanly or give a small picture. What they
// cost is measured by bench/bench_hostile, not here.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>

#include "image_decoders/dispatch.h"
#include "library_encoders.h"

namespace zintara::image {
namespace {

// Fails accepts an error of any kind, LimitFails insists on ErrorKind::Limit, and FitsTheBox needs
// a successful decode.
enum class Expect { Fails, LimitFails, FitsTheBox };

struct HostileCase {
    const char* file;
    Expect expect;
};

// GoogleTest prints a parameter through this operator; without it a failing case would be reported
// as the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const HostileCase& c) { return out << c.file; }

class HostileFixture : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileFixture, FailsOrFitsTheBox) {
    const HostileCase& c = GetParam();
    const std::filesystem::path path = std::filesystem::path(ZINTARA_HOSTILE_FIXTURES) / c.file;
    const test::ByteVec bytes = test::read_file(path);
    // Stops on a missing or empty fixture. Otherwise the empty buffer would fail to decode and a
    // case expecting Fails would pass for the wrong reason.
    ASSERT_FALSE(bytes.empty()) << path;
    // The format comes from the file's extension, so a fixture has to be named for the decoder it
    // is meant to reach.
    const auto format = format_from_path(path.string());
    ASSERT_TRUE(format.has_value());
    DecodeRequest request;
    // Width is the tight side: a square picture comes out at most 400 high, and the height bound
    // matters only for very tall ones.
    request.target_width = 400;
    request.target_height = 16384;
    const auto decoded = decode(*format, bytes, request);
    // Both failing expectations need an error. The return below is required, as the checks after
    // it read a decoded value that does not exist here.
    if (c.expect != Expect::FitsTheBox) {
        ASSERT_FALSE(decoded.ok());
        if (c.expect == Expect::LimitFails) {
            EXPECT_EQ(decoded.error().kind, ErrorKind::Limit);
        }
        return;
    }
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    const auto probed = probe(*format, bytes);
    ASSERT_TRUE(probed.ok()) << probed.error().message;
    // The decoded size is that of the whole picture before shrinking, so it has to agree with
    // probe, while rgba holds the reduced pixels checked against the box.
    EXPECT_EQ(decoded.value().size.width, probed.value().width);
    EXPECT_EQ(decoded.value().size.height, probed.value().height);
    const RgbaImage& rgba = decoded.value().rgba;
    EXPECT_LE(rgba.width, 400u);
    EXPECT_LE(rgba.height, 16384u);
    EXPECT_EQ(rgba.pixels.size(), size_t{rgba.width} * rgba.height * 4);
}

// The outcome can turn on size alone: webp-lossless-flat is expected to hit the limit at 13377 and
// to fit at 6900. A new entry needs its file in the fixtures folder and an extension
// format_from_path knows.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileFixture,
    testing::Values(HostileCase{"webp-animation-canvas-13377.webp", Expect::FitsTheBox},
                    HostileCase{"webp-lossless-flat-13377.webp", Expect::LimitFails},
                    HostileCase{"webp-lossy-cut-13377.webp", Expect::Fails},
                    HostileCase{"webp-lossless-flat-6900.webp", Expect::FitsTheBox},
                    HostileCase{"jpeg-progressive-cmyk-13377.jpg", Expect::Fails},
                    HostileCase{"jpeg-arithmetic-progressive-cmyk-13377.jpg", Expect::LimitFails},
                    HostileCase{"jpeg-progressive-420-16000.jpg", Expect::Fails},
                    HostileCase{"jpeg-progressive-420-8000-padded.jpg", Expect::Fails},
                    HostileCase{"jpeg-baseline-grey-cut-23170.jpg", Expect::Fails},
                    HostileCase{"jpeg-stray-byte-grey-cut-23170.jpg", Expect::Fails},
                    HostileCase{"png-grey-cut-23170.png", Expect::Fails},
                    HostileCase{"png-grey-interlaced-cut-23170.png", Expect::Fails},
                    HostileCase{"png-grey1-flat-23170.png", Expect::FitsTheBox},
                    HostileCase{"png-grey8-flat-23170.png", Expect::FitsTheBox},
                    HostileCase{"tiff-bilevel-cut-23170.tif", Expect::Fails},
                    HostileCase{"tiff-bilevel-g4-23170.tif", Expect::FitsTheBox},
                    HostileCase{"tiff-tile-11584.tif", Expect::LimitFails},
                    HostileCase{"tiff-tile-11584-raw.tif", Expect::LimitFails},
                    // Found by fuzzing: one strip of 23170 rows, read through libtiff's RGBA
                    // reader, would take a 2 GB band.
                    HostileCase{"tiff-one-strip-rgba-band.tif", Expect::LimitFails},
                    HostileCase{"gif-screen-11585.gif", Expect::FitsTheBox},
                    HostileCase{"gif-frame-cut-11585.gif", Expect::Fails},
                    HostileCase{"gif-valid-flat-11585.gif", Expect::FitsTheBox},
                    HostileCase{"bmp-rle8-empty-11585.bmp", Expect::FitsTheBox},
                    HostileCase{"tga-rle-cut-23170.tga", Expect::Fails},
                    HostileCase{"hdr-wide-cut.hdr", Expect::Fails},
                    HostileCase{"exr-cut-5792.exr", Expect::Fails},
                    HostileCase{"pnm-cut-23170.pgm", Expect::Fails},
                    HostileCase{"farbfeld-cut-8192.ff", Expect::Fails},
                    HostileCase{"dds-dxt1-cut-11585.dds", Expect::Fails}),
    [](const testing::TestParamInfo<HostileCase>& param) {
        // Turns the file name into a legal GoogleTest name, for example "hdr-wide-cut.hdr" into
        // "hdr_wide_cut_hdr". Two files that differ only in punctuation would end up with the same
        // name and clash.
        std::string name = param.param.file;
        for (char& ch : name) {
            // The cast matters where char is signed: std::isalnum is undefined for negative values
            // other than EOF.
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

// Valid grey pictures of 537 million black pixels, folded into the box as they arrive.
TEST(HostileFixture, HugeFlatGreyPngsShrinkToBlack) {
    // At one byte a pixel, 23170 * 23170 is 536,848,900 bytes, just below the cap of 536,870,912.
    // A full RGBA copy would take four times that, about 2.1 GB, so the rows have to be reduced
    // while they are read.
    for (const char* file : {"png-grey1-flat-23170.png", "png-grey8-flat-23170.png"}) {
        SCOPED_TRACE(file);
        const auto bytes = test::read_file(std::filesystem::path(ZINTARA_HOSTILE_FIXTURES) / file);
        // Box and picture are both square, so the result fills the box on both sides.
        const auto decoded = decode(Format::Png, bytes, {400, 400});
        ASSERT_TRUE(decoded.ok()) << decoded.error().message;
        const RgbaImage& rgba = decoded.value().rgba;
        ASSERT_EQ(rgba.width, 400u);
        ASSERT_EQ(rgba.height, 400u);
        // Looks at three corners and the middle. The last row and column show whether the final
        // source rows and columns were folded in, and alpha must be opaque since grey PNGs carry
        // none here.
        for (const auto& [x, y] : {std::pair{0u, 0u}, {399u, 0u}, {200u, 200u}, {399u, 399u}}) {
            EXPECT_EQ(test::pixel_at(rgba, x, y), (test::Rgba{0, 0, 0, 255})) << x << "," << y;
        }
    }
}

// The animation's first frame is one red pixel in the corner of its huge canvas.
TEST(HostileFixture, AnimationFrameKeepsItsPlaceOnTheShrunkCanvas) {
    // A single opaque pixel on an otherwise transparent canvas makes both its position and its
    // treatment during shrinking visible.
    const auto bytes = test::read_file(std::filesystem::path(ZINTARA_HOSTILE_FIXTURES) /
                                       "webp-animation-canvas-13377.webp");
    const auto decoded = decode(Format::WebP, bytes, {400, 400});
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    const RgbaImage& rgba = decoded.value().rgba;
    ASSERT_EQ(rgba.width, 400u);
    // One output pixel stands for about 33 x 33 canvas pixels (13377 / 400). Averaging over that
    // area would leave almost nothing of the single red pixel, yet it is expected at full
    // strength.
    EXPECT_EQ(test::pixel_at(rgba, 0, 0), (test::Rgba{255, 0, 0, 255}));
    // The neighbour and the far corner must stay transparent, so the frame is neither stretched
    // over the canvas nor moved. Only alpha is checked, as the colour under it is not visible.
    EXPECT_EQ(test::pixel_at(rgba, 1, 1)[3], 0);
    EXPECT_EQ(test::pixel_at(rgba, 399, 399)[3], 0);
}

}  // namespace
}  // namespace zintara::image
