#include "background/work_room.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zintara::background {
namespace {

using namespace std::chrono_literals;

// Counts the room's wake calls; shared so a worker left behind at close cannot outlive it.
struct WakeCount {
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    std::function<void()> function() const {
        return [calls = calls] { ++*calls; };
    }
    int operator()() const { return calls->load(); }
};

// A job that holds its worker until the test opens the gate.
struct Gate {
    std::promise<void> opened;
    std::shared_future<void> waited = opened.get_future().share();
    std::promise<void> entered;
    std::future<void> worker_inside = entered.get_future();

    std::function<int(std::stop_token, Progress&)> job() {
        return [this](std::stop_token, Progress&) {
            entered.set_value();
            waited.wait();
            return 0;
        };
    }
};

TEST(WorkRoom, DeliversResultAndProgressOnlyAtCollect) {
    WakeCount wakes;
    WorkRoom room(wakes.function());
    Task<std::string> task =
        room.run<std::string>(Priority::Normal, [](std::stop_token, Progress& p) {
            p.total = 10;
            p.done = 7;
            return std::string("listed");
        });
    ASSERT_TRUE(room.wait_until_idle(5s));
    EXPECT_FALSE(room.busy());
    EXPECT_EQ(wakes(), 1);
    EXPECT_EQ(task.progress().done, 7u);
    EXPECT_EQ(task.progress().total, 10u);
    // Finished on the worker, but not seen by the window before the frame collects it.
    EXPECT_TRUE(task.valid());
    EXPECT_FALSE(task.finished());
    EXPECT_EQ(task.take(), std::nullopt);

    room.collect();
    ASSERT_TRUE(task.finished());
    EXPECT_EQ(task.failure(), std::nullopt);
    EXPECT_EQ(task.take(), "listed");
    EXPECT_FALSE(task.valid());
}

TEST(WorkRoom, KeepsWhatAJobThrowsAsItsFailure) {
    WorkRoom room;
    Task<int> task = room.run<int>(Priority::Normal, [](std::stop_token, Progress&) -> int {
        throw std::runtime_error("folder A went away");
    });
    ASSERT_TRUE(room.wait_until_idle(5s));
    room.collect();
    ASSERT_TRUE(task.finished());
    EXPECT_EQ(task.failure(), "folder A went away");
    EXPECT_EQ(task.take(), std::nullopt);
    EXPECT_FALSE(task.valid());
}

TEST(WorkRoom, StartsJobsByPriorityThenInSubmissionOrder) {
    WorkRoom room({}, 1);
    Gate gate;
    Task<int> blocker = room.run<int>(Priority::Visible, gate.job());
    gate.worker_inside.wait();  // everything after this waits in the queue

    std::vector<std::string> started;  // written by the one worker only
    auto record = [&](std::string name) {
        return [&started, name](std::stop_token, Progress&) {
            started.push_back(name);
            return 0;
        };
    };
    std::vector<Task<int>> tasks;
    tasks.push_back(room.run<int>(Priority::Spare, record("spare")));
    tasks.push_back(room.run<int>(Priority::Ahead, record("ahead 1")));
    tasks.push_back(room.run<int>(Priority::Normal, record("normal 1")));
    tasks.push_back(room.run<int>(Priority::Ahead, record("ahead 2")));
    tasks.push_back(room.run<int>(Priority::Visible, record("visible")));
    tasks.push_back(room.run<int>(Priority::Normal, record("normal 2")));
    gate.opened.set_value();
    ASSERT_TRUE(room.wait_until_idle(5s));

    EXPECT_EQ(started, (std::vector<std::string>{"visible", "normal 1", "normal 2", "ahead 1",
                                                 "ahead 2", "spare"}));
}

TEST(WorkRoom, CancelledBeforeStartNeverRunsAndLetsGoAtOnce) {
    WakeCount wakes;
    WorkRoom room(wakes.function(), 1);
    Gate gate;
    Task<int> blocker = room.run<int>(Priority::Normal, gate.job());
    gate.worker_inside.wait();

    std::atomic<bool> ran = false;
    auto captured = std::make_shared<int>(0);
    Task<int> task = room.run<int>(Priority::Visible, [&ran, captured](std::stop_token, Progress&) {
        ran = true;
        return 1;
    });
    EXPECT_EQ(captured.use_count(), 2);
    task.cancel();
    EXPECT_FALSE(task.valid());
    // Taken out of the queue: what it captured is released before any worker is free.
    EXPECT_EQ(captured.use_count(), 1);

    gate.opened.set_value();
    ASSERT_TRUE(room.wait_until_idle(5s));
    room.collect();
    EXPECT_FALSE(ran);
    EXPECT_EQ(wakes(), 1);  // the blocker's result only
}

// Cancelling a running job stops it through its token; its result is never delivered, whether
// the cancel comes from cancel(), from dropping the handle or from replacing it.
TEST(WorkRoom, CancelledWhileRunningStopsAndDeliversNothing) {
    enum class How { Cancel, Destroy, Replace };
    for (How how : {How::Cancel, How::Destroy, How::Replace}) {
        SCOPED_TRACE(static_cast<int>(how));
        WakeCount wakes;
        WorkRoom room(wakes.function(), 1);
        std::promise<void> entered;
        std::atomic<bool> saw_stop = false;
        auto task = std::make_unique<Task<int>>(
            room.run<int>(Priority::Normal, [&](std::stop_token stop, Progress&) {
                entered.set_value();
                while (!stop.stop_requested()) std::this_thread::sleep_for(1ms);
                saw_stop = true;
                return 5;
            }));
        entered.get_future().wait();
        switch (how) {
            case How::Cancel:
                task->cancel();
                break;
            case How::Destroy:
                task.reset();
                break;
            case How::Replace:
                *task =
                    room.run<int>(Priority::Normal, [](std::stop_token, Progress&) { return 6; });
                break;
        }
        ASSERT_TRUE(room.wait_until_idle(5s));
        room.collect();
        EXPECT_TRUE(saw_stop);
        if (how == How::Replace) {
            EXPECT_EQ(wakes(), 1);  // the replacement alone
            ASSERT_TRUE(task->finished());
            EXPECT_EQ(task->take(), 6);
        } else {
            EXPECT_EQ(wakes(), 0);
        }
    }
}

TEST(WorkRoom, ResultOfAJobCancelledAfterItFinishedIsDropped) {
    WorkRoom room;
    auto result = std::make_shared<int>(3);
    std::weak_ptr<int> watched = result;
    Task<std::shared_ptr<int>> task = room.run<std::shared_ptr<int>>(
        Priority::Normal, [result = std::move(result)](std::stop_token, Progress&) mutable {
            return std::move(result);
        });
    ASSERT_TRUE(room.wait_until_idle(5s));
    task.cancel();  // finished on the worker, not yet collected
    room.collect();
    EXPECT_TRUE(watched.expired());
}

TEST(WorkRoom, CloseStopsCooperativeJobsAndQueuedOnes) {
    std::atomic<int> stopped = 0;
    std::atomic<bool> queued_ran = false;
    std::vector<std::promise<void>> entered(2);
    std::vector<Task<int>> tasks;
    {
        WorkRoom room({}, 2);
        for (auto& signal : entered) {
            tasks.push_back(room.run<int>(Priority::Normal, [&](std::stop_token stop, Progress&) {
                signal.set_value();
                while (!stop.stop_requested()) std::this_thread::sleep_for(1ms);
                ++stopped;
                return 0;
            }));
        }
        tasks.push_back(room.run<int>(Priority::Normal, [&](std::stop_token, Progress&) {
            queued_ran = true;
            return 0;
        }));
        for (auto& signal : entered) signal.get_future().wait();
    }
    EXPECT_EQ(stopped, 2);  // both workers were joined after their jobs returned
    EXPECT_FALSE(queued_ran);
    for (Task<int>& task : tasks) EXPECT_FALSE(task.finished());
}

// Tells when the last holder let go of it.
struct Farewell {
    std::promise<void> said;
    ~Farewell() { said.set_value(); }
};

// A job that never returns by itself (stuck in the kernel, or waiting for something it never
// gets, deaf to its stop token) must not hold up the closing room. The worker is left behind;
// when the job finally returns, its result is not delivered and the worker ends by itself.
TEST(WorkRoom, CloseLeavesAStuckWorkerBehindWithoutWaitingForIt) {
    struct Case {
        const char* name;
        bool in_kernel;
    };
    for (Case stuck : {Case{"read on an empty pipe", true}, Case{"future never set", false}}) {
        SCOPED_TRACE(stuck.name);
        int pipe_ends[2];
        ASSERT_EQ(pipe(pipe_ends), 0);
        auto never_set = std::make_shared<std::promise<void>>();
        std::shared_future<void> awaited = never_set->get_future().share();
        auto entered = std::make_shared<std::promise<void>>();
        std::future<void> inside = entered->get_future();

        auto wakes = std::make_shared<std::atomic<int>>(0);
        auto held_by_room = std::make_shared<Farewell>();
        std::future<void> room_state_gone = held_by_room->said.get_future();
        auto room = std::make_unique<WorkRoom>(
            [wakes, held_by_room = std::move(held_by_room)] { ++*wakes; }, 2);
        Task<int> task =
            room->run<int>(Priority::Normal, [in_kernel = stuck.in_kernel, read_end = pipe_ends[0],
                                              awaited, entered](std::stop_token, Progress&) {
                entered->set_value();
                if (in_kernel) {
                    char byte = 0;
                    return static_cast<int>(read(read_end, &byte, 1));
                }
                awaited.wait();
                return 1;
            });
        inside.wait();

        room.reset();  // returns although the job is still blocked

        // Let the job return now; its worker sees the room closed, delivers nothing, and lets
        // go of the room's state (and with it the wake function) on its way out.
        ASSERT_EQ(write(pipe_ends[1], "x", 1), 1);
        never_set->set_value();
        ASSERT_EQ(room_state_gone.wait_for(5s), std::future_status::ready);
        EXPECT_EQ(*wakes, 0);
        EXPECT_FALSE(task.finished());
        close(pipe_ends[0]);
        close(pipe_ends[1]);
    }
}

}  // namespace
}  // namespace zintara::background

