#include "background/scheduling.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zintara::background {

namespace {

// Linux keeps a nice value per thread: PRIO_PROCESS with a thread id sets only that thread's.
id_t this_thread() { return static_cast<id_t>(gettid()); }

bool set_policy(int policy) {
    const sched_param param{};
    return sched_setscheduler(0, policy, &param) == 0;
}

}  // namespace

Scheduling current_scheduling() {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, this_thread());
    return Scheduling{sched_getscheduler(0), errno == 0 ? nice : 0};
}

void schedule_for(Priority priority, const Scheduling& base) {
    if (priority == Priority::Visible) return;
    // A worker started lower than that stays where it was put.
    const int nice = std::max(base.nice, kBackgroundNice);
    if (nice != base.nice) setpriority(PRIO_PROCESS, this_thread(), nice);
}

bool restore_scheduling(const Scheduling& base) {
    const Scheduling now = current_scheduling();
    if (now.policy != base.policy && !set_policy(base.policy)) return false;
    if (now.nice != base.nice && setpriority(PRIO_PROCESS, this_thread(), base.nice) != 0) {
        return false;
    }
    return true;
}

bool run_rest_of_job_when_idle() { return set_policy(SCHED_IDLE); }

}  // namespace zintara::background
