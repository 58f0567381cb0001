#pragma once
// Entries' own status read many at a time. On a local disk a status read takes microseconds; on
// a network share or another slow file system it may take milliseconds, and read one after
// another they add up to minutes for a large folder. io_uring lets the kernel run a few dozen
// at once without a thread of ours; where the system refuses io_uring, they are read one after
// another.

#include <sys/stat.h>

#include <memory>
#include <span>

namespace zintara {

// One entry to read, relative to an open folder, and what came back.
struct StatusRead {
    int folder_fd = -1;
    const char* name = nullptr;  // must stay valid until read() returns
    struct stat status {};
    int error = 0;  // 0 when `status` was read, else the system's errno
};

class StatusReader {
  public:
    StatusReader();
    ~StatusReader();
    StatusReader(const StatusReader&) = delete;
    StatusReader& operator=(const StatusReader&) = delete;

    // Reads each entry's own status (links not followed); returns once all are read.
    void read(std::span<StatusRead> reads);
    // Whether reads run many at a time.
    bool parallel() const { return ring_ != nullptr; }

    // How many reads the kernel is given at once.
    static constexpr unsigned kInFlight = 32;

  private:
    struct Ring;
    std::unique_ptr<Ring> ring_;
};

}  // namespace zintara
