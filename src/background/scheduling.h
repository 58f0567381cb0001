#pragma once
// How the room's workers are scheduled beside the window's thread. Normal and Ahead jobs run at
// a lower priority (nice 10), so the window keeps its pace on a busy machine; Visible jobs run
// at the window's own. Linux lets a thread lower its priority but not raise it again without
// privilege: a worker that cannot is replaced by a fresh one after its job.

#include "background/progress.h"

namespace zintara::background {

inline constexpr int kBackgroundNice = 10;

// A thread's scheduling policy and nice value.
struct Scheduling {
    int policy = 0;
    int nice = 0;
};

// The calling thread's.
Scheduling current_scheduling();
// Before a job of `priority` on the calling worker, whose own scheduling is `base`.
void schedule_for(Priority priority, const Scheduling& base);
// After the job: back to `base`; false when the system refuses (no privilege to raise it).
bool restore_scheduling(const Scheduling& base);

// From inside a job: the rest of it runs only when the machine has nothing else to do
// (SCHED_IDLE), for long reads that nobody waits on. The worker is back to its own priority
// for the next job. Returns false where the system refuses.
bool run_rest_of_job_when_idle();

}  // namespace zintara::background
