#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "matching/entry_identity.h"

namespace zintara {

// A pair's place in the list its search found. Removals leave the places of the pairs that stay
// as they were, so the comparison's verdicts and anything else kept per pair can be looked up by
// it however many pairs left the list since.
using PairKey = uint32_t;

// One pair of same-named files, one in folder A and one in folder B.
struct File {
    std::string name;     // the entry's exact name bytes (not always valid UTF-8)
    uint64_t size_a = 0;  // KiB, rounded down
    uint64_t size_b = 0;
    // Each side's entry as the search found it: deletion acts only while it is still the same.
    // Its modification time is the date the row shows.
    EntryIdentity entry_a{};  // braced, so records built from the first three fields stay valid
    EntryIdentity entry_b{};
    PairKey key = 0;

    bool operator==(const File&) const = default;
};

// Gives every pair its place in `files` as its key: what a search does with the list it found.
inline void number_pairs(std::vector<File>& files) {
    for (size_t place = 0; place < files.size(); ++place) {
        files[place].key = static_cast<PairKey>(place);
    }
}

// The pair with `key` in a numbered list, less any removals (its keys still rise), or null.
inline const File* pair_with_key(const std::vector<File>& files, PairKey key) {
    const auto it = std::lower_bound(files.begin(), files.end(), key,
                                     [](const File& file, PairKey k) { return file.key < k; });
    return it != files.end() && it->key == key ? &*it : nullptr;
}

}  // namespace zintara
