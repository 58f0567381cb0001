#pragma once
// Which copy of a pair is newer and which is larger, as each side's line says in words.

#include <sys/stat.h>

#include <cstdint>

#include "matching/file.h"

namespace zintara {

// File systems that keep times to 2 seconds (FAT, exFAT) store a copy's time up to that much
// off: only a later time by more than this makes a copy "newer".
inline constexpr int64_t kNewerAfterNs = 2'000'000'000;

struct SideHints {
    bool newer = false;   // modified more than 2 s after the other side
    bool larger = false;  // holds more bytes than the other side (both regular files)
};

struct PairHints {
    SideHints a;
    SideHints b;
};

inline PairHints pair_hints(const File& pair) {
    const EntryIdentity& a = pair.entry_a;
    const EntryIdentity& b = pair.entry_b;
    PairHints hints;
    hints.a.newer = a.modified_ns - b.modified_ns > kNewerAfterNs;
    hints.b.newer = b.modified_ns - a.modified_ns > kNewerAfterNs;
    if (a.type == S_IFREG && b.type == S_IFREG) {
        hints.a.larger = a.size > b.size;
        hints.b.larger = b.size > a.size;
    }
    return hints;
}

}  // namespace zintara
