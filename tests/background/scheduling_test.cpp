// The workers' scheduling as the kernel reports it: Normal, Ahead and Spare jobs below the
// window's thread (nice 3, lowest best-effort I/O priority, never SCHED_IDLE), Visible jobs at
// its priority, and each job at its own again whatever the one before it did, with or without
// the privilege to raise a thread's priority.

#include <gtest/gtest.h>
#include <linux/ioprio.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "background/work_room.h"

namespace zintara::background {
namespace {

using namespace std::chrono_literals;

struct Seen {
    int nice = -100;
    int policy = -1;
    int io_priority = -1;
    pid_t thread = 0;
};

int own_io_priority() {
    return static_cast<int>(syscall(SYS_ioprio_get, IOPRIO_WHO_PROCESS, gettid()));
}

const int kBackgroundIo = IOPRIO_PRIO_VALUE(IOPRIO_CLASS_BE, 7);

// The calling thread's nice value and policy, fields 19 and 41 of its stat file.
Seen read_own_stat() {
    const pid_t tid = gettid();
    std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(file, line);
    // The command name may hold spaces: the fields are counted after its closing parenthesis.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::vector<std::string> after_name;  // from field 3 on
    for (std::string field; fields >> field;) after_name.push_back(field);
    if (after_name.size() < 39) return Seen{};
    return Seen{std::stoi(after_name[19 - 3]), std::stoi(after_name[41 - 3]), own_io_priority(),
                tid};
}

struct Step {
    Priority priority;
    bool lowers_itself;  // after looking, the job drops to nice 19 and the idle I/O class
    int nice;
    int io_priority;  // -1: the test thread's own
};

// Runs the steps one after another on one worker; what each job saw.
std::vector<Seen> run_steps(const std::vector<Step>& steps) {
    WorkRoom room({}, 1);
    std::vector<Seen> seen;
    for (const Step& step : steps) {
        Task<Seen> task =
            room.run<Seen>(step.priority, [lower = step.lowers_itself](std::stop_token, Progress&) {
                const Seen own = read_own_stat();
                if (lower) {
                    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
                    syscall(SYS_ioprio_set, IOPRIO_WHO_PROCESS, gettid(),
                            IOPRIO_PRIO_VALUE(IOPRIO_CLASS_IDLE, 0));
                }
                return own;
            });
        room.wait_until_idle(5s);
        room.collect();
        seen.push_back(task.take().value_or(Seen{}));
    }
    return seen;
}

const std::vector<Step> kSteps = {
    {Priority::Normal, false, kBackgroundNice, kBackgroundIo},
    {Priority::Visible, false, 0, -1},
    {Priority::Ahead, false, kBackgroundNice, kBackgroundIo},
    {Priority::Spare, true, kBackgroundNice, kBackgroundIo},
    {Priority::Visible, true, 0, -1},
    {Priority::Normal, false, kBackgroundNice, kBackgroundIo},
    {Priority::Visible, false, 0, -1},
};

// How the steps went, "" when each job saw what it should.
std::string check_steps() {
    const int own_io = own_io_priority();
    const std::vector<Seen> seen = run_steps(kSteps);
    std::ostringstream wrong;
    for (size_t i = 0; i < kSteps.size(); ++i) {
        const int io = kSteps[i].io_priority == -1 ? own_io : kSteps[i].io_priority;
        if (seen[i].nice != kSteps[i].nice || seen[i].policy != SCHED_OTHER ||
            seen[i].io_priority != io) {
            wrong << "job " << i << ": nice " << seen[i].nice << ", policy " << seen[i].policy
                  << ", I/O priority " << seen[i].io_priority << "; ";
        }
    }
    return wrong.str();
}

TEST(WorkerScheduling, EachJobRunsAtItsPriorityWhateverRanBefore) {
    if (read_own_stat().nice != 0 || IOPRIO_PRIO_CLASS(own_io_priority()) == IOPRIO_CLASS_IDLE) {
        GTEST_SKIP() << "the test itself runs niced";
    }
    EXPECT_EQ(check_steps(), "");
    EXPECT_EQ(read_own_stat().nice, 0) << "the caller's thread is never lowered";
}

// Without the privilege to raise a thread's priority again, the lowered worker is replaced.
TEST(WorkerScheduling, WithoutPrivilegeAFreshWorkerTakesTheNextJob) {
    if (read_own_stat().nice != 0 || IOPRIO_PRIO_CLASS(own_io_priority()) == IOPRIO_CLASS_IDLE) {
        GTEST_SKIP() << "the test itself runs niced";
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // An ordinary user, as the program is run.
        if (getuid() == 0 && setuid(65534) != 0) _exit(2);
        const std::string wrong = check_steps();
        if (!wrong.empty()) {
            const std::string line = wrong + "\n";
            (void)!write(2, line.data(), line.size());
        }
        _exit(wrong.empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: could not become an ordinary user";
}

}  // namespace
}  // namespace zintara::background