namespace zintara::background {
namespace {

// Reading work waits at the gate while a job the user looks at runs, and goes on after it.
TEST(WorkRoom, VisibleWorkGateHoldsReadersWhileAVisibleJobRuns) {
    WorkRoom room;
    Gate visible;
    Task<int> shown = room.run<int>(Priority::Visible, visible.job());
    visible.worker_inside.wait();

    std::atomic<bool> passed{false};
    Task<int> reader = room.run<int>(Priority::Normal, [gate = room.visible_work_gate(), &passed](
                                                           std::stop_token stop, Progress&) {
        gate(stop);
        passed = true;
        return 1;
    });
    std::this_thread::sleep_for(50ms);  // time enough to pass a gate that did not hold
    EXPECT_FALSE(passed.load());
    visible.opened.set_value();
    ASSERT_TRUE(room.wait_until_idle(5s));
    EXPECT_TRUE(passed.load());
}

// A stop request opens the gate for the job that waits there.
TEST(WorkRoom, VisibleWorkGateLetsAStoppedJobThrough) {
    WorkRoom room;
    Gate visible;
    Task<int> shown = room.run<int>(Priority::Visible, visible.job());
    visible.worker_inside.wait();
    std::promise<void> at_gate;
    std::future<void> waiting = at_gate.get_future();
    std::promise<void> through;
    std::future<void> came_through = through.get_future();
    Task<int> reader = room.run<int>(Priority::Normal, [gate = room.visible_work_gate(), &at_gate,
                                                        &through](std::stop_token stop, Progress&) {
        at_gate.set_value();
        gate(stop);
        through.set_value();
        return 1;
    });
    waiting.wait();
    reader.cancel();
    EXPECT_EQ(came_through.wait_for(5s), std::future_status::ready);
    visible.opened.set_value();
    ASSERT_TRUE(room.wait_until_idle(5s));
}

}  // namespace
}  // namespace zintara::background
