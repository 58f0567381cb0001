#pragma once
// What a job and the window share while the job runs.

#include <atomic>
#include <cstdint>

namespace zintara::background {

// Order in which queued jobs start: what the user looks at now, ordinary work, work done ahead
// on speculation, then spare work: long work nobody waits for, which gives way to all the rest.
enum class Priority { Visible, Normal, Ahead, Spare };

// Written by the job as it goes, read by the window at any time.
struct Progress {
    std::atomic<uint64_t> done{0};
    std::atomic<uint64_t> total{0};  // 0: not known
};

}  // namespace zintara::background
