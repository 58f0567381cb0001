#pragma once
// What the work room's workers share with the window's thread. Kept by shared_ptr, so a worker
// stuck in a call that never returns can be left behind when the window closes without its
// state going away under it.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "background/job.h"

namespace zintara::background {

struct RoomState {
    explicit RoomState(std::function<void()> wake_up) : wake(std::move(wake_up)) {}

    const std::function<void()> wake;  // called by a worker after it handed over a result

    // Held only to move jobs between the queue, the workers and the mailbox.
    std::mutex mutex;
    std::condition_variable work_arrived;  // a job was queued, or the room closes
    std::condition_variable changed;       // a job finished, or a worker left
    // Queued jobs by (priority, sequence): the first starts next.
    std::map<std::pair<Priority, uint64_t>, std::shared_ptr<JobBase>> queue;
    std::set<std::shared_ptr<JobBase>> running;
    std::vector<std::shared_ptr<JobBase>> mailbox;  // finished, not yet collected
    uint64_t next_sequence = 0;
    bool closing = false;
    std::vector<bool> worker_left;  // per worker: its loop has ended
};

}  // namespace zintara::background
