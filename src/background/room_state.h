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
#include <stop_token>
#include <utility>
#include <vector>

#include "background/job.h"

namespace zintara::background {

struct RoomState;
// Blocks while a Priority::Visible job runs, until `stop` is requested or the room closes.
void wait_while_visible_work(RoomState& state, std::stop_token stop);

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
    int active = 0;  // jobs taken by a worker that has not yet let go of them
    // Jobs of Priority::Visible running now: other work that reads much steps aside meanwhile.
    int visible_running = 0;
    std::condition_variable_any visible_done;
    std::vector<std::shared_ptr<JobBase>> mailbox;  // finished, not yet collected
    uint64_t next_sequence = 0;
    bool closing = false;
    std::vector<bool> worker_left;  // per worker: its loop has ended
    // Workers that left because they could not take the window's priority back after a job
    // ran lower; the keeper starts one anew in each place.
    std::vector<size_t> retired;
    std::condition_variable worker_retired;
};

}  // namespace zintara::background
