#include "support/child_as_plain_user.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "support/child_wait.h"

namespace testsig {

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
    return wait_status_within(child, limit);
}

int exit_code_of_child(const std::function<int()>& body, bool as_nobody) {
    const int status = wait_status_of_child(body, as_nobody);
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsig
