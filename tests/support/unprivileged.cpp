/*
 * Forks when run as root, drops privileges in the child and passes the body's result back as the
 * exit status.
 */
#include "support/unprivileged.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zintara::testing {

int run_unprivileged(const std::function<int()>& body) {
    if (geteuid() != 0) return body();
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        // The user id goes last: once root is given up, the two group calls would be refused.
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(255);
        _exit(body());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    const int code = WEXITSTATUS(status);
    // An exit status keeps 8 bits, so `body` should return 0 to 254; 255 is taken to mean failure.
    return code == 255 ? -1 : code;
}

}  // namespace zintara::testing
