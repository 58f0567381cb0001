#include "accessibility/glib_wakeup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zintara::accessibility {
namespace {

using namespace std::chrono_literals;

// Stands in for the window's event queue: the helper posts, the test's thread waits.
struct Wakes {
    std::mutex mutex;
    std::condition_variable posted;
    int count = 0;

    void post() {
        {
            const std::lock_guard lock(mutex);
            ++count;
        }
        posted.notify_one();
    }
    // Waits for a wake-up after `seen` of them; false when none comes in time.
    bool wait_past(int seen, std::chrono::milliseconds time) {
        std::unique_lock lock(mutex);
        return posted.wait_for(lock, time, [&] { return count > seen; });
    }
    int now() {
        const std::lock_guard lock(mutex);
        return count;
    }
};

// Runs the window side until `done` or the time is up: each wake-up is a dispatch.
template <typename Done>
bool serve_until(GlibWakeup& wakeup, Wakes& wakes, Done done, std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    int seen = 0;
    while (!done() && std::chrono::steady_clock::now() < end) {
        if (!wakes.wait_past(seen, 50ms)) continue;
        seen = wakes.now();
        wakeup.dispatch();
    }
    return done();
}

TEST(GlibWakeup, TimeoutsAndMessagesFromOtherThreadsRunOnTheDispatchingThread) {
    Wakes wakes;
    GlibWakeup wakeup([&wakes] { wakes.post(); });
    struct Fired {
        std::atomic<int> count{0};
        std::thread::id thread;
    } timeout, idle;
    const auto note = +[](gpointer data) -> gboolean {
        auto* fired = static_cast<Fired*>(data);
        fired->thread = std::this_thread::get_id();
        ++fired->count;
        return G_SOURCE_REMOVE;
    };
    // Added on the owning thread: seen once that thread dispatches again, as after a frame.
    const guint pending = g_timeout_add(30, note, &timeout);
    wakeup.dispatch();
    const bool fired = serve_until(
        wakeup, wakes, [&] { return timeout.count == 1; }, 3000ms);
    if (!fired) g_source_remove(pending);
    EXPECT_TRUE(fired);
    EXPECT_EQ(timeout.thread, std::this_thread::get_id());

    // A source added from another thread wakes the context, and so the window.
    GSource* source = g_idle_source_new();
    g_source_set_callback(source, note, &idle, nullptr);
    std::thread([source] { g_source_attach(source, g_main_context_default()); }).join();
    EXPECT_TRUE(serve_until(
        wakeup, wakes, [&] { return idle.count == 1; }, 3000ms));
    EXPECT_EQ(idle.thread, std::this_thread::get_id());
    g_source_destroy(source);  // when it never ran, it must not run after the test
    g_source_unref(source);
}

TEST(GlibWakeup, NothingToDoWakesNobody) {
    Wakes wakes;
    GlibWakeup wakeup([&wakes] { wakes.post(); });
    // Whatever the start-up left ready is handled first.
    while (wakes.wait_past(wakes.now(), 100ms)) wakeup.dispatch();
    const int settled = wakes.now();
    EXPECT_FALSE(wakes.wait_past(settled, 300ms));
}

}  // namespace
}  // namespace zintara::accessibility
