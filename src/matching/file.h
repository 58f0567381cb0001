#pragma once

#include <cstdint>
#include <string>

#include "matching/entry_identity.h"

namespace zintara {

// One pair of same-named files, one in folder A and one in folder B.
struct File {
    std::string name;     // the entry's exact name bytes (not always valid UTF-8)
    uint64_t size_a = 0;  // KiB, rounded down
    std::string date_a;   // "%T %m/%d/%Y", local time
    uint64_t size_b = 0;
    std::string date_b;
    // Each side's entry as the search found it: deletion acts only while it is still the same.
    EntryIdentity entry_a{};  // braced, so records built from the first five fields stay valid
    EntryIdentity entry_b{};

    bool operator==(const File&) const = default;
};

}  // namespace zintara
