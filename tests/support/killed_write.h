// Runs work in a child process that dies where it stands, none of its own
// clean-up running: stopped by its file-size limit as the kernel stops a
// program at its limit, or killed from inside work as kill -9 would. The
// child writes no core file. Whatever way work ends, the child ends by
// _exit: a throw unwound out of it would go on through the test and the
// program's other tests in the child. The test waits for it within a bound.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "support/child_wait.h"

namespace testsig {

// Runs work in a child that has just been forked and ends it there, by
// _exit(124) when work threw and _exit(0) when it returned.
[[noreturn]] inline void run_and_end_child(const std::function<void()>& work) {
    try {
        work();
    } catch (...) {
        ::_exit(124);
    }
    ::_exit(0);
}

// True when the child was killed by the file-size signal.
inline bool killed_at_file_size(rlim_t bytes, const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        rlimit size{};
        ::getrlimit(RLIMIT_FSIZE, &size);
        size.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &size);
        run_and_end_child(work);
    }
    const int status = wait_status_within(child);
    return status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}

// Kills the calling process at once, from inside work given to killed_inside.
[[noreturn]] inline void kill_this_process() {
    for (;;) ::kill(::getpid(), SIGKILL);
}

// True when work, run in a child process, ended it with kill_this_process.
inline bool killed_inside(const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) run_and_end_child(work);
    const int status = wait_status_within(child);
    return status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace testsig
