#pragma once
// What a search saw on disk, so a later deletion can tell whether it still faces the same thing.

#include <sys/stat.h>

#include <cstdint>

namespace zintara {

// A directory entry as found at the search, its own status (links not followed). Any change,
// an edit included, means the list no longer shows it truly.
struct EntryIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint32_t type = 0;  // the S_IFMT bits of the mode
    int64_t size = 0;
    int64_t modified_ns = 0;

    bool operator==(const EntryIdentity&) const = default;
};

// A folder as its path led at the search, links in the path followed.
struct FolderIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;

    bool operator==(const FolderIdentity&) const = default;
};

inline EntryIdentity entry_identity(const struct stat& status) {
    return EntryIdentity{
        static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino),
        static_cast<uint32_t>(status.st_mode & S_IFMT), static_cast<int64_t>(status.st_size),
        static_cast<int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

inline FolderIdentity folder_identity(const struct stat& status) {
    return FolderIdentity{static_cast<uint64_t>(status.st_dev),
                          static_cast<uint64_t>(status.st_ino)};
}

}  // namespace zintara
