#pragma once
// One job as the room keeps it: shared between the window's handle (Task) and the worker that
// runs it, so either may go first.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>

#include "background/progress.h"

namespace zintara::background {

struct RoomState;

class JobBase {
  public:
    explicit JobBase(Priority job_priority) : priority(job_priority) {}
    virtual ~JobBase() = default;
    JobBase(const JobBase&) = delete;
    JobBase& operator=(const JobBase&) = delete;

    // On a worker: runs the job once, keeping its result or the exception it threw.
    virtual void run() = 0;

    const Priority priority;
    uint64_t sequence = 0;  // submission order among jobs of one priority; set by the room
    std::stop_source stop;
    Progress progress;
    std::weak_ptr<RoomState> room;  // to take a queued job back out when it is cancelled
    // Read and written on the window's thread only, by collect() and the Task.
    bool delivered = false;
};

// Cancels `job`: requests its stop and, while it still waits in the queue, takes it out so it
// never starts. The window's thread only.
void withdraw(JobBase& job);

template <typename T>
class Job final : public JobBase {
  public:
    Job(Priority job_priority, std::function<T(std::stop_token, Progress&)> work)
        : JobBase(job_priority), work_(std::move(work)) {}

    void run() override {
        try {
            result.emplace(work_(stop.get_token(), progress));
        } catch (const std::exception& error) {
            failure = error.what();
        } catch (...) {
            failure = "unknown error";
        }
        // What the job captured goes now, on the worker, not whenever the window lets go.
        work_ = nullptr;
    }

    // Written by the worker before it hands the job over through the room's lock; read by the
    // window only after collect() delivered it.
    std::optional<T> result;
    std::optional<std::string> failure;

  private:
    std::function<T(std::stop_token, Progress&)> work_;
};

}  // namespace zintara::background
