#pragma once
// A file's state as far as its bytes are concerned: which file it is, and the times and size
// that any write moves. Two equal states a moment apart mean nothing was written in between
// (a write moves the status-change time even when the modification time is set back, and a
// replacement by rename changes the inode). The comparison's verdicts and the preview's kept
// pictures both hold only for the state they were made from.

#include <sys/stat.h>

#include <cstdint>

namespace zintara {

struct FileState {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modified_ns = 0;
    int64_t changed_ns = 0;  // status change

    bool operator==(const FileState&) const = default;
};

inline FileState file_state(const struct stat& status) {
    const auto ns = [](const timespec& t) {
        return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    };
    return FileState{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino),
                     static_cast<int64_t>(status.st_size), ns(status.st_mtim), ns(status.st_ctim)};
}

}  // namespace zintara
