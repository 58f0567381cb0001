// Why two files holding the same picture differ: their EXIF fields by name with both values, or
// their other bytes. JPEGs made here, with EXIF blocks written through the EXIF library.

#include "compare/metadata_reason.h"

#include <gtest/gtest.h>
#include <libexif/exif-data.h>
#include <libexif/exif-utils.h>
#include <turbojpeg.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "library_encoders.h"

namespace zintara {
namespace {

using ByteVec = std::vector<uint8_t>;

// One EXIF field to plant: `exif_of` files it under `ifd` and picks the format from `text`. Any
// non-empty text makes an ASCII field and `number` is then ignored, so an ASCII field with an
// empty value cannot be expressed.
struct Tag {
    ExifIfd ifd;
    unsigned tag;
    uint16_t number = 0;  // a SHORT field's value, when `text` is empty
    std::string text;     // an ASCII field's value
};

// Builds the fields in libexif's own structure, lets the library serialise them and returns the
// bytes from the TIFF header on.
ByteVec exif_of(const std::vector<Tag>& tags) {
    ExifData* data = exif_data_new();
    // This option lets libexif add, correct or remove fields to satisfy the standard; the block
    // should hold just the listed ones.
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_set_byte_order(data, EXIF_BYTE_ORDER_INTEL);
    ExifMem* mem = exif_mem_new_default();
    for (const Tag& tag : tags) {
        ExifEntry* entry = exif_entry_new_mem(mem);
        entry->tag = static_cast<ExifTag>(tag.tag);
        if (tag.text.empty()) {
            entry->format = EXIF_FORMAT_SHORT;
            entry->components = 1;
            entry->size = 2;
            // The value comes from the same allocator as its entry, because libexif releases it
            // through that allocator when the entry goes.
            entry->data = static_cast<unsigned char*>(exif_mem_alloc(mem, 2));
            // Must match the byte order set on `data`: 6 is stored as 06 00, which a big-endian
            // reading would take for 1536.
            exif_set_short(entry->data, EXIF_BYTE_ORDER_INTEL, tag.number);
        } else {
            entry->format = EXIF_FORMAT_ASCII;
            // EXIF counts the closing NUL of an ASCII value, so "Short" has 6 components;
            // `c_str()` supplies that byte to the copy.
            entry->components = tag.text.size() + 1;
            entry->size = static_cast<unsigned>(tag.text.size() + 1);
            entry->data = static_cast<unsigned char*>(exif_mem_alloc(mem, entry->size));
            std::memcpy(entry->data, tag.text.c_str(), entry->size);
        }
        exif_content_add_entry(data->ifd[tag.ifd], entry);
        // The content took its own reference when the entry was added, so dropping this one leaves
        // `data` as the owner.
        exif_entry_unref(entry);
    }
    unsigned char* saved = nullptr;
    unsigned int size = 0;
    exif_data_save_data(data, &saved, &size);
    // The block after the "Exif\0\0" the library puts first: the segment adds its own.
    ByteVec bytes(saved + 6, saved + size);
    // The library hands the saved buffer to the caller, who frees it once `bytes` holds the copy.
    std::free(saved);
    exif_mem_unref(mem);
    exif_data_unref(data);
    return bytes;
}

// Takes no input and uses a fixed pattern, so pairs built on it share one picture and differ only
// in what is added around it.
ByteVec plain_jpeg() {
    ByteVec rgb(16 * 8 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 7);
    return image::test::encode_jpeg(rgb, 16, 8, TJPF_RGB, TJSAMP_444, false);
}

ByteVec jpeg_with(const std::vector<Tag>& tags) {
    if (tags.empty()) return plain_jpeg();
    return image::test::jpeg_with_exif_segment(plain_jpeg(), exif_of(tags));
}

// A comment segment right after the start of the file: other bytes, no EXIF field.
ByteVec with_comment(ByteVec jpeg, const std::string& comment) {
    // The segment's length is big-endian and includes its own two bytes: "edited" gives 6 + 2 = 8,
    // stored as 00 08. Comments over 65533 bytes would not fit.
    ByteVec segment = {0xFF, 0xFE, static_cast<uint8_t>((comment.size() + 2) >> 8),
                       static_cast<uint8_t>((comment.size() + 2) & 0xFF)};
    segment.insert(segment.end(), comment.begin(), comment.end());
    // Offset 2 is just past the start-of-image marker, which must stay first in the file.
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

const Tag kUpright{EXIF_IFD_0, EXIF_TAG_ORIENTATION, 1, ""};
const Tag kTurned{EXIF_IFD_0, EXIF_TAG_ORIENTATION, 6, ""};
const Tag kRating3{EXIF_IFD_0, 0x4746, 3, ""};
const Tag kRating5{EXIF_IFD_0, 0x4746, 5, ""};
const Tag kTaken{EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, 0, "2024:05:01 10:00:00"};
const Tag kTakenLater{EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, 0, "2024:05:01 10:00:02"};
const Tag kMaker{EXIF_IFD_0, EXIF_TAG_MAKE, 0, "Camera maker"};
// At 52 characters this is past what a reason quotes, while the 19-character times above are
// quoted in full.
const Tag kLongDescription{EXIF_IFD_0, EXIF_TAG_IMAGE_DESCRIPTION, 0,
                           "A long description of the picture, too long to quote"};
const Tag kOtherDescription{EXIF_IFD_0, EXIF_TAG_IMAGE_DESCRIPTION, 0, "Short"};

TEST(MetadataReasonTest, SaysWhichFieldsDifferWithBothValues) {
    struct Case {
        const char* name;
        ByteVec a;
        ByteVec b;
        std::string reason;
    };
    // `a` is the left side of the arrow, and a field missing on one side reads "none". Fields
    // equal on both sides, such as the maker, are not mentioned. One overlong value drops both
    // values and leaves the bare field name, even though "Short" alone would fit. Input that is no
    // JPEG gets the same answer as a pair without EXIF differences.
    const Case cases[] = {
        {"orientation only", jpeg_with({kMaker, kUpright}), jpeg_with({kMaker, kTurned}),
         "Orientation: Top-left \u2192 Right-top"},
        {"a rating only", jpeg_with({kRating3, kMaker}), jpeg_with({kRating5, kMaker}),
         "Rating: 3 \u2192 5"},
        {"a rating added", jpeg_with({kMaker}), jpeg_with({kMaker, kRating5}),
         "Rating: none \u2192 5"},
        {"a rating taken away", jpeg_with({kMaker, kRating3}), jpeg_with({kMaker}),
         "Rating: 3 \u2192 none"},
        {"the time taken and the rating", jpeg_with({kRating3, kTaken}),
         jpeg_with({kRating5, kTakenLater}),
         "Rating: 3 \u2192 5, DateTimeOriginal: 2024:05:01 10:00:00 \u2192 2024:05:01 10:00:02"},
        {"a value too long to quote", jpeg_with({kLongDescription}), jpeg_with({kOtherDescription}),
         "ImageDescription"},
        {"a comment only", with_comment(jpeg_with({kMaker}), "edited"), jpeg_with({kMaker}),
         "other bytes (encoding, compression or chunks)"},
        {"no EXIF at all", with_comment(plain_jpeg(), "a"), with_comment(plain_jpeg(), "b"),
         "other bytes (encoding, compression or chunks)"},
        {"not a JPEG", ByteVec{1, 2, 3}, ByteVec{1, 2, 4},
         "other bytes (encoding, compression or chunks)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(same_picture_reason(c.a, c.b), c.reason) << c.name;
    }
}

}  // namespace
}  // namespace zintara
