#pragma once
// Counts and sizes as the window writes them for people.

#include <cstdint>
#include <string>

namespace zintara::ui {

// `count` with its thousands separated by commas: 45000 -> "45,000".
std::string with_thousands(uint64_t count);

// A size in bytes: "0 bytes", "1 byte", "512 bytes", "12.5 KiB", "3.1 MiB", "2.0 GiB", one
// decimal rounded down, so a size never shows more than it is.
std::string size_text(uint64_t bytes);

// A size in decimal units, as file managers write it: "1 byte", "999 bytes", "1.2 kB", "3.4 MB",
// "2.0 GB", one decimal rounded down.
std::string decimal_size_text(uint64_t bytes);

}  // namespace zintara::ui
