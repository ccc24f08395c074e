/*
 * Starts child processes for tests and ends them. spawn_process forks a child that takes a process
 * group of its own, asks for SIGKILL when its parent dies, points its standard streams at
 * /dev/null and the output files, and execs with exactly the given environment; a close-on-exec
 * pipe tells the parent whether the exec took place. run_process polls waitpid until a deadline
 * and ends the group when time runs out. end_process_group kills by group and reaps within a
 * bounded wait, and reaped is the non-blocking check that both loops use.
 */
#include "support/spawned_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace testsig {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long the reap loop waits after SIGKILL before it gives up, and the sleep between polls.
constexpr auto kProcessReapLimit = 5s;
constexpr auto kProcessPoll = 20ms;

}  // namespace

// A probe only: the connect succeeds only while something listens at the path, and the socket is
// closed at once. The zeroed address and the - 1 keep sun_path terminated.
bool socket_answers(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// WNOHANG returns 0 while the child still runs; ECHILD means it was reaped already or is no child
// of ours, so nothing is left to wait for.
bool reaped(pid_t pid) {
    int status = 0;
    const pid_t got = ::waitpid(pid, &status, WNOHANG);
    return got == pid || (got < 0 && errno == ECHILD);
}

// The kill of -pid reaches the group that the child made with setpgid; the kill of pid itself
// reaches the child even before its setpgid has run. Zeroing pid afterwards makes a second call
// return at the guard.
void end_process_group(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    for (const auto until = Clock::now() + kProcessReapLimit; !reaped(pid) && Clock::now() < until;)
        std::this_thread::sleep_for(kProcessPoll);
    pid = 0;
}

pid_t spawn_process(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                    const SpawnedOutput& output, std::string& whyNot) {
    std::vector<char*> args;
    // Both arrays are built before the fork, so the child allocates nothing before its exec; the
    // pointers stay valid because argv and environment outlive the call.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const std::string& variable : environment) env.push_back(const_cast<char*>(variable.c_str()));
    env.push_back(nullptr);
    // With output.out empty, standard output joins errors in append mode; otherwise it truncates
    // its own file. {"", log} sends both streams to the end of log.
    const std::string& out = output.out.empty() ? output.errors : output.out;
    const int outFlags = O_WRONLY | O_CREAT | (output.out.empty() ? O_APPEND : O_TRUNC);

    // The child reports a failed exec through this pipe, which an exec that
    // works closes.
    int report[2];
    // Close-on-exec on both ends: a successful exec closes the child's write end without writing
    // anything.
    if (::pipe2(report, O_CLOEXEC) != 0) {
        whyNot = "cannot start " + argv[0] + ": " + std::strerror(errno);
        return 0;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls until the exec. A group of its own,
        // so that whatever it starts ends with it, and killed with the test
        // however the test ends.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl, no death signal would come; a different parent pid
        // shows that, and the child leaves.
        if (::getppid() != parent) ::_exit(127);
        const int in = ::open("/dev/null", O_RDONLY);
        const int to = ::open(out.c_str(), outFlags, 0600);
        const int errors = ::open(output.errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (in >= 0 && to >= 0 && errors >= 0 && ::dup2(in, 0) >= 0 && ::dup2(to, 1) >= 0 && ::dup2(errors, 2) >= 0)
            ::execvpe(argv[0].c_str(), args.data(), env.data());
        // errno is taken right after the failing open, dup2 or exec, before the write can change
        // it.
        const int error = errno;
        [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    if (pid < 0) {
        whyNot = "cannot start " + argv[0] + ": " + std::strerror(errno);
        ::close(report[0]);
        return 0;
    }
    // The read blocks until the child writes its errno or the exec closes its write end; the
    // parent closed its own copy above, otherwise the read would never see the end of file.
    int error = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    // A whole int means the exec failed: the child is exiting with 127 and is reaped here; a read
    // of 0 means the exec happened.
    if (got == ssize_t(sizeof error)) {
        pid_t failed = pid;
        end_process_group(failed);
        whyNot = "cannot start " + argv[0] + ": " + std::strerror(error);
        return 0;
    }
    return pid;
}

bool run_process(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const SpawnedOutput& output, std::chrono::milliseconds limit, std::string& whyNot) {
    pid_t pid = spawn_process(argv, environment, output, whyNot);
    if (pid == 0) return false;
    for (const auto until = Clock::now() + limit; Clock::now() < until;) {
        int status = 0;
        const pid_t got = ::waitpid(pid, &status, WNOHANG);
        if (got == pid) {
            // Only exit status 0 succeeds; a child killed by SIGKILL reports "failed (signal 9)".
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
            whyNot = argv[0] + " failed (" +
                     (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                        : "signal " + std::to_string(WTERMSIG(status))) +
                     ")";
            return false;
        }
        if (got < 0) {
            whyNot = argv[0] + ": cannot wait for it: " + std::strerror(errno);
            return false;
        }
        std::this_thread::sleep_for(kProcessPoll);
    }
    // Out of time: the whole group is killed and reaped, and the limit is reported in ms, e.g.
    // "did not end within 10000 ms".
    end_process_group(pid);
    whyNot = argv[0] + " did not end within " + std::to_string(limit.count()) + " ms";
    return false;
}

}  // namespace testsig
