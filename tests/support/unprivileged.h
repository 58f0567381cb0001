#pragma once
// Permission checks do not apply to root, and tests often run as root (CI). This runs a piece
// of a test in a child process as an ordinary user so permission failures can be seen anyway.

#include <functional>

namespace zintara::testing {

// Runs `body` as the caller if not root, else in a child that drops to user and group
// "nobody" (65534). Returns what `body` returns, or -1 if the child could not run it.
int run_unprivileged(const std::function<int()>& body);

}  // namespace zintara::testing
