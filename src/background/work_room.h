#pragma once
// The one place where work runs off the window's thread: a fixed set of workers that lives as
// long as the window. Jobs carry a stop token and report progress; their results reach the
// window only through collect(), called once at the start of each frame, so a frame sees one
// state and nothing the window draws waits on a job.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

#include "background/job.h"
#include "background/progress.h"
#include "background/room_state.h"
#include "background/scheduling.h"
#include "background/task.h"

namespace zintara::background {

class WorkRoom {
  public:
    // `wake` is called on a worker each time a job's result is ready to collect (the shell
    // wakes its idle window with it). At least one worker; three let a search and both sides of
    // a preview run at once.
    explicit WorkRoom(std::function<void()> wake = {}, int workers = 3);
    // Stops every job and ends every worker within about `close_wait` (see close()).
    ~WorkRoom();
    WorkRoom(const WorkRoom&) = delete;
    WorkRoom& operator=(const WorkRoom&) = delete;

    // Queues `work`. Jobs start by priority, then in submission order.
    template <typename T>
    Task<T> run(Priority priority, std::function<T(std::stop_token, Progress&)> work) {
        auto job = std::make_shared<Job<T>>(priority, std::move(work));
        enqueue(job);
        return Task<T>(std::move(job));
    }

    // On the window's thread, once at the start of each frame: hands every finished job's result
    // to its Task. Results of cancelled jobs are dropped here.
    void collect();
    // Any job queued or running.
    bool busy() const;
    // How many jobs were ever queued: a frame that changed it asked for more work.
    uint64_t jobs_submitted() const;
    // For jobs that read much: a call that returns once no Priority::Visible job runs (or at
    // once when stopped), so what the user is looking at gets the disk and the cores first.
    // It holds the room's state itself and may be called from any worker.
    std::function<void(std::stop_token)> visible_work_gate() const {
        return [state = state_](std::stop_token stop) { wait_while_visible_work(*state, stop); };
    }
    // Blocks until no job is queued or running, or `limit` passed; true when idle. For tests
    // and tools that run the window's work to its end; never from drawing code.
    bool wait_until_idle(std::chrono::milliseconds limit) const;

    // Requests every job's stop and waits up to `close_wait` for the workers to leave. A worker
    // still inside its job then (a read on a hung file system never returns) is left behind,
    // detached: its job's result is never delivered, and the process may end without it.
    void close();
    static constexpr std::chrono::milliseconds close_wait{100};

  private:
    void enqueue(std::shared_ptr<JobBase> job);
    void keep();

    std::shared_ptr<RoomState> state_;
    std::vector<std::jthread> workers_;
    // Starts a worker in the place of each one that retired; ends with close().
    std::jthread keeper_;
};

}  // namespace zintara::background
