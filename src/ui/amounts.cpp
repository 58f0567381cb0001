/*
 * Writes counts and byte sizes as text. Both size functions climb a unit table until the number is
 * below one step or the table ends, then cut to one decimal, one in floating point and the other
 * in integers.
 */
#include "ui/amounts.h"

#include <array>
#include <cstdio>

namespace zintara::ui {

std::string with_thousands(uint64_t count) {
    const std::string digits = std::to_string(count);
    std::string text;
    for (size_t index = 0; index < digits.size(); ++index) {
        // A comma precedes a digit when the digits from it to the end are a multiple of three: in
        // "45000", index 2.
        if (index != 0 && (digits.size() - index) % 3 == 0) text.push_back(',');
        text.push_back(digits[index]);
    }
    return text;
}

std::string size_text(uint64_t bytes) {
    if (bytes == 1) return "1 byte";
    if (bytes < 1024) return std::to_string(bytes) + " bytes";
    constexpr std::array kUnits{"KiB", "MiB", "GiB", "TiB", "PiB"};
    double value = static_cast<double>(bytes) / 1024.0;
    size_t unit = 0;
    // The last unit has no upper limit: 2^60 bytes show as "1024.0 PiB".
    while (value >= 1024.0 && unit + 1 < kUnits.size()) {
        value /= 1024.0;
        ++unit;
    }
    // "1023.99 KiB" shows as "1023.9 KiB", never as "1024.0 KiB".
    const double tenths = static_cast<double>(static_cast<uint64_t>(value * 10.0)) / 10.0;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", tenths, kUnits[unit]);
    return text;
}

std::string decimal_size_text(uint64_t bytes) {
    if (bytes == 1) return "1 byte";
    if (bytes < 1000) return std::to_string(bytes) + " bytes";
    constexpr std::array kUnits{"kB", "MB", "GB", "TB", "PB", "EB"};
    // Tenths of the unit, in integers: a double would round 999,999,999 up to "1000.0 MB".
    uint64_t scale = 1000;
    size_t unit = 0;
    while (bytes / scale >= 1000 && unit + 1 < kUnits.size()) {
        scale *= 1000;
        ++unit;
    }
    // 1,234,567 bytes reach a scale of 1,000,000, so 12 tenths become "1.2 MB".
    const uint64_t tenths = bytes / (scale / 10);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " + kUnits[unit];
}

}  // namespace zintara::ui
