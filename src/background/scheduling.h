#pragma once
// How the room's workers are scheduled beside the window's thread. Normal, Ahead and Spare jobs
// run at a lower priority (nice 3) that still gets a fair share of a busy machine, and read
// from disk at the lowest best-effort I/O priority, so the user's other disk work goes first;
// Visible jobs run at the window's own. No job runs under SCHED_IDLE: a thread there can be
// kept off the processor for seconds while it holds a lock the window's thread then waits for.
// Linux lets a thread lower its priority but not raise it again without privilege: a worker
// that cannot is replaced by a fresh one after its job.

#include "background/progress.h"

namespace zintara::background {

// Below the user's own programs, yet high enough that two busy ones beside the program leave the
// verdicts within a few times their quiet pace (at nice 10 they took 9 to 11 times as long as a
// plain compare at nice 0 under the same load; at nice 3, 3.5 to 4 times).
inline constexpr int kBackgroundNice = 3;
// Best-effort class, its lowest level: served after every other reader of its class.
inline constexpr int kBackgroundIoClass = 2;
inline constexpr int kBackgroundIoLevel = 7;

// A thread's scheduling policy, nice value and I/O priority (the kernel's ioprio value: class
// in the high bits, level in the low ones; 0 means "follow the nice value").
struct Scheduling {
    int policy = 0;
    int nice = 0;
    int io_priority = 0;
};

// The ioprio value of a class and level.
int io_priority_of(int io_class, int level);
// The class of an ioprio value.
int io_class_of(int io_priority);

// The calling thread's.
Scheduling current_scheduling();
// Before a job of `priority` on the calling worker, whose own scheduling is `base`.
void schedule_for(Priority priority, const Scheduling& base);
// After the job: back to `base`; false when the system refuses (no privilege to raise it).
bool restore_scheduling(const Scheduling& base);

}  // namespace zintara::background
