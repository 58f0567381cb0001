// The workers' scheduling as the kernel reports it in /proc: Normal and Ahead jobs below the
// window's thread, Visible jobs at its priority, the comparison's reads only when the machine is
// idle, and each job at its own again whatever the one before it did, with or without the
// privilege to raise a thread's priority.

#include <gtest/gtest.h>
#include <sched.h>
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
    pid_t thread = 0;
};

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
    return Seen{std::stoi(after_name[19 - 3]), std::stoi(after_name[41 - 3]), tid};
}

struct Step {
    Priority priority;
    bool idle_reads;  // the job asks for SCHED_IDLE first, as the comparison does
    int nice;
    int policy;
};

// Runs the steps one after another on one worker; what each job saw.
std::vector<Seen> run_steps(const std::vector<Step>& steps) {
    WorkRoom room({}, 1);
    std::vector<Seen> seen;
    for (const Step& step : steps) {
        Task<Seen> task =
            room.run<Seen>(step.priority, [idle = step.idle_reads](std::stop_token, Progress&) {
                if (idle) run_rest_of_job_when_idle();
                return read_own_stat();
            });
        room.wait_until_idle(5s);
        room.collect();
        seen.push_back(task.take().value_or(Seen{}));
    }
    return seen;
}

const std::vector<Step> kSteps = {
    {Priority::Normal, false, kBackgroundNice, SCHED_OTHER},
    {Priority::Visible, false, 0, SCHED_OTHER},
    {Priority::Ahead, false, kBackgroundNice, SCHED_OTHER},
    {Priority::Normal, true, kBackgroundNice, SCHED_IDLE},
    {Priority::Visible, false, 0, SCHED_OTHER},
    {Priority::Visible, true, 0, SCHED_IDLE},
    {Priority::Ahead, false, kBackgroundNice, SCHED_OTHER},
};

// How the steps went, "" when each job saw what it should.
std::string check_steps() {
    const std::vector<Seen> seen = run_steps(kSteps);
    std::ostringstream wrong;
    for (size_t i = 0; i < kSteps.size(); ++i) {
        if (seen[i].nice != kSteps[i].nice || seen[i].policy != kSteps[i].policy) {
            wrong << "job " << i << ": nice " << seen[i].nice << ", policy " << seen[i].policy
                  << "; ";
        }
    }
    return wrong.str();
}

TEST(WorkerScheduling, EachJobRunsAtItsPriorityWhateverRanBefore) {
    if (read_own_stat().nice != 0) GTEST_SKIP() << "the test itself runs niced";
    EXPECT_EQ(check_steps(), "");
    EXPECT_EQ(read_own_stat().nice, 0) << "the caller's thread is never lowered";
}

// Without the privilege to raise a thread's priority again, the lowered worker is replaced.
TEST(WorkerScheduling, WithoutPrivilegeAFreshWorkerTakesTheNextJob) {
    if (read_own_stat().nice != 0) GTEST_SKIP() << "the test itself runs niced";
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
