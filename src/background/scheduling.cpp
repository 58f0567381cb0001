#include "background/scheduling.h"

#include <linux/ioprio.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zintara::background {

static_assert(kBackgroundIoClass == IOPRIO_CLASS_BE);

namespace {

// Linux keeps a nice value and an I/O priority per thread: PRIO_PROCESS and IOPRIO_WHO_PROCESS
// with a thread id set only that thread's.
id_t this_thread() { return static_cast<id_t>(gettid()); }

bool set_policy(int policy) {
    const sched_param param{};
    return sched_setscheduler(0, policy, &param) == 0;
}

// glibc has no wrapper for these two.
int get_io_priority() {
    const long value = syscall(SYS_ioprio_get, IOPRIO_WHO_PROCESS, this_thread());
    return value < 0 ? 0 : static_cast<int>(value);
}

bool set_io_priority(int value) {
    return syscall(SYS_ioprio_set, IOPRIO_WHO_PROCESS, this_thread(), value) == 0;
}

}  // namespace

int io_priority_of(int io_class, int level) {
    return static_cast<int>(IOPRIO_PRIO_VALUE(io_class, level));
}

int io_class_of(int io_priority) { return static_cast<int>(IOPRIO_PRIO_CLASS(io_priority)); }

Scheduling current_scheduling() {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, this_thread());
    return Scheduling{sched_getscheduler(0), errno == 0 ? nice : 0, get_io_priority()};
}

void schedule_for(Priority priority, const Scheduling& base) {
    if (priority == Priority::Visible) return;
    // A worker started lower than that stays where it was put.
    const int nice = std::max(base.nice, kBackgroundNice);
    if (nice != base.nice) setpriority(PRIO_PROCESS, this_thread(), nice);
    if (io_class_of(base.io_priority) != IOPRIO_CLASS_IDLE) {
        set_io_priority(io_priority_of(kBackgroundIoClass, kBackgroundIoLevel));
    }
}

bool restore_scheduling(const Scheduling& base) {
    const Scheduling now = current_scheduling();
    if (now.policy != base.policy && !set_policy(base.policy)) return false;
    if (now.nice != base.nice && setpriority(PRIO_PROCESS, this_thread(), base.nice) != 0) {
        return false;
    }
    if (now.io_priority != base.io_priority && !set_io_priority(base.io_priority)) return false;
    return true;
}

}  // namespace zintara::background
