// Decoding into a box as the rows arrive must give what a full-size decode shrunk afterwards
// gives, and TIFF's own layouts must come back with their alpha intact.

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

#include "image_decoders/byte_source.h"
#include "image_decoders/dispatch.h"
#include "image_decoders/formats.h"
#include "image_decoders/resize.h"
#include "library_encoders.h"
#include "support/temp_folder.h"

namespace zintara::image {
namespace {

using test::ByteVec;

// A fixed pseudo-random sequence, so failures repeat.
struct Noise {
    uint32_t state;
    // Returns 0 to bound - 1; bound must not be 0. The lowest 8 bits are dropped because they
    // repeat quickly in this kind of generator, which leaves 24 bits, enough for the 65536 that
    // 16-bit samples ask for.
    uint32_t next(uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    }
};

// The size checks are fatal because the loop indexes both buffers with one counter. A fatal
// failure leaves only this helper; the calling test goes on.
void expect_close(const RgbaImage& actual, const RgbaImage& expected, int tolerance,
                  const std::string& what) {
    ASSERT_EQ(actual.width, expected.width) << what;
    ASSERT_EQ(actual.height, expected.height) << what;
    ASSERT_EQ(actual.pixels.size(), expected.pixels.size()) << what;
    int worst = 0;
    size_t worst_at = 0;
    for (size_t i = 0; i < actual.pixels.size(); ++i) {
        const int diff = std::abs(int{actual.pixels[i]} - int{expected.pixels[i]});
        // Only the worst difference is reported, at the first place it occurs, so a broken picture
        // gives one message instead of thousands.
        if (diff > worst) worst = diff, worst_at = i;
    }
    EXPECT_LE(worst, tolerance) << what << ": pixel " << worst_at / 4 << " channel "
                                << worst_at % 4;
}

// The box result through the dispatch against the full-size decode shrunk afterwards.
void expect_streamed_equals_shrunk(Format format, const ByteVec& file, uint32_t box_width,
                                   uint32_t box_height, const std::string& what) {
    // The full decode is the reference: it is shrunk below with the function that has its own
    // tests, so a mismatch points to the path that scales while decoding.
    auto full = decode(format, file, DecodeRequest{});
    ASSERT_TRUE(full.ok()) << what << ": " << full.error().message;
    auto boxed = decode(format, file, DecodeRequest{box_width, box_height});
    ASSERT_TRUE(boxed.ok()) << what << ": " << boxed.error().message;
    // The size field must report the stored picture in both results, even when the boxed pixels
    // are fewer.
    EXPECT_EQ(boxed.value().size.width, full.value().size.width) << what;
    EXPECT_EQ(boxed.value().size.height, full.value().size.height) << what;
    // downscale_to_fit has no unbounded side; the largest one serves.
    const RgbaImage shrunk = downscale_to_fit(full.value().rgba, box_width ? box_width : UINT32_MAX,
                                              box_height ? box_height : UINT32_MAX);
    // One level of tolerance leaves room for the two paths to round differently.
    expect_close(boxed.value().rgba, shrunk, 1, what);
}

struct BoxCase {
    // A box side of 0 means unbounded, as in DecodeRequest.
    uint32_t width, height, box_width, box_height;
};

// Odd sizes, a picture narrower than the preview, one that needs no scaling at all.
const BoxCase kBoxes[] = {{37, 23, 10, 10},
                          {1000, 7, 400, 16384},
                          {300, 500, 400, 400},
                          {50, 40, 400, 16384},
                          {37, 23, 36, 0}};

// ---- PNG ----------------------------------------------------------------------------------

struct PngVariant {
    const char* name;
    // Colour types are PNG's own numbers: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGBA.
    uint8_t color_type, bit_depth;
    bool interlaced;
};

class PngStream : public ::testing::TestWithParam<PngVariant> {};

TEST_P(PngStream, EqualsFullDecodeShrunk) {
    const PngVariant& v = GetParam();
    for (const BoxCase& box : kBoxes) {
        test::PngSpec picture{box.width, box.height, v.color_type, v.bit_depth,
                              {},        {},         {},           v.interlaced};
        const uint32_t channels = v.color_type == 2   ? 3
                                  : v.color_type == 6 ? 4
                                  : v.color_type == 4 ? 2
                                                      : 1;
        // Rows are padded to whole bytes: 37 pixels of 1-bit grey give (37 + 7) / 8 = 5 bytes.
        // Noise also lands in the padding bits, which belong to no pixel.
        const size_t row_bytes = (size_t{box.width} * channels * v.bit_depth + 7) / 8;
        // The seed depends only on the size, so the variants draw from the same byte sequence and
        // a failure can be repeated on its own.
        Noise noise{box.width * 31 + box.height};
        for (size_t i = 0; i < row_bytes * box.height; ++i) {
            picture.samples.push_back(static_cast<uint8_t>(noise.next(256)));
        }
        if (v.color_type == 3) {
            // The palette gets an entry for every index the bit depth can express, so random bytes
            // cannot point outside it: 16 entries at 4 bits. The alpha starts at 0 and wraps, 15 *
            // 37 = 555 becoming 43, so entries range from transparent to nearly opaque.
            for (uint32_t i = 0; i < (1u << v.bit_depth); ++i) {
                picture.palette.push_back({static_cast<uint8_t>(i * 7),
                                           static_cast<uint8_t>(255 - i),
                                           static_cast<uint8_t>(i * 3)});
                picture.palette_alpha.push_back(static_cast<uint8_t>(i * 37));
            }
        }
        expect_streamed_equals_shrunk(Format::Png, test::encode_png(picture), box.box_width,
                                      box.box_height,
                                      std::string(v.name) + " " + std::to_string(box.width) + "x" +
                                          std::to_string(box.height));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Variants, PngStream,
    ::testing::Values(PngVariant{"rgb8", 2, 8, false}, PngVariant{"rgba8", 6, 8, false},
                      PngVariant{"rgba16", 6, 16, false}, PngVariant{"rgb16", 2, 16, false},
                      PngVariant{"grey1", 0, 1, false}, PngVariant{"grey_alpha8", 4, 8, false},
                      PngVariant{"palette4_trns", 3, 4, false}, PngVariant{"grey2", 0, 2, false},
                      PngVariant{"grey4", 0, 4, false}, PngVariant{"grey8", 0, 8, false},
                      PngVariant{"grey16", 0, 16, false},
                      PngVariant{"rgba8_interlaced", 6, 8, true},
                      PngVariant{"grey1_interlaced", 0, 1, true},
                      PngVariant{"rgb16_interlaced", 2, 16, true}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A source that records how it is read, and can fail or end early.
class WatchedSource final : public ByteSource {
  public:
    // Keeps a reference, not a copy, so the bytes must outlive the source.
    explicit WatchedSource(const ByteVec& data) : data_(data) {}

    // Still the full length when ends_at is set, so a decoder learns of the cut only by reading.
    uint64_t size() const override { return data_.size(); }
    Result<size_t> read_at(uint64_t offset, uint8_t* out, size_t count) const override {
        // Counts what is asked for, before any failure, so a refused read is included. The
        // counters are mutable because read_at is const.
        largest_read = std::max(largest_read, count);
        total_read += count;
        // A read that ends exactly at fail_from still succeeds; one byte further fails. At the
        // default the sum cannot exceed the limit, so nothing fails.
        if (offset + count > fail_from) return Error{ErrorKind::Io, "cannot read: disk on fire"};
        // The min is needed because first() must not be given more than the span holds, and
        // ends_at is SIZE_MAX unless a test sets it.
        return MemorySource(std::span(data_).first(std::min(data_.size(), ends_at)))
            .read_at(offset, out, count);
    }

    uint64_t fail_from = UINT64_MAX;  // reads reaching this offset fail
    size_t ends_at = SIZE_MAX;        // the file seems to end here, as if cut meanwhile
    mutable size_t largest_read = 0;
    mutable size_t total_read = 0;

  private:
    const ByteVec& data_;
};

// Photo-like RGB noise, large enough that its data takes many reads.
std::vector<uint8_t> noise_samples(uint32_t width, uint32_t height) {
    std::vector<uint8_t> samples;
    // Seeded by the width, so the PNG and TIFF built from the same size hold the same picture.
    Noise noise{width};
    for (size_t i = 0; i < size_t{width} * height * 3; ++i) {
        samples.push_back(static_cast<uint8_t>(noise.next(256)));
    }
    return samples;
}

struct SourceCase {
    const char* name;
    Format format;
    ByteVec file;
};

std::vector<SourceCase> source_cases(uint32_t width, uint32_t height) {
    // Needed only while the TIFF is encoded. The returned cases own their bytes and do not depend
    // on the folder.
    zintara::testing::TempFolder folder;
    // 2 is RGB and 1 is no compression in TIFF's numbering, so this file is at least width *
    // height * 3 bytes long.
    test::TiffSpec tiff{width, height, 3, 8, 2, 0, 1, noise_samples(width, height)};
    return {{"PNG", Format::Png,
             test::encode_png({width, height, 2, 8, noise_samples(width, height), {}, {}})},
            {"TIFF", Format::Tiff, test::encode_tiff(tiff, folder.path())}};
}

TEST(PictureSource, IsReadInPiecesAndGivesWhatMemoryGives) {
    for (const SourceCase& c : source_cases(600, 400)) {
        SCOPED_TRACE(c.name);
        // 600 * 400 * 3 is 720,000 bytes, and noise hardly compresses. A much smaller file could
        // be read whole without breaking the limits below, and the test would prove nothing.
        ASSERT_GT(c.file.size(), size_t{500'000});
        WatchedSource source(c.file);
        const auto probed = probe(c.format, source);
        ASSERT_TRUE(probed.ok()) << probed.error().message;
        EXPECT_EQ(probed.value().width, 600u);
        EXPECT_LE(source.total_read, size_t{128} << 10) << "the size needs only the header";
        // Starts the count afresh, so the limit below applies to the decode alone. largest_read is
        // not reset, so its limit covers the probe as well.
        source.total_read = 0;
        const auto streamed = decode(c.format, source, DecodeRequest{400, 400});
        ASSERT_TRUE(streamed.ok()) << streamed.error().message;
        EXPECT_LE(source.largest_read, size_t{64} << 10);
        // The allowance of 128 KiB covers headers and buffers read again; a second pass over the
        // data would go well beyond it.
        EXPECT_LE(source.total_read, c.file.size() + (size_t{128} << 10))
            << "each byte read about once";
        const auto in_memory = decode(c.format, c.file, DecodeRequest{400, 400});
        ASSERT_TRUE(in_memory.ok());
        // No tolerance: where the bytes come from must not change a single pixel.
        expect_close(streamed.value().rgba, in_memory.value().rgba, 0, "600x400 into 400x400");
    }
}

TEST(PictureSource, AReadErrorOrAFileCutMeanwhileFailsCleanly) {
    for (const SourceCase& c : source_cases(300, 200)) {
        SCOPED_TRACE(c.name);
        WatchedSource failing(c.file);
        // Halfway, so the header can still be read and the failure strikes in the pixel data.
        failing.fail_from = c.file.size() / 2;
        const auto failed = decode(c.format, failing, DecodeRequest{400, 400});
        ASSERT_FALSE(failed.ok());
        // The source's own error must come through with its kind and text, not be replaced by a
        // complaint about a damaged picture.
        EXPECT_EQ(failed.error().kind, ErrorKind::Io);
        EXPECT_EQ(failed.error().message, "cannot read: disk on fire");

        WatchedSource cut(c.file);
        cut.ends_at = c.file.size() / 2;
        const auto truncated = decode(c.format, cut, DecodeRequest{400, 400});
        ASSERT_FALSE(truncated.ok());
        // Here no read reports a disk error, the data just runs out, so the file itself is at
        // fault and the kind differs from the case above.
        EXPECT_EQ(truncated.error().kind, ErrorKind::InvalidData) << truncated.error().message;
    }
}

// A source that asks the decode reading it to stop once `stop_after` bytes have been read, as
// a caller would from another thread midway.
class StoppingSource final : public ByteSource {
  public:
    StoppingSource(const ByteVec& data, size_t stop_after) : data_(data), stop_after_(stop_after) {}

    uint64_t size() const override { return data_.size(); }
    Result<size_t> read_at(uint64_t offset, uint8_t* out, size_t count) const override {
        total_read += count;
        // The read that crosses the limit still delivers its bytes, so the decoder can learn of
        // the stop only from its token. Later reads ask again, which has no effect on a stop
        // already requested.
        if (total_read >= stop_after_) stop.request_stop();
        return MemorySource(data_).read_at(offset, out, count);
    }

    // Mutable because read_at is const. The test takes its token from here, which ties the request
    // to the reads of this one source.
    mutable std::stop_source stop;
    mutable size_t total_read = 0;

  private:
    const ByteVec& data_;
    size_t stop_after_;
};

// Stripped TIFF, PNG, and interlaced PNG folded pass by pass into a box far smaller than it.
std::vector<SourceCase> stoppable_cases() {
    std::vector<SourceCase> cases = source_cases(600, 400);
    // The last initialiser turns interlacing on; the samples are the same as in the plain PNG.
    cases.push_back({"interlaced PNG", Format::Png,
                     test::encode_png({600, 400, 2, 8, noise_samples(600, 400), {}, {}, true})});
    return cases;
}

TEST(PictureSource, AStopRequestedMidwayEndsTheDecodeCancelled) {
    std::vector<SourceCase> cases = stoppable_cases();
    // 23170 x 23170 grey of one colour: valid, and seconds of work when not stopped.
    cases.push_back({"huge PNG", Format::Png,
                     test::read_file(std::filesystem::path(ZINTARA_HOSTILE_FIXTURES) /
                                     "png-grey8-flat-23170.png")});
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps the last check meaningful: the stop comes at about 100,000 bytes, and half of a
        // file this long is over 250,000, which leaves the decoder some 150,000 bytes in which to
        // notice it.
        ASSERT_GT(c.file.size(), size_t{500'000});
        StoppingSource source(c.file, 100'000);
        DecodeRequest request{100, 100};
        request.stop = source.stop.get_token();
        const auto stopped = decode(c.format, source, request);
        ASSERT_FALSE(stopped.ok());
        EXPECT_EQ(stopped.error().kind, ErrorKind::Cancelled) << stopped.error().message;
        EXPECT_LT(source.total_read, c.file.size() / 2) << "it stopped soon after the request";
    }
}

// GIF is decoded from memory, so only a stop asked before it starts can be seen from here.
TEST(PictureSource, AStopRequestedBeforehandCancelsBeforeTheFirstRow) {
    std::vector<SourceCase> cases = stoppable_cases();
    cases.push_back({"GIF", Format::Gif,
                     test::encode_gif(64, 48, {{0, 0, 0}, {255, 255, 255}},
                                      {{0, 0, 64, 48, ByteVec(64 * 48, 1), -1, false, {}}})});
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::stop_source stop;
        // Requested before the decode begins, so the outcome does not depend on timing or on how
        // much is read.
        stop.request_stop();
        DecodeRequest request{100, 100};
        request.stop = stop.get_token();
        const auto stopped = decode(c.format, c.file, request);
        ASSERT_FALSE(stopped.ok());
        EXPECT_EQ(stopped.error().kind, ErrorKind::Cancelled) << stopped.error().message;
    }
}

TEST(PictureSource, ATokenNeverAskedToStopChangesNothing) {
    for (const SourceCase& c : stoppable_cases()) {
        SCOPED_TRACE(c.name);
        // No byte count reaches SIZE_MAX in practice, so the token is live but never triggered.
        // The plain decode below has no such token, and the two must agree exactly.
        StoppingSource source(c.file, SIZE_MAX);
        DecodeRequest request{100, 100};
        request.stop = source.stop.get_token();
        const auto watched = decode(c.format, source, request);
        ASSERT_TRUE(watched.ok()) << watched.error().message;
        const auto plain = decode(c.format, c.file, DecodeRequest{100, 100});
        ASSERT_TRUE(plain.ok()) << plain.error().message;
        expect_close(watched.value().rgba, plain.value().rgba, 0, "with and without a token");
    }
}

// ---- TIFF ---------------------------------------------------------------------------------

struct TiffVariant {
    const char* name;
    // The sample count includes the alpha: RGBA has 4 samples and a non-zero extra, grey with
    // alpha has 2.
    uint16_t photometric, bits, samples, extra;  // extra: 0 or an EXTRASAMPLE_* value
    // Separate stores each sample in a plane of its own instead of side by side; tiled uses 16x16
    // tiles instead of strips.
    bool separate, tiled;
    uint16_t compression;
};

// A picture of random samples in the variant's layout, with the RGBA each pixel must give.
struct TiffPicture {
    ByteVec file;
    RgbaImage expected;
};

// Rounds to the nearest level by adding half the divisor: 32768 of 65535 gives (8355840 + 32767) /
// 65535 = 128. The largest 16-bit value times 255 still fits in 32 bits.
uint8_t to8(uint32_t value, uint32_t max) {
    return static_cast<uint8_t>((value * 255 + max / 2) / max);
}

// Works in two stages: it draws random samples and notes the RGBA they must decode to, then packs
// the same samples into strips or tiles and writes them with libtiff. The expected pixels are
// computed here without any decoder, so they are an independent check.
TiffPicture make_tiff(const TiffVariant& v, uint32_t width, uint32_t height,
                      const std::filesystem::path& folder, uint32_t rows_per_strip = 5) {
    const uint32_t max = v.bits == 16 ? 65535 : (1u << v.bits) - 1;
    const bool palette = v.photometric == PHOTOMETRIC_PALETTE;
    // Also the index of the alpha sample, which follows the colours.
    const uint32_t colours = v.photometric == PHOTOMETRIC_RGB ? 3 : 1;
    Noise noise{width * 7 + v.bits};
    // Straight values first; associated files store colour times alpha.
    std::vector<uint32_t> values(size_t{width} * height * v.samples);
    TiffPicture out;
    out.expected = RgbaImage{width, height, std::vector<uint8_t>(size_t{width} * height * 4)};
    for (size_t p = 0; p < size_t{width} * height; ++p) {
        uint32_t* s = &values[p * v.samples];
        for (uint32_t c = 0; c < v.samples; ++c) s[c] = noise.next(max + 1);
        uint8_t* e = &out.expected.pixels[p * 4];
        uint32_t alpha = max;
        if (v.extra != 0) {
            alpha = s[colours];
            // Straight alpha must survive even at its faintest; associated alpha loses colour
            // precision as alpha falls, so keep it high there (or zero).
            if (v.extra == EXTRASAMPLE_UNASSALPHA && p % 5 == 0) alpha = 1;
            if (v.extra == EXTRASAMPLE_ASSOCALPHA) {
                // Reuses the random value to get an alpha in the top fifth: at 8 bits, 255 minus 0
                // to 51, so 204 to 255. Every seventh pixel is fully transparent instead.
                alpha = p % 7 == 0 ? 0 : max - s[colours] % (max / 5 + 1);
            }
            s[colours] = alpha;
        }
        for (uint32_t c = 0; c < 3; ++c) {
            // With one colour sample the same value goes to all three channels.
            const uint32_t value = s[colours == 3 ? c : 0];
            if (palette) {
                // Must match the colour map written further down. Index 200 in the third channel
                // gives 200 * 5 = 1000, and 1000 & 0xFF = 232.
                e[c] = static_cast<uint8_t>((value * (c + 3)) & 0xFF);
            } else if (v.extra == EXTRASAMPLE_ASSOCALPHA && alpha == 0) {
                // Colour times an alpha of 0 is stored as 0, so the original colour is lost and
                // black is all a decoder can return.
                e[c] = 0;
            } else {
                // In a white-is-zero file the sample counts darkness, so it is inverted: a bilevel
                // 0 must decode to 255.
                e[c] = to8(v.photometric == PHOTOMETRIC_MINISWHITE ? max - value : value, max);
            }
        }
        e[3] = to8(alpha, max);
        // Has to come after the expected colours are taken, as it overwrites the straight samples
        // in place. A colour of 200 at alpha 204 is stored as (200 * 204 + 127) / 255 = 160. The
        // alpha sample itself stays as it is.
        if (v.extra == EXTRASAMPLE_ASSOCALPHA) {
            for (uint32_t c = 0; c < colours; ++c) {
                s[c] = static_cast<uint32_t>((uint64_t{s[c]} * alpha + max / 2) / max);
            }
        }
    }

    const std::filesystem::path path = folder / "stream.tif";
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    // Throws because GoogleTest's fatal assertions work only in functions that return void.
    if (tif == nullptr) throw std::runtime_error("TIFFOpen failed");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    // Samples per pixel must be set before the extra samples, and bits per sample before the
    // colour map, because libtiff uses them to check or size those arrays. All of these tags have
    // to be in place before the first strip or tile is written.
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, v.samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, v.bits);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, v.photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG,
                 v.separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, v.compression);
    if (v.extra != 0) {
        const uint16_t extra[1] = {v.extra};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    std::vector<uint16_t> map[3];
    if (palette) {
        for (uint32_t c = 0; c < 3; ++c) {
            for (uint32_t i = 0; i <= max; ++i) {
                // TIFF colour maps hold 16-bit entries. Multiplying by 257 repeats the byte, 232
                // becoming 0xE8E8, so taking the high byte or scaling down gives the same 8-bit
                // value.
                map[c].push_back(static_cast<uint16_t>(((i * (c + 3)) & 0xFF) * 257));
            }
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, map[0].data(), map[1].data(), map[2].data());
    }
    // TIFF wants tile sides in multiples of 16. A strip is as wide as the picture, so the loop
    // over left runs once per strip.
    const uint32_t chunk_width = v.tiled ? 16 : width;
    const uint32_t chunk_height = v.tiled ? 16 : rows_per_strip;
    if (v.tiled) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, chunk_width);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, chunk_height);
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, chunk_height);
    }
    // In the separate layout each plane holds one sample per pixel, so the packing below sees
    // single-sample rows and picks the sample by plane number.
    const uint32_t planes = v.separate ? v.samples : 1;
    const uint32_t per_plane = v.separate ? 1 : v.samples;
    const size_t chunk_row_bytes = (size_t{chunk_width} * per_plane * v.bits + 7) / 8;
    // Numbers the chunks as libtiff does: left to right, top to bottom, then on into the next
    // plane. At 37x23 there are 3 * 2 = 6 tiles to a plane, so the second plane starts at 6.
    // Changing the order of the loops would put chunks in the wrong place.
    uint32_t index = 0;
    for (uint32_t plane = 0; plane < planes; ++plane) {
        for (uint32_t top = 0; top < height; top += chunk_height) {
            for (uint32_t left = 0; left < width; left += chunk_width, ++index) {
                // The last strip is cut to the rows that remain, 3 of 5 at a height of 23, while a
                // tile is written at full size even where it hangs over the edge.
                const uint32_t rows = v.tiled ? chunk_height : std::min(chunk_height, height - top);
                // Zeroed because samples of fewer than 8 bits are combined into it with OR, and
                // because the part of a tile beyond the picture is never filled.
                ByteVec chunk(chunk_row_bytes * rows, 0);
                // Both loops stop at the picture's edge as well as the chunk's; without that, edge
                // tiles would read samples from the next row or past the end of the values.
                for (uint32_t r = 0; r < rows && top + r < height; ++r) {
                    for (uint32_t x = 0; x < chunk_width && left + x < width; ++x) {
                        for (uint32_t k = 0; k < per_plane; ++k) {
                            const uint32_t sample = v.separate ? plane : k;
                            const uint32_t value =
                                values[(size_t{top + r} * width + left + x) * v.samples + sample];
                            const size_t at = size_t{x} * per_plane + k;
                            uint8_t* row = chunk.data() + chunk_row_bytes * r;
                            if (v.bits == 16) {
                                // libtiff takes 16-bit samples in the machine's own byte order, so
                                // the value is copied as it lies in memory. memcpy avoids an
                                // unaligned write through a cast pointer.
                                const uint16_t wide = static_cast<uint16_t>(value);
                                std::memcpy(row + at * 2, &wide, 2);
                            } else if (v.bits == 8) {
                                row[at] = static_cast<uint8_t>(value);
                            } else {
                                // Small samples fill a byte from its high bits down: at 4 bits,
                                // sample 0 is shifted by 8 - 4 - 0 = 4 and sample 1 by 8 - 4 - 4 =
                                // 0. The widths used, 1, 2 and 4, never straddle two bytes.
                                const size_t bit = at * v.bits;
                                row[bit / 8] |=
                                    static_cast<uint8_t>(value << (8 - v.bits - bit % 8));
                            }
                        }
                    }
                }
                const tmsize_t written =
                    v.tiled ? TIFFWriteEncodedTile(tif, index, chunk.data(),
                                                   static_cast<tmsize_t>(chunk.size()))
                            : TIFFWriteEncodedStrip(tif, index, chunk.data(),
                                                    static_cast<tmsize_t>(chunk.size()));
                if (written < 0) throw std::runtime_error("TIFF write failed");
            }
        }
    }
    // Closing writes the directory and whatever is still buffered, so it must come before the file
    // is read back.
    TIFFClose(tif);
    out.file = test::read_file(path);
    return out;
}

class TiffStream : public ::testing::TestWithParam<TiffVariant> {};

TEST_P(TiffStream, GivesItsOwnPixelsAndStreamsIntoTheBox) {
    const TiffVariant& v = GetParam();
    zintara::testing::TempFolder dir;
    // A small picture, a large one that is shrunk and one that fits its box already. Each
    // overwrites the same file in the folder, which is fine because make_tiff has read the bytes
    // back by then.
    for (const BoxCase& box : {kBoxes[0], kBoxes[2], kBoxes[3]}) {
        const std::string what = std::string(v.name) + " " + std::to_string(box.width) + "x" +
                                 std::to_string(box.height);
        const TiffPicture picture = make_tiff(v, box.width, box.height, dir.path());
        const auto full = decode_tiff(picture.file, {});
        ASSERT_TRUE(full.ok()) << what << ": " << full.error().message;
        // Associated alpha is undone with a rounding step of its own.
        expect_close(full.value().rgba, picture.expected, v.extra == EXTRASAMPLE_ASSOCALPHA ? 1 : 0,
                     what);
        expect_streamed_equals_shrunk(Format::Tiff, picture.file, box.box_width, box.box_height,
                                      what);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Variants, TiffStream,
    ::testing::Values(
        TiffVariant{"rgb8", PHOTOMETRIC_RGB, 8, 3, 0, false, false, COMPRESSION_LZW},
        TiffVariant{"rgb8_tiles", PHOTOMETRIC_RGB, 8, 3, 0, false, true, COMPRESSION_ADOBE_DEFLATE},
        TiffVariant{"rgb8_planes", PHOTOMETRIC_RGB, 8, 3, 0, true, false, COMPRESSION_LZW},
        TiffVariant{"rgb8_planes_tiles", PHOTOMETRIC_RGB, 8, 3, 0, true, true, COMPRESSION_NONE},
        TiffVariant{"rgba8_straight", PHOTOMETRIC_RGB, 8, 4, EXTRASAMPLE_UNASSALPHA, false, false,
                    COMPRESSION_NONE},
        TiffVariant{"rgba8_straight_tiles", PHOTOMETRIC_RGB, 8, 4, EXTRASAMPLE_UNASSALPHA, false,
                    true, COMPRESSION_LZW},
        TiffVariant{"rgba8_associated", PHOTOMETRIC_RGB, 8, 4, EXTRASAMPLE_ASSOCALPHA, false, false,
                    COMPRESSION_NONE},
        TiffVariant{"rgba8_associated_tiles", PHOTOMETRIC_RGB, 8, 4, EXTRASAMPLE_ASSOCALPHA, false,
                    true, COMPRESSION_NONE},
        TiffVariant{"rgba16_straight", PHOTOMETRIC_RGB, 16, 4, EXTRASAMPLE_UNASSALPHA, false, false,
                    COMPRESSION_ADOBE_DEFLATE},
        TiffVariant{"rgba16_straight_tiles", PHOTOMETRIC_RGB, 16, 4, EXTRASAMPLE_UNASSALPHA, false,
                    true, COMPRESSION_NONE},
        TiffVariant{"rgba16_associated", PHOTOMETRIC_RGB, 16, 4, EXTRASAMPLE_ASSOCALPHA, false,
                    false, COMPRESSION_NONE},
        TiffVariant{"rgba16_associated_tiles", PHOTOMETRIC_RGB, 16, 4, EXTRASAMPLE_ASSOCALPHA,
                    false, true, COMPRESSION_LZW},
        TiffVariant{"rgba16_planes", PHOTOMETRIC_RGB, 16, 4, EXTRASAMPLE_UNASSALPHA, true, false,
                    COMPRESSION_NONE},
        TiffVariant{"grey8", PHOTOMETRIC_MINISBLACK, 8, 1, 0, false, false, COMPRESSION_PACKBITS},
        TiffVariant{"grey16_tiles", PHOTOMETRIC_MINISBLACK, 16, 1, 0, false, true,
                    COMPRESSION_NONE},
        TiffVariant{"grey4", PHOTOMETRIC_MINISBLACK, 4, 1, 0, false, false, COMPRESSION_NONE},
        TiffVariant{"grey_alpha8", PHOTOMETRIC_MINISBLACK, 8, 2, EXTRASAMPLE_UNASSALPHA, false,
                    false, COMPRESSION_NONE},
        TiffVariant{"grey_alpha16_associated", PHOTOMETRIC_MINISBLACK, 16, 2,
                    EXTRASAMPLE_ASSOCALPHA, false, true, COMPRESSION_NONE},
        TiffVariant{"bilevel_white_zero", PHOTOMETRIC_MINISWHITE, 1, 1, 0, false, false,
                    COMPRESSION_PACKBITS},
        TiffVariant{"bilevel_tiles", PHOTOMETRIC_MINISBLACK, 1, 1, 0, false, true,
                    COMPRESSION_NONE},
        TiffVariant{"palette8", PHOTOMETRIC_PALETTE, 8, 1, 0, false, false, COMPRESSION_LZW},
        TiffVariant{"palette4_tiles", PHOTOMETRIC_PALETTE, 4, 1, 0, false, true, COMPRESSION_NONE},
        TiffVariant{"palette2", PHOTOMETRIC_PALETTE, 2, 1, 0, false, false, COMPRESSION_NONE}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Strips of several megabytes are read a row at a time, each plane through a reader of its own.
TEST(TiffStream, OneStripOfTheWholePictureIsReadRowByRow) {
    zintara::testing::TempFolder dir;
    for (const bool separate : {false, true}) {
        const TiffVariant v{"big_strip", PHOTOMETRIC_RGB, 8,     3,
                            0,           separate,        false, COMPRESSION_LZW};
        // A strip height equal to the picture's gives one strip of 1500 * 1000 * 3 = 4,500,000
        // bytes before compression, or three of 1,500,000 when the planes are separate.
        const TiffPicture picture = make_tiff(v, 1500, 1000, dir.path(), 1000);
        const auto full = decode_tiff(picture.file, {});
        ASSERT_TRUE(full.ok()) << full.error().message;
        // Exact, since 8-bit RGB without alpha needs no rounding and LZW is lossless.
        expect_close(full.value().rgba, picture.expected, 0, separate ? "planes" : "contiguous");
        expect_streamed_equals_shrunk(Format::Tiff, picture.file, 400, 16384, "big strip");
    }
}

// Photometrics read through libtiff's RGBA reader, a band at a time, still fit the box.
TEST(TiffStream, CmykGoesThroughTheRgbaReader) {
    zintara::testing::TempFolder dir;
    test::TiffSpec picture{37, 23, 4, 8, PHOTOMETRIC_SEPARATED, 0, COMPRESSION_NONE, {}};
    // Cyan grows by one per pixel while magenta, yellow and black stay fixed, so red alone varies
    // from pixel to pixel.
    for (uint32_t i = 0; i < 37 * 23; ++i) {
        picture.samples.insert(picture.samples.end(), {static_cast<uint8_t>(i % 256), 0, 255, 0});
    }
    const ByteVec file = test::encode_tiff(picture, dir.path());
    const auto full = decode_tiff(file, {});
    ASSERT_TRUE(full.ok()) << full.error().message;
    // No black ink: red is what cyan leaves, green full, blue none (full yellow).
    EXPECT_EQ(test::pixel_at(full.value().rgba, 5, 0), (test::Rgba{250, 255, 0, 255}));
    expect_streamed_equals_shrunk(Format::Tiff, file, 10, 10, "cmyk");
}

// The decoder gives rows as stored whatever the Orientation tag says (the dispatch turns the
// picture upright), through the RGBA reader too, and still streams them into the box.
TEST(TiffStream, RgbaReaderGivesRowsAsStoredInAnyOrientation) {
    zintara::testing::TempFolder dir;
    test::TiffSpec picture{37, 23, 4, 8, PHOTOMETRIC_SEPARATED, 0, COMPRESSION_NONE, {}};
    // Neighbouring pixels always differ, so rows or columns given in another order would change
    // the bytes compared below.
    for (uint32_t i = 0; i < 37 * 23; ++i) {
        picture.samples.insert(picture.samples.end(), {static_cast<uint8_t>(i % 251), 0, 255, 0});
    }
    const ByteVec plain = test::encode_tiff(picture, dir.path());
    const auto stored = decode_tiff(plain, {});
    ASSERT_TRUE(stored.ok()) << stored.error().message;
    // The boxed result needs a reference of its own, because it is compared byte for byte and not
    // within a tolerance.
    const auto stored_boxed = decode_tiff(plain, {10, 10});
    ASSERT_TRUE(stored_boxed.ok()) << stored_boxed.error().message;
    for (const uint16_t orientation :
         {ORIENTATION_BOTRIGHT, ORIENTATION_RIGHTTOP, ORIENTATION_LEFTBOT, ORIENTATION_TOPRIGHT}) {
        const ByteVec file = test::encode_tiff(picture, dir.path(), orientation);
        // Proves the tag really is in the file. If the encoder dropped it, the comparisons below
        // would pass without testing anything.
        ASSERT_EQ(tiff_orientation(file), orientation);
        const auto decoded = decode_tiff(file, {});
        ASSERT_TRUE(decoded.ok()) << decoded.error().message;
        EXPECT_EQ(decoded.value().rgba.pixels, stored.value().rgba.pixels) << orientation;
        const auto boxed = decode_tiff(file, {10, 10});
        ASSERT_TRUE(boxed.ok()) << boxed.error().message;
        // Turning before shrinking could change both the order and the averages, so equality here
        // shows that the boxed path ignores the tag as well.
        EXPECT_EQ(boxed.value().rgba.pixels, stored_boxed.value().rgba.pixels) << orientation;
    }
}

}  // namespace
}  // namespace zintara::image
