// Pairs whose bytes differ but whose pictures may be the same, judged through the real
// comparison: decoded at full size, turned upright, compared pixel for pixel with the form the
// pixels are stored in.

#include "compare/same_picture.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compare/comparison.h"
#include "image_decoders/orientation.h"
#include "library_encoders.h"
#include "matching/find_matching.h"
#include "support/temp_folder.h"

namespace zintara {
namespace {

using image::RgbaImage;
using image::test::ByteVec;
using testing::TempFolder;

constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 48;

// Blocks of colour no turn or mirror maps onto themselves; `changed_block` repaints the top
// left one.
RgbaImage picture(bool changed_block = false, uint32_t height = kHeight) {
    RgbaImage image{kWidth, height, {}};
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            const auto block = static_cast<uint8_t>((y / 16) * 4 + x / 16);
            uint8_t r = static_cast<uint8_t>(block * 20);
            if (changed_block && x < 16 && y < 16) r = 250;
            for (const uint8_t value : {r, static_cast<uint8_t>(255 - block * 15),
                                        static_cast<uint8_t>((block * 53) % 256), uint8_t{255}}) {
                image.pixels.push_back(value);
            }
        }
    }
    return image;
}

ByteVec jpeg(const RgbaImage& image) {
    return image::test::encode_jpeg(image::test::rgb_bytes(image), static_cast<int>(image.width),
                                    static_cast<int>(image.height), TJPF_RGB, TJSAMP_444, false);
}

ByteVec jpeg_with_orientation(uint16_t orientation, bool big_endian = false) {
    return image::test::jpeg_with_exif_segment(jpeg(picture()),
                                               image::test::exif_block(orientation, big_endian));
}

// The JPEG without the second half of its image data: the decoder pads the missing rows with
// grey and warns.
ByteVec cut_short(ByteVec bytes) {
    size_t scan = 0;
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA) scan = i;
    }
    bytes.resize(scan + (bytes.size() - scan) / 2);
    return bytes;
}

// The samples of colour type 2 (RGB) or 6 (RGBA) at 8 or 16 bits. At 16 bits the high bytes are
// the 8-bit picture and the low bytes follow from them by `low_factor`: pictures made with
// different factors differ only where an 8-bit reduction would drop.
ByteVec png_samples(const RgbaImage& image, uint8_t colour_type, uint8_t bits,
                    uint8_t low_factor = 7) {
    ByteVec samples;
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        for (size_t c = 0; c < (colour_type == 6 ? 4u : 3u); ++c) {
            samples.push_back(image.pixels[i + c]);
            if (bits == 16)
                samples.push_back(static_cast<uint8_t>(image.pixels[i + c] * low_factor));
        }
    }
    return samples;
}

image::test::PngSpec png_spec(uint32_t width, uint32_t height, uint8_t colour_type, uint8_t bits) {
    image::test::PngSpec layout;
    layout.width = width;
    layout.height = height;
    layout.color_type = colour_type;
    layout.bit_depth = bits;
    return layout;
}

ByteVec png(uint8_t colour_type, uint8_t bits, int level = -1, bool interlaced = false,
            uint8_t low_factor = 7) {
    image::test::PngSpec layout = png_spec(kWidth, kHeight, colour_type, bits);
    layout.interlaced = interlaced;
    layout.compression_level = level;
    layout.samples = png_samples(picture(), colour_type, bits, low_factor);
    return image::test::encode_png(layout);
}

// Stored a quarter turned counter-clockwise, with the EXIF orientation that turns it upright.
ByteVec png_stored_turned(uint8_t bits) {
    const RgbaImage stored = image::apply_orientation(picture(), image::Orientation::Rotate270);
    image::test::PngSpec layout = png_spec(stored.width, stored.height, 2, bits);
    layout.samples = png_samples(stored, 2, bits);
    layout.exif = image::test::exif_block(6);
    return image::test::encode_png(layout);
}

// The picture's colours as a palette and indices into it.
ByteVec png_palette() {
    const RgbaImage image = picture();
    image::test::PngSpec layout = png_spec(kWidth, kHeight, 3, 8);
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        const image::test::Rgb colour{image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]};
        auto at = std::find(layout.palette.begin(), layout.palette.end(), colour);
        if (at == layout.palette.end()) at = layout.palette.insert(at, colour);
        layout.samples.push_back(static_cast<uint8_t>(at - layout.palette.begin()));
    }
    return image::test::encode_png(layout);
}

// Grey of 2 bits a pixel, four to a byte; `changed` sets the last pixel of the first row.
ByteVec png_grey2(int level, bool changed = false) {
    image::test::PngSpec layout = png_spec(kWidth, kHeight, 0, 2);
    layout.compression_level = level;
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; x += 4) {
            uint8_t packed = 0;
            for (uint32_t k = 0; k < 4; ++k) {
                uint32_t value = ((x + k) / 16 + y / 16) % 4;
                if (changed && y == 0 && x + k == kWidth - 1) value = (value + 1) % 4;
                packed = static_cast<uint8_t>(packed | value << (6 - 2 * k));
            }
            layout.samples.push_back(packed);
        }
    }
    return image::test::encode_png(layout);
}

