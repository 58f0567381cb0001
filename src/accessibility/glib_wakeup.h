#pragma once
// Runs GLib's default main context from the window's thread without polling it: a helper
// thread waits on the context's file descriptors and calls `wake` when one is ready or a GLib
// timeout is due; the window's thread then calls dispatch(), which runs what is ready and
// hands the wait back to the helper. Nothing runs on the helper but the wait itself.
//
// The window's thread owns the context from construction on, so sources attached from other
// threads wake the helper through GLib's own wake-up descriptor. Sources the window's thread
// adds itself (the bridge queues messages while a frame describes the window) are seen once it
// calls dispatch() again: call it after any such work.

#include <glib.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zintara::accessibility {

class GlibWakeup {
  public:
    // `wake` is called from the helper thread; it must only post a message to the window's
    // thread (an SDL user event).
    explicit GlibWakeup(std::function<void()> wake);
    ~GlibWakeup();
    GlibWakeup(const GlibWakeup&) = delete;
    GlibWakeup& operator=(const GlibWakeup&) = delete;

    // On the window's thread: dispatches the ready sources, then lets the helper wait again on
    // what the context now holds (ending the wait it was in).
    void dispatch();

  private:
    void wait_loop();

    GMainContext* context_;
    std::function<void()> wake_;
    bool owned_ = false;
    int interrupt_fd_ = -1;  // an eventfd that ends the helper's wait
    std::mutex mutex_;
    std::condition_variable handed_over_;
    std::vector<GPollFD> fds_;  // what the helper waits on next
    int timeout_ms_ = -1;
    bool armed_ = false;
    bool stopping_ = false;
    bool polling_ = false;  // the helper waits on descriptors: a new set must end that wait
    std::thread helper_;    // last: it starts once everything above is set up
};

}  // namespace zintara::accessibility
