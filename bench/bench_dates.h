#pragma once
// Entries whose modification times give the rows of a made-up list their dates (one in May 2023,
// one in October 2022).

#include <sys/stat.h>

#include <cstdint>

#include "matching/entry_identity.h"

namespace zintara::bench {

inline constexpr EntryIdentity kDateA{0, 0, S_IFREG, 0, int64_t{1683376496} * 1'000'000'000};
inline constexpr EntryIdentity kDateB{0, 0, S_IFREG, 0, int64_t{1665471489} * 1'000'000'000};

// `dated`, as an entry of `kib` KiB.
inline constexpr EntryIdentity sized(EntryIdentity dated, int64_t kib) {
    dated.size = kib * 1024;
    return dated;
}

}  // namespace zintara::bench
