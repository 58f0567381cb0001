#pragma once
// The window's handle on one job of the work room.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "background/job.h"

namespace zintara::background {

// Movable. Destroying it, or cancel(), requests the job's stop; the result of a cancelled job is
// never delivered. Used on the window's thread only.
template <typename T>
class Task {
  public:
    Task() = default;
    explicit Task(std::shared_ptr<Job<T>> job) : job_(std::move(job)) {}
    Task(Task&& other) noexcept : job_(std::move(other.job_)) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            cancel();
            job_ = std::move(other.job_);
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { cancel(); }

    // Holds a job (running, queued, or finished and not yet taken).
    bool valid() const { return job_ != nullptr; }
    // The result or the failure was collected at the start of a frame.
    bool finished() const { return job_ != nullptr && job_->delivered; }
    // Once finished: the result, moved out; the handle is empty afterwards. Nothing while the job
    // runs, or when it failed.
    std::optional<T> take() {
        if (!finished()) return std::nullopt;
        // Moved into a fresh optional, not move-constructed from the job's: GCC 12 at -O3 warns
        // falsely about the latter for containers.
        std::optional<T> result;
        if (job_->result) result.emplace(std::move(*job_->result));
        job_.reset();
        return result;
    }
    // Once finished: what the job threw, as text.
    std::optional<std::string> failure() const { return finished() ? job_->failure : std::nullopt; }
    // Stops the job (it may still run a little while) and lets go of it.
    void cancel() {
        if (job_ == nullptr) return;
        if (!job_->delivered) withdraw(*job_);
        job_.reset();
    }
    // What the job reported so far. Only while valid().
    const Progress& progress() const { return job_->progress; }

  private:
    std::shared_ptr<Job<T>> job_;
};

}  // namespace zintara::background
