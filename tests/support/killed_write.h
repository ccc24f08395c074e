// Runs work in a child process whose file-size limit stops it the way the
// kernel stops a program at its limit: by the signal at its default, so the
// child dies where it stands and none of its own clean-up runs. The child
// writes no core file.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

namespace testsig {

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
        work();
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}

}  // namespace testsig
