#include "background/work_room.h"

#include <algorithm>

namespace zintara::background {

namespace {

// One worker: takes the first queued job, runs it, posts it to the mailbox, until the room
// closes, or until it cannot take its own priority back after a job that lowered it. Holds the
// shared state itself, so it may outlive the room when a job never returns.
void work(const std::shared_ptr<RoomState>& state, size_t index) {
    const Scheduling own = current_scheduling();
    bool retire = false;
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->work_arrived.wait(lock, [&] { return state->closing || !state->queue.empty(); });
        if (state->closing) break;
        auto first = state->queue.begin();
        std::shared_ptr<JobBase> job = std::move(first->second);
        state->queue.erase(first);
        state->running.insert(job);
        ++state->active;
        const bool visible = job->priority == Priority::Visible;
        if (visible) ++state->visible_running;
        lock.unlock();

        schedule_for(job->priority, own);
        job->run();
        retire = !restore_scheduling(own);

        lock.lock();
        if (visible && --state->visible_running == 0) state->visible_done.notify_all();
        const bool deliver = !state->closing && !job->stop.stop_requested();
        if (deliver) {
            state->mailbox.push_back(job);
            if (state->wake) {
                lock.unlock();
                state->wake();
                lock.lock();
            }
        }
        state->running.erase(job);
        // A cancelled job's result is let go here, on the worker, outside the lock.
        lock.unlock();
        job.reset();
        lock.lock();
        // Idle only once the window was woken and the worker let go of the job, so whoever sees
        // the room idle sees it woken and a cancelled result gone.
        --state->active;
        state->changed.notify_all();
        if (retire) break;
    }
    state->worker_left[index] = true;
    if (retire && !state->closing) {
        state->retired.push_back(index);
        state->worker_retired.notify_all();
    }
    state->changed.notify_all();
}

}  // namespace

// Started from the window's thread, it has the window's priority, and so has every worker it
// starts in a retired one's place.
void WorkRoom::keep() {
    std::unique_lock lock(state_->mutex);
    for (;;) {
        state_->worker_retired.wait(lock,
                                    [&] { return state_->closing || !state_->retired.empty(); });
        if (state_->closing) return;
        const size_t index = state_->retired.back();
        state_->retired.pop_back();
        // It has left its loop and only returns now: the join is immediate.
        lock.unlock();
        workers_[index].join();
        lock.lock();
        if (state_->closing) return;
        state_->worker_left[index] = false;
        workers_[index] = std::jthread([state = state_, index] { work(state, index); });
    }
}

void withdraw(JobBase& job) {
    job.stop.request_stop();
    std::shared_ptr<RoomState> state = job.room.lock();
    if (state == nullptr) return;
    std::shared_ptr<JobBase> taken_out;  // destroyed after the lock is released
    std::lock_guard lock(state->mutex);
    auto queued = state->queue.find({job.priority, job.sequence});
    if (queued != state->queue.end() && queued->second.get() == &job) {
        taken_out = std::move(queued->second);
        state->queue.erase(queued);
        state->changed.notify_all();
    }
}

void wait_while_visible_work(RoomState& state, std::stop_token stop) {
    std::unique_lock lock(state.mutex);
    state.visible_done.wait(lock, stop,
                            [&] { return state.visible_running == 0 || state.closing; });
}

WorkRoom::WorkRoom(std::function<void()> wake, int workers)
    : state_(std::make_shared<RoomState>(std::move(wake))) {
    const size_t count = static_cast<size_t>(std::max(workers, 1));
    state_->worker_left.assign(count, false);
    for (size_t index = 0; index < count; ++index) {
        workers_.emplace_back([state = state_, index] { work(state, index); });
    }
    keeper_ = std::jthread([this] { keep(); });
}

WorkRoom::~WorkRoom() { close(); }

void WorkRoom::enqueue(std::shared_ptr<JobBase> job) {
    job->room = state_;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->closing) {
            job->stop.request_stop();
            return;
        }
        job->sequence = state_->next_sequence++;
        state_->queue.emplace(std::pair{job->priority, job->sequence}, std::move(job));
    }
    state_->work_arrived.notify_one();
}

void WorkRoom::collect() {
    std::vector<std::shared_ptr<JobBase>> finished;
    {
        std::lock_guard lock(state_->mutex);
        finished.swap(state_->mailbox);
    }
    for (const std::shared_ptr<JobBase>& job : finished) {
        // Cancelled after it finished, before this frame: its result is not wanted any more.
        if (!job->stop.stop_requested()) job->delivered = true;
    }
}

uint64_t WorkRoom::jobs_submitted() const {
    std::lock_guard lock(state_->mutex);
    return state_->next_sequence;
}

bool WorkRoom::busy() const {
    std::lock_guard lock(state_->mutex);
    return !state_->queue.empty() || state_->active > 0;
}

bool WorkRoom::wait_until_idle(std::chrono::milliseconds limit) const {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, limit,
                                    [&] { return state_->queue.empty() && state_->active == 0; });
}

void WorkRoom::close() {
    std::vector<std::shared_ptr<JobBase>> dropped;  // let go after the lock is released
    std::unique_lock lock(state_->mutex);
    if (!state_->closing) {
        state_->closing = true;
        state_->worker_retired.notify_all();
        for (auto& [key, job] : state_->queue) {
            job->stop.request_stop();
            dropped.push_back(std::move(job));
        }
        state_->queue.clear();
        for (const std::shared_ptr<JobBase>& job : state_->running) job->stop.request_stop();
        dropped.insert(dropped.end(), state_->mailbox.begin(), state_->mailbox.end());
        state_->mailbox.clear();
        state_->work_arrived.notify_all();
    }
    // The keeper never waits on anything but the lock: it leaves at once, and then no longer
    // touches the workers.
    if (keeper_.joinable()) {
        lock.unlock();
        keeper_.join();
        lock.lock();
    }
    state_->changed.wait_for(lock, close_wait, [&] {
        return std::all_of(state_->worker_left.begin(), state_->worker_left.end(),
                           [](bool left) { return left; });
    });
    for (size_t index = 0; index < workers_.size(); ++index) {
        if (!workers_[index].joinable()) continue;
        if (state_->worker_left[index]) {
            // It has left its loop and only returns now: the join is immediate.
            lock.unlock();
            workers_[index].join();
            lock.lock();
        } else {
            // Stuck in a call that does not return: it keeps the shared state alive itself and
            // will find the room closed if it ever comes back.
            workers_[index].detach();
        }
    }
}

}  // namespace zintara::background
