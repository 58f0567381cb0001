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

// A size as the list shows it: whole KiB, rounded down.
inline uint64_t whole_kib(int64_t bytes) {
    return static_cast<uint64_t>(std::max<int64_t>(bytes, 0)) >> 10;
}

// One pair of same-named files, one in folder A and one in folder B.
struct File {
    std::string name;  // the entry's exact name bytes (not always valid UTF-8)
    // Each side's entry as the search found it: deletion acts only while it is still the same.
    // Its size and modification time are what the row shows.
    EntryIdentity entry_a{};  // braced, so records built from the name alone stay valid
    EntryIdentity entry_b{};
    PairKey key = 0;

    // Each side's size as the row shows it: whole KiB, rounded down.
    uint64_t kib_a() const { return whole_kib(entry_a.size); }
    uint64_t kib_b() const { return whole_kib(entry_b.size); }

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
