#include "accessibility/glib_wakeup.h"

#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace zintara::accessibility {

namespace {

// Sources dispatched per wake-up before the helper waits again: a flood of messages still
// leaves the window its frames.
constexpr int kMostIterations = 32;

void signal_fd(int fd) {
    const uint64_t one = 1;
    if (fd >= 0 && write(fd, &one, sizeof one) < 0) {
        // Only a full counter fails, and that already ends the wait.
    }
}

void drain_fd(int fd) {
    uint64_t count = 0;
    if (read(fd, &count, sizeof count) < 0) {
        // Nothing to drain: the wait ended for another reason.
    }
}

}  // namespace

GlibWakeup::GlibWakeup(std::function<void()> wake)
    : context_(g_main_context_default()),
      wake_(std::move(wake)),
      owned_(g_main_context_acquire(context_) != FALSE),
      interrupt_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      helper_([this] { wait_loop(); }) {
    dispatch();  // the first wait
}

GlibWakeup::~GlibWakeup() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    handed_over_.notify_one();
    signal_fd(interrupt_fd_);
    helper_.join();
    if (interrupt_fd_ >= 0) close(interrupt_fd_);
    if (owned_) g_main_context_release(context_);
}

void GlibWakeup::dispatch() {
    if (!owned_) return;  // another thread runs the context: nothing to do here
    for (int i = 0; i < kMostIterations && g_main_context_iteration(context_, FALSE); ++i) {
    }
    gint priority = 0;
    g_main_context_prepare(context_, &priority);
    std::vector<GPollFD> fds(8);
    gint timeout_ms = -1;
    for (;;) {
        const gint needed = g_main_context_query(context_, priority, &timeout_ms, fds.data(),
                                                 static_cast<gint>(fds.size()));
        if (static_cast<size_t>(needed) <= fds.size()) {
            fds.resize(static_cast<size_t>(needed));
            break;
        }
        fds.resize(static_cast<size_t>(needed));
    }
    {
        const std::lock_guard lock(mutex_);
        fds_ = std::move(fds);
        timeout_ms_ = timeout_ms;
        armed_ = true;
        // A wait on the old descriptors ends and takes these.
        if (polling_) signal_fd(interrupt_fd_);
    }
    handed_over_.notify_one();
}

void GlibWakeup::wait_loop() {
    pthread_setname_np(pthread_self(), "zintara-a11y");  // tests and `top -H` tell it apart
    for (;;) {
        std::vector<GPollFD> fds;
        int timeout_ms = -1;
        {
            std::unique_lock lock(mutex_);
            handed_over_.wait(lock, [this] { return armed_ || stopping_; });
            if (stopping_) return;
            armed_ = false;
            fds = std::move(fds_);
            timeout_ms = timeout_ms_;
            drain_fd(interrupt_fd_);  // what asked for the older set is answered
            polling_ = true;
        }
        for (GPollFD& fd : fds) fd.revents = 0;
        fds.push_back(GPollFD{interrupt_fd_, G_IO_IN, 0});
        g_poll(fds.data(), static_cast<guint>(fds.size()), timeout_ms);
        if (fds.back().revents != 0) drain_fd(interrupt_fd_);
        {
            const std::lock_guard lock(mutex_);
            polling_ = false;
            if (stopping_) return;
            // Handed new descriptors meanwhile: wait on those (what is ready shows again).
            if (armed_) continue;
        }
        wake_();  // the window's thread dispatches, then arms the next wait
    }
}

}  // namespace zintara::accessibility
