#pragma once
// Why two files that hold the same picture still differ: the EXIF fields that differ between
// them, by name and with both values, or, when no field does, the rest of their bytes.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zintara {

// One EXIF field that differs: "Rating: 3 → 5"; a field only one file has shows "none" for
// the other; a long value shows the name alone.
struct FieldChange {
    std::string name;
    std::string text;  // as shown
};

// The EXIF fields that differ between the two files' EXIF blocks, in the order of the first
// file's directories and then those only the second has. Empty when neither has EXIF, or
// when their fields all agree.
std::vector<FieldChange> exif_changes(std::span<const uint8_t> a, std::span<const uint8_t> b);

// What the view says after "same picture: the files differ in ": the changed fields joined
// by ", ", or "other bytes (encoding, compression or chunks)".
std::string same_picture_reason(std::span<const uint8_t> a, std::span<const uint8_t> b);
// The same for the files at these paths; "other bytes …" when either cannot be read.
std::string same_picture_reason(const std::string& path_a, const std::string& path_b);

}  // namespace zintara
