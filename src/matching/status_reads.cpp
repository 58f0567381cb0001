#include "matching/status_reads.h"

#include <fcntl.h>
#include <liburing.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <vector>

namespace zintara {

struct StatusReader::Ring {
    io_uring ring{};
    // One result buffer per read in flight, found again by its index in the completion.
    std::vector<struct statx> results = std::vector<struct statx>(kInFlight);
    std::vector<size_t> owner = std::vector<size_t>(kInFlight);
    std::vector<unsigned> free_slots;
};

namespace {

constexpr unsigned kWanted = STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE | STATX_MTIME;

// The fields the search keeps, in the shape fstatat gives them.
struct stat as_stat(const struct statx& from) {
    struct stat to {};
    to.st_dev = makedev(from.stx_dev_major, from.stx_dev_minor);
    to.st_ino = from.stx_ino;
    to.st_mode = from.stx_mode;
    to.st_nlink = from.stx_nlink;
    to.st_uid = from.stx_uid;
    to.st_gid = from.stx_gid;
    to.st_size = static_cast<off_t>(from.stx_size);
    to.st_mtim.tv_sec = from.stx_mtime.tv_sec;
    to.st_mtim.tv_nsec = from.stx_mtime.tv_nsec;
    return to;
}

void read_one_by_one(std::span<StatusRead> reads) {
    for (StatusRead& read : reads) {
        read.error =
            fstatat(read.folder_fd, read.name, &read.status, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
    }
}

}  // namespace

StatusReader::StatusReader() {
    auto ring = std::make_unique<Ring>();
    if (io_uring_queue_init(kInFlight, &ring->ring, 0) != 0) return;
    for (unsigned slot = 0; slot < kInFlight; ++slot) ring->free_slots.push_back(slot);
    ring_ = std::move(ring);
}

StatusReader::~StatusReader() {
    if (ring_ != nullptr) io_uring_queue_exit(&ring_->ring);
}

void StatusReader::read(std::span<StatusRead> reads) {
    if (ring_ == nullptr) {
        read_one_by_one(reads);
        return;
    }
    Ring& ring = *ring_;
    constexpr int kNotYet = -1;  // no errno is negative
    for (StatusRead& read : reads) read.error = kNotYet;
    size_t next = 0;
    unsigned in_flight = 0;
    bool broken = false;
    while ((next < reads.size() && !broken) || in_flight > 0) {
        // Keep the kernel's queue full.
        while (!broken && next < reads.size() && !ring.free_slots.empty()) {
            io_uring_sqe* entry = io_uring_get_sqe(&ring.ring);
            if (entry == nullptr) break;
            const unsigned slot = ring.free_slots.back();
            ring.free_slots.pop_back();
            ring.owner[slot] = next;
            io_uring_prep_statx(entry, reads[next].folder_fd, reads[next].name, AT_SYMLINK_NOFOLLOW,
                                kWanted, &ring.results[slot]);
            io_uring_sqe_set_data64(entry, slot);
            ++next;
        }
        if (!broken && io_uring_sq_ready(&ring.ring) > 0) {
            const int submitted = io_uring_submit(&ring.ring);
            if (submitted >= 0) {
                in_flight += static_cast<unsigned>(submitted);
            } else if (submitted != -EINTR && submitted != -EAGAIN && submitted != -EBUSY) {
                // The ring is no use any more: what is in flight is awaited, the rest read here.
                broken = true;
            }
        }
        if (in_flight == 0) continue;
        io_uring_cqe* done = nullptr;
        if (io_uring_wait_cqe(&ring.ring, &done) != 0) continue;
        // Every completion that is there already.
        unsigned seen = 0;
        unsigned head = 0;
        io_uring_for_each_cqe(&ring.ring, head, done) {
            const auto slot = static_cast<unsigned>(io_uring_cqe_get_data64(done));
            StatusRead& read = reads[ring.owner[slot]];
            if (done->res == 0) {
                read.status = as_stat(ring.results[slot]);
                read.error = 0;
            } else {
                read.error = -done->res;
            }
            ring.free_slots.push_back(slot);
            ++seen;
        }
        io_uring_cq_advance(&ring.ring, seen);
        in_flight -= seen;
    }
    if (!broken) return;
    // Entries queued but never handed to the kernel stay in the ring, which is not used again.
    for (StatusRead& read : reads) {
        if (read.error == kNotYet) read_one_by_one(std::span<StatusRead>(&read, 1));
    }
    io_uring_queue_exit(&ring.ring);
    ring_.reset();
}

}  // namespace zintara
