/*
 * Reads the EXIF fields of two files through libexif and turns their differences into one line of
 * text. Each side goes through exif_part, which finds the block to parse, and fields_of, which
 * copies the entries out as plain strings, so nothing of the library outlives the load.
 * exif_changes then matches the two lists by directory and tag, and same_picture_reason joins the
 * results. Missing EXIF, a failed allocation or a file that does not open raises no error: it ends
 * as an empty list or as the fallback text.
 */
#include "compare/metadata_reason.h"

#include <libexif/exif-data.h>
#include <libexif/exif-tag.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

namespace zintara {

namespace {

constexpr const char* kOtherBytes = "other bytes (encoding, compression or chunks)";
// Longer values are named, not quoted: the line must stay readable.
constexpr size_t kLongestValue = 32;

// `ifd` and `tag` together identify a field, since the same tag can stand in several directories,
// such as the main picture's and the thumbnail's.
struct Field {
    int ifd = 0;
    unsigned tag = 0;
    std::string name;
    std::string value;
};

// Tags photo tools write that the EXIF library has no name for.
const char* own_name(unsigned tag) {
    switch (tag) {
        case 0x4746:
            return "Rating";
        case 0x4749:
            return "RatingPercent";
        default:
            return nullptr;
    }
}

std::string name_of(unsigned tag, int ifd) {
    if (const char* own = own_name(tag)) return own;
    if (const char* known =
            exif_tag_get_name_in_ifd(static_cast<ExifTag>(tag), static_cast<ExifIfd>(ifd))) {
        return known;
    }
    // Room for the prefix, the eight digits a 32-bit tag could take and the final zero: 6 + 8 + 1
    // is 15.
    char hex[16];
    std::snprintf(hex, sizeof hex, "Tag 0x%04x", tag);
    return hex;
}

// A JPEG's EXIF segment, "Exif\0\0" first, wherever it lies among the segments before the
// picture data (a comment may come first, which the EXIF library's own search stops at).
// Anything else is handed to the library as it is.
std::span<const uint8_t> exif_part(std::span<const uint8_t> bytes) {
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return bytes;
    static constexpr uint8_t kHeader[] = {'E', 'x', 'i', 'f', 0, 0};
    size_t at = 2;
    while (at + 4 <= bytes.size() && bytes[at] == 0xFF) {
        const uint8_t marker = bytes[at + 1];
        if (marker == 0xDA || marker == 0xD9) break;  // the picture data, or its end
        // The length is big-endian and counts its own two bytes but not the marker's: 00 10 is 16,
        // so the payload is 14 bytes and the next segment starts 18 bytes on. Below 2, the
        // subtraction for the payload would wrap.
        const size_t length = (size_t{bytes[at + 2]} << 8) | bytes[at + 3];
        if (length < 2 || at + 2 + length > bytes.size()) break;
        const std::span<const uint8_t> payload = bytes.subspan(at + 4, length - 2);
        if (marker == 0xE1 && payload.size() >= sizeof kHeader &&
            std::equal(std::begin(kHeader), std::end(kHeader), payload.begin())) {
            return payload;
        }
        at += 2 + length;
    }
    // A JPEG without an EXIF segment gives an empty span, which fields_of takes as no fields.
    return {};
}

std::vector<Field> fields_of(std::span<const uint8_t> whole) {
    std::vector<Field> fields;
    const std::span<const uint8_t> bytes = exif_part(whole);
    if (bytes.empty()) return fields;
    ExifData* data = exif_data_new();
    if (data == nullptr) return fields;
    // Every field as the file has it: none dropped for being unknown, none added or changed
    // to follow the standard.
    exif_data_unset_option(data, EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    // The options act during loading, so they have to be cleared before this call.
    exif_data_load_data(data, bytes.data(), static_cast<unsigned>(bytes.size()));
    for (int ifd = 0; ifd < EXIF_IFD_COUNT; ++ifd) {
        const ExifContent* content = data->ifd[ifd];
        if (content == nullptr) continue;
        for (unsigned i = 0; i < content->count; ++i) {
            ExifEntry* entry = content->entries[i];
            char value[256] = {};
            exif_entry_get_value(entry, value, sizeof value);
            fields.push_back(
                Field{ifd, static_cast<unsigned>(entry->tag), name_of(entry->tag, ifd), value});
        }
    }
    // Frees the entries too; by now the fields hold their own copies of names and values.
    exif_data_unref(data);
    return fields;
}

// The result points into `fields`, so it is good only while that vector lives unchanged.
const Field* find(const std::vector<Field>& fields, const Field& like) {
    for (const Field& field : fields) {
        if (field.ifd == like.ifd && field.tag == like.tag) return &field;
    }
    return nullptr;
}

std::string shown_value(const Field* field) { return field != nullptr ? field->value : "none"; }

// One overlong side is enough to drop both values. `a` or `b` may be null; `named` is a side that
// has the field.
FieldChange change(const Field& named, const Field* a, const Field* b) {
    const std::string from = shown_value(a);
    const std::string to = shown_value(b);
    if (from.size() > kLongestValue || to.size() > kLongestValue) return {named.name, named.name};
    return {named.name, named.name + ": " + from + " \u2192 " + to};
}

std::optional<std::vector<uint8_t>> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::vector<FieldChange> exif_changes(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    const std::vector<Field> fields_a = fields_of(a);
    const std::vector<Field> fields_b = fields_of(b);
    std::vector<FieldChange> changes;
    for (const Field& field : fields_a) {
        const Field* other = find(fields_b, field);
        if (other == nullptr || other->value != field.value) {
            changes.push_back(change(field, &field, other));
        }
    }
    // Only fields the first file lacks are added here: a changed value was already listed above
    // and would otherwise appear twice.
    for (const Field& field : fields_b) {
        if (find(fields_a, field) == nullptr) changes.push_back(change(field, nullptr, &field));
    }
    return changes;
}

std::string same_picture_reason(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    const std::vector<FieldChange> changes = exif_changes(a, b);
    if (changes.empty()) return kOtherBytes;
    std::string text;
    for (const FieldChange& change : changes) {
        if (!text.empty()) text += ", ";
        text += change.text;
    }
    return text;
}

std::string same_picture_reason(const std::string& path_a, const std::string& path_b) {
    const auto a = read_file(path_a);
    const auto b = read_file(path_b);
    if (!a || !b) return kOtherBytes;
    return same_picture_reason(std::span<const uint8_t>(*a), std::span<const uint8_t>(*b));
}

}  // namespace zintara