ByteVec text(const std::string& words) { return ByteVec(words.begin(), words.end()); }

void write_file(const std::filesystem::path& path, const ByteVec& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

struct Case {
    std::string name;
    ByteVec a;
    ByteVec b;
    Verdict expected;
    std::string reason;
};

class SamePictureTest : public ::testing::Test {
  protected:
    // Plants every case, searches both folders and judges every pair as the window does.
    void judge_all(const std::vector<Case>& cases, ComparisonLimits limits = {}) {
        for (const Case& c : cases) {
            write_file(a / c.name, c.a);
            write_file(b / c.name, c.b);
        }
        std::vector<File> files;
        SearchedFolders searched;
        ASSERT_EQ(find_matching(a.str(), b.str(), files, searched), std::nullopt);
        comparison = Comparison(limits);
        comparison.start(files, ComparedFolders{a.str(), b.str(), searched.a, searched.b});
        comparison.step(nullptr, files, {});
        for (const Case& c : cases) {
            const auto pair = std::find_if(files.begin(), files.end(),
                                           [&c](const File& file) { return file.name == c.name; });
            ASSERT_NE(pair, files.end()) << c.name;
            const Judgement* judgement = comparison.verdict(pair->key);
            ASSERT_NE(judgement, nullptr) << c.name;
            EXPECT_EQ(verdict_text(judgement->verdict), verdict_text(c.expected)) << c.name;
            EXPECT_EQ(comparison.reason(pair->key), c.reason) << c.name;
        }
    }

    TempFolder a;
    TempFolder b;
    Comparison comparison;
};

TEST_F(SamePictureTest, PlantedPairsGetTheirVerdicts) {
    const std::string same = kSamePictureReason;
    const std::vector<Case> cases = {
        {"exif-only.jpg", jpeg_with_orientation(1), jpeg_with_orientation(1, true),
         Verdict::SamePicture, same},
        {"exif-added.jpg", jpeg(picture()), jpeg_with_orientation(1), Verdict::SamePicture, same},
        {"turned-a-quarter.jpg", jpeg_with_orientation(1), jpeg_with_orientation(6),
         Verdict::Different, ""},
        {"turned-half.jpg", jpeg_with_orientation(1), jpeg_with_orientation(3), Verdict::Different,
         ""},
        {"one-block-changed.jpg", jpeg(picture()), jpeg(picture(true)), Verdict::Different, ""},
        // Cut at the same place: equal rows as far as they go, then the same padding.
        {"both-cut-short.jpg", cut_short(jpeg_with_orientation(1)),
         cut_short(jpeg_with_orientation(1, true)), Verdict::Different, ""},
        {"compression-level.png", png(2, 8, 0), png(2, 8, 9), Verdict::SamePicture, same},
        {"interlaced.png", png(2, 8), png(2, 8, -1, true), Verdict::SamePicture, same},
        {"both-turned.jpg", jpeg_with_orientation(6), jpeg_with_orientation(6, true),
         Verdict::SamePicture, same},
        {"16-bit-and-its-8-bits.png", png(2, 16), png(2, 8), Verdict::Different, ""},
        {"16-bit-compression-level.png", png(2, 16, 0), png(2, 16, 9), Verdict::SamePicture, same},
        {"16-bit-alpha-interlaced.png", png(6, 16), png(6, 16, -1, true), Verdict::SamePicture,
         same},
        {"16-bit-low-bytes-differ.png", png(2, 16), png(2, 16, -1, false, 11), Verdict::Different,
         ""},
        {"palette-and-colours.png", png_palette(), png(2, 8), Verdict::SamePicture, same},
        {"2-bit-grey.png", png_grey2(0), png_grey2(9), Verdict::SamePicture, same},
        {"2-bit-grey-last-pixel.png", png_grey2(0), png_grey2(9, true), Verdict::Different, ""},
        {"stored-turned-with-its-flag.png", png(2, 8), png_stored_turned(8), Verdict::SamePicture,
         same},
        {"16-bit-stored-turned.png", png(2, 16), png_stored_turned(16), Verdict::SamePicture, same},
        {"with-and-without-alpha.png", png(6, 8), png(2, 8), Verdict::Different, ""},
        {"no-picture.jpg", text("plain words, not a picture"), text("plain words, not a pictur!"),
         Verdict::Different, ""},
        {"identical.jpg", jpeg(picture()), jpeg(picture()), Verdict::Identical, ""},
    };
    judge_all(cases);
    EXPECT_EQ(comparison.summary().same_picture, 11u);
}

TEST_F(SamePictureTest, PicturesOverTheMemoryLimitStayDifferentAndSayWhy) {
    ComparisonLimits limits;
    limits.picture_memory_cap = kWidth * kHeight;  // less than any decoder needs
    judge_all(
        {{"too-large.png", png(2, 8, 0), png(2, 8, 9), Verdict::Different, kTooLargePictureReason},
         {"too-large.jpg", jpeg_with_orientation(1), jpeg_with_orientation(1, true),
          Verdict::Different, kTooLargePictureReason}},
        limits);
}

TEST_F(SamePictureTest, AStopEndsThePictureComparisonAtOnce) {
    write_file(a / "p.png", png(2, 8, 0));
    write_file(b / "p.png", png(2, 8, 9));
    std::stop_source stop;
    stop.request_stop();
    struct stat status_a {};
    struct stat status_b {};
    ASSERT_EQ(stat((a / "p.png").c_str(), &status_a), 0);
    ASSERT_EQ(stat((b / "p.png").c_str(), &status_b), 0);
    EXPECT_EQ(compare_pictures((a / "p.png").string(), file_state(status_a), (b / "p.png").string(),
                               file_state(status_b), stop.get_token()),
              PictureMatch::Stopped);
    // Without the stop the same pair is the same picture; a file in another state is not judged.
    EXPECT_EQ(compare_pictures((a / "p.png").string(), file_state(status_a), (b / "p.png").string(),
                               file_state(status_b), {}),
              PictureMatch::Same);
    EXPECT_EQ(compare_pictures((a / "p.png").string(), file_state(status_b), (b / "p.png").string(),
                               file_state(status_b), {}),
              PictureMatch::NotJudged);
}

// Compares the two copies of `name` directly, as they are on disk now.
PictureMatch compare_copies(const TempFolder& a, const TempFolder& b, const std::string& name,
                            std::stop_token stop, const std::function<void()>& gate,
                            PictureRowsRead* rows_read) {
    struct stat status_a {};
    struct stat status_b {};
    EXPECT_EQ(stat((a / name).c_str(), &status_a), 0);
    EXPECT_EQ(stat((b / name).c_str(), &status_b), 0);
    return compare_pictures((a / name).string(), file_state(status_a), (b / name).string(),
                            file_state(status_b), std::move(stop), gate, image::kMemoryCap,
                            rows_read);
}

TEST(SamePictureRows, APairThatDiffersNearTheTopStopsThere) {
    constexpr uint32_t kTall = 1024;
    const auto tall_png = [](bool changed, int level) {
        const RgbaImage image = picture(changed, kTall);
        image::test::PngSpec layout = png_spec(kWidth, kTall, 2, 8);
        layout.samples = png_samples(image, 2, 8);
        layout.compression_level = level;
        return image::test::encode_png(layout);
    };
    struct RowsCase {
        std::string name;
        ByteVec a;
        ByteVec b;
        PictureMatch expected;
        uint32_t most_rows;  // read on each side
    };
    const std::vector<RowsCase> cases = {
        // The top left block differs from the first row on.
        {"top.jpg", jpeg(picture(false, kTall)), jpeg(picture(true, kTall)),
         PictureMatch::Different, 1},
        {"top.png", tall_png(false, 0), tall_png(true, 9), PictureMatch::Different, 1},
        // The same pictures are read to the end.
        {"same.jpg", jpeg(picture(false, kTall)),
         image::test::jpeg_with_exif_segment(jpeg(picture(false, kTall)),
                                             image::test::exif_block(1)),
         PictureMatch::Same, kTall},
        {"same.png", tall_png(false, 0), tall_png(false, 9), PictureMatch::Same, kTall},
    };
    TempFolder a;
    TempFolder b;
    for (const RowsCase& c : cases) {
        write_file(a / c.name, c.a);
        write_file(b / c.name, c.b);
        PictureRowsRead rows;
        EXPECT_EQ(compare_copies(a, b, c.name, {}, {}, &rows), c.expected) << c.name;
        EXPECT_EQ(rows.a, c.most_rows) << c.name;
        EXPECT_EQ(rows.b, c.most_rows) << c.name;
    }
}

TEST(SamePictureRows, AStopBetweenRowsEndsTheComparisonThere) {
    constexpr uint32_t kTall = 1024;
    TempFolder a;
    TempFolder b;
    write_file(a / "p.jpg", jpeg(picture(false, kTall)));
    write_file(b / "p.jpg", image::test::jpeg_with_exif_segment(jpeg(picture(false, kTall)),
                                                                image::test::exif_block(1)));
    // The gate runs as each side opens, then between rows: a new search stops the third time.
    std::stop_source stop;
    int gates = 0;
    const auto gate = [&] {
        if (++gates == 3) stop.request_stop();
    };
    PictureRowsRead rows;
    EXPECT_EQ(compare_copies(a, b, "p.jpg", stop.get_token(), gate, &rows), PictureMatch::Stopped);
    EXPECT_GT(rows.a, 0u);
    EXPECT_LT(rows.a, kTall);
    // Without the stop the same pair is read to the end.
    EXPECT_EQ(compare_copies(a, b, "p.jpg", {}, {}, &rows), PictureMatch::Same);
    EXPECT_EQ(rows.a, kTall);
}

}  // namespace
}  // namespace zintara
