#include "compare/compare_pair.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "compare/verdict_summary.h"

namespace zintara {

namespace {

std::string system_text(int error) { return std::strerror(error); }

class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&&) = delete;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// One side's entry as it is now, links not followed, or why it cannot be looked at.
struct Looked {
    struct stat status {};
    std::string problem;
};

Looked look(const std::string& name, const ComparedSide& side) {
    Looked looked;
    const std::string label = std::string(side.label) + ": ";
    if (side.folder.fd() < 0) {
        looked.problem = label + "cannot open the folder: " + system_text(side.folder.error());
    } else if (fstatat(side.folder.fd(), name.c_str(), &looked.status, AT_SYMLINK_NOFOLLOW) != 0) {
        looked.problem = label + system_text(errno);
    }
    return looked;
}

// Why a side that is there cannot be compared as the listed regular file, if it cannot.
std::string unfit(const ComparedSide& side, const struct stat& status) {
    const std::string label = std::string(side.label) + " is ";
    if (!S_ISREG(status.st_mode)) return label + kind_of(status.st_mode);
    if (entry_identity(status) != side.entry) return label + "changed since the search";
    return {};
}

// Whether the side could be opened for reading now, asked without opening it.
bool readable(const std::string& name, const ComparedSide& side) {
    return faccessat(side.folder.fd(), name.c_str(), R_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0;
}

// Opens the regular file `looked` found, only if the name still leads to that very file. No
// links followed, and no wait on a FIFO or device swapped in meanwhile.
Descriptor open_listed(const std::string& name, const ComparedSide& side, const struct stat& looked,
                       struct stat& opened, std::string& problem) {
    Descriptor fd(openat(side.folder.fd(), name.c_str(),
                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    const std::string label(side.label);
    if (fd.get() < 0) {
        problem = label + " cannot be opened: " + system_text(errno);
    } else if (fstat(fd.get(), &opened) != 0) {
        problem = label + ": " + system_text(errno);
    } else if (!S_ISREG(opened.st_mode) || opened.st_dev != looked.st_dev ||
               opened.st_ino != looked.st_ino) {
        problem = label + " was replaced while being compared";
    }
    return fd;
}

// Reads up to `length` bytes at `offset`; fewer only at the end of the file. -1 on error.
ssize_t read_at(int fd, unsigned char* into, size_t length, int64_t offset) {
    size_t done = 0;
    while (done < length) {
        const ssize_t got =
            pread(fd, into + done, length - done, offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

// Whether the start of the file is in the page cache, asked without reading it from disk.
bool start_is_cached(int fd, unsigned char* scratch) {
    iovec one{scratch, 1};
    const ssize_t got = preadv2(fd, &one, 1, 0, RWF_NOWAIT);
    // Kernels or file systems that cannot tell answer otherwise: treat as cached, drop nothing.
    return got >= 0 || errno != EAGAIN;
}

enum class ReadOutcome { Same, Differ, Shrunk, Failed, Stopped };

struct Reading {
    ReadOutcome outcome = ReadOutcome::Same;
    std::string problem;
};

Reading read_both(int fd_a, int fd_b, int64_t size, CompareBuffers& buffers,
                  const CompareHooks& hooks) {
    // Read ahead further for files of more than one chunk; a file read in one call, as most of
    // a long list of small files are, gains nothing from it and would pay two calls a pair.
    if (size > static_cast<int64_t>(buffers.chunk())) {
        posix_fadvise(fd_a, 0, 0, POSIX_FADV_SEQUENTIAL);
        posix_fadvise(fd_b, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    // A comparison of big files must not push everything else out of the page cache: what it
    // read from files that were not cached is dropped again behind it.
    const bool large = size >= kUncachedDropBytes;
    const bool drop_a = large && !start_is_cached(fd_a, buffers.a());
    const bool drop_b = large && !start_is_cached(fd_b, buffers.b());
    for (int64_t offset = 0; offset < size;) {
        if (hooks.stop.stop_requested()) return {ReadOutcome::Stopped, {}};
        if (hooks.before_chunk) hooks.before_chunk();
        const size_t length = static_cast<size_t>(
            std::min<int64_t>(static_cast<int64_t>(buffers.chunk()), size - offset));
        const ssize_t got_a = read_at(fd_a, buffers.a(), length, offset);
        if (got_a < 0) return {ReadOutcome::Failed, "A cannot be read: " + system_text(errno)};
        const ssize_t got_b = read_at(fd_b, buffers.b(), length, offset);
        if (got_b < 0) return {ReadOutcome::Failed, "B cannot be read: " + system_text(errno)};
        if (hooks.bytes_read != nullptr) {
            hooks.bytes_read->fetch_add(static_cast<uint64_t>(got_a + got_b),
                                        std::memory_order_relaxed);
        }
        if (static_cast<size_t>(got_a) != length || static_cast<size_t>(got_b) != length) {
            return {ReadOutcome::Shrunk, {}};
        }
        if (drop_a) posix_fadvise(fd_a, offset, static_cast<off_t>(length), POSIX_FADV_DONTNEED);
        if (drop_b) posix_fadvise(fd_b, offset, static_cast<off_t>(length), POSIX_FADV_DONTNEED);
        if (std::memcmp(buffers.a(), buffers.b(), length) != 0) return {ReadOutcome::Differ, {}};
        offset += static_cast<int64_t>(length);
    }
    return {ReadOutcome::Same, {}};
}

Finding not_compared(std::string reason) {
    Finding finding;
    finding.reason = std::move(reason);
    return finding;
}

// Both copies agree up to the end of the shorter one, which is the one cut short.
Finding cut_short(const FileState& a, const FileState& b) {
    const bool a_shorter = a.size < b.size;
    return Finding{{a_shorter ? Verdict::ACutShort : Verdict::BCutShort, a, b},
                   a_shorter ? cut_short_reason("A", "B", a.size, b.size)
                             : cut_short_reason("B", "A", b.size, a.size)};
}

}  // namespace

std::optional<Finding> compare_pair(const std::string& name, const ComparedSide& a,
                                    const ComparedSide& b, CompareBuffers& buffers,
                                    const CompareHooks& hooks) {
    for (int attempt = 0; attempt < kCompareAttempts; ++attempt) {
        if (hooks.stop.stop_requested()) return std::nullopt;
        const Looked looked_a = look(name, a);
        if (!looked_a.problem.empty()) return not_compared(looked_a.problem);
        const Looked looked_b = look(name, b);
        if (!looked_b.problem.empty()) return not_compared(looked_b.problem);
        // Two names of one file: nothing to read, and never two copies.
        if (looked_a.status.st_dev == looked_b.status.st_dev &&
            looked_a.status.st_ino == looked_b.status.st_ino) {
            return Finding{
                {Verdict::SameFile, file_state(looked_a.status), file_state(looked_b.status)}, {}};
        }
        for (const auto& [side, looked] : {std::pair{&a, &looked_a}, std::pair{&b, &looked_b}}) {
            if (std::string problem = unfit(*side, looked->status); !problem.empty()) {
                return not_compared(std::move(problem));
            }
        }

        // An empty copy has no byte to read: its status, read just now, is the whole verdict. Most
        // pairs of a long list of empty files end here, with no file opened. A side that could
        // not be opened goes the long way, which says why.
        const FileState now_a = file_state(looked_a.status);
        const FileState now_b = file_state(looked_b.status);
        if ((now_a.size == 0 || now_b.size == 0) && readable(name, a) && readable(name, b)) {
            return Finding{
                {now_a.size == now_b.size ? Verdict::Identical : Verdict::Different, now_a, now_b},
                {}};
        }

        struct stat opened_a {};
        struct stat opened_b {};
        std::string problem;
        const Descriptor fd_a = open_listed(name, a, looked_a.status, opened_a, problem);
        if (!problem.empty()) return not_compared(problem);
        const Descriptor fd_b = open_listed(name, b, looked_b.status, opened_b, problem);
        if (!problem.empty()) return not_compared(problem);
        const FileState before_a = file_state(opened_a);
        const FileState before_b = file_state(opened_b);
        // An empty copy against a non-empty one: nothing was copied, so nothing was cut short.
        if (before_a.size != before_b.size && (before_a.size == 0 || before_b.size == 0)) {
            return Finding{{Verdict::Different, before_a, before_b}, {}};
        }

        // Copies of different sizes are read up to the end of the shorter one: a copy that
        // holds exactly the start of the other was cut short.
        const int64_t shorter = std::min(before_a.size, before_b.size);
        const Reading reading = read_both(fd_a.get(), fd_b.get(), shorter, buffers, hooks);
        if (reading.outcome == ReadOutcome::Stopped) return std::nullopt;
        if (reading.outcome == ReadOutcome::Failed) return not_compared(reading.problem);
        // The verdict holds only for the states the files kept all through the read.
        struct stat after_a {};
        struct stat after_b {};
        if (fstat(fd_a.get(), &after_a) != 0 || fstat(fd_b.get(), &after_b) != 0) {
            return not_compared(system_text(errno));
        }
        if (reading.outcome == ReadOutcome::Shrunk || file_state(after_a) != before_a ||
            file_state(after_b) != before_b) {
            continue;
        }
        if (reading.outcome == ReadOutcome::Differ) {
            return Finding{{Verdict::Different, before_a, before_b}, {}};
        }
        if (before_a.size == before_b.size) {
            return Finding{{Verdict::Identical, before_a, before_b}, {}};
        }
        return cut_short(before_a, before_b);
    }
    return not_compared("kept changing while being compared");
}

}  // namespace zintara
