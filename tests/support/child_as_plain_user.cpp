#include "support/child_as_plain_user.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace testsig {
namespace {

// The child's wait status once it ends. One that outlives the limit is
// killed and reaped, and the test fails with what it waited for.
int status_within_limit(pid_t child, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    auto pause = std::chrono::microseconds(100);
    while (true) {
        int status = 0;
        const pid_t waited = ::waitpid(child, &status, WNOHANG);
        if (waited == child) return status;
        // A signal of the test's own (a timer without SA_RESTART) breaks
        // the wait without the child having ended: wait again.
        if (waited < 0 && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() > until) break;
        std::this_thread::sleep_for(pause);
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(5));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) == -1 && errno == EINTR) {
    }
    throw std::runtime_error("the test's child process did not end within " + std::to_string(limit.count()) +
                             " s and was killed");
}

}  // namespace

bool checks_run_as_nobody() { return ::geteuid() == 0; }

int wait_status_of_child(const std::function<int()>& body, bool as_nobody, std::chrono::seconds limit) {
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        // The group first: once the user is nobody, it may not change groups.
        if (as_nobody && (::setgroups(0, nullptr) != 0 || ::setgid(nobody_id) != 0 || ::setuid(nobody_id) != 0))
            ::_exit(125);
        // A throw ends the child here too: unwound, it would go on through
        // the test and GoogleTest's other tests.
        int code = 124;
        try {
            code = body();
        } catch (...) {
        }
        ::_exit(code);
    }
    return status_within_limit(child, limit);
}

int exit_code_of_child(const std::function<int()>& body, bool as_nobody) {
    const int status = wait_status_of_child(body, as_nobody);
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsig
