#include "support/child_wait.h"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <thread>

namespace testsig {

int wait_status_within(pid_t child, std::chrono::seconds limit) {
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

}  // namespace testsig
