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

// Blocks of colour no turn or mirror maps onto themselves.
RgbaImage picture(bool changed_block = false) {
    RgbaImage image{kWidth, kHeight, {}};
    for (uint32_t y = 0; y < kHeight; ++y) {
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

// colour type 2 (RGB) or 6 (RGBA), 8 or 16 bits.
ByteVec png(uint8_t colour_type, uint8_t bits, int level = -1, bool interlaced = false) {
    const RgbaImage image = picture();
    image::test::PngSpec layout{kWidth, kHeight, colour_type, bits, {}, {}, {}, interlaced, level};
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        for (size_t c = 0; c < (colour_type == 6 ? 4u : 3u); ++c) {
            layout.samples.push_back(image.pixels[i + c]);
            // The 16-bit picture whose 8-bit reduction is the other: only the low bytes add.
            if (bits == 16) layout.samples.push_back(static_cast<uint8_t>(i % 7));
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
            EXPECT_EQ(judgement->reason, c.reason) << c.name;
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
        {"compression-level.png", png(2, 8, 0), png(2, 8, 9), Verdict::SamePicture, same},
        {"interlaced.png", png(2, 8), png(2, 8, -1, true), Verdict::SamePicture, same},
        {"16-bit-and-its-8-bits.png", png(2, 16), png(2, 8), Verdict::Different, ""},
        {"with-and-without-alpha.png", png(6, 8), png(2, 8), Verdict::Different, ""},
        {"no-picture.jpg", text("plain words, not a picture"), text("plain words, not a pictur!"),
         Verdict::Different, ""},
        {"identical.jpg", jpeg(picture()), jpeg(picture()), Verdict::Identical, ""},
    };
    judge_all(cases);
    EXPECT_EQ(comparison.summary().same_picture, 4u);
}

TEST_F(SamePictureTest, PicturesOverTheMemoryLimitStayDifferentAndSayWhy) {
    ComparisonLimits limits;
    limits.picture_memory_cap = kWidth * kHeight;  // less than any decoder needs
    judge_all(
        {{"too-large.png", png(2, 8, 0), png(2, 8, 9), Verdict::Different, kTooLargePictureReason}},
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

}  // namespace
}  // namespace zintara
