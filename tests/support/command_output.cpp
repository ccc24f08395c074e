/*
 * Runs a command under /bin/sh in a child that leads its own process group, with the child's
 * standard output on a pipe. read_until reads that pipe under poll, so the deadline bounds every
 * wait. output_of_command then polls waitpid against the same deadline. If either step runs out of
 * time, the whole group is killed and reaped, and a note is appended to the text. `ran` is set
 * once fork succeeds; `succeeded` is set only for a reaped exit status of 0.
 */
#include "support/command_output.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace testsig {
namespace {

using Clock = std::chrono::steady_clock;

// Reads `fd` to its end, or until `until`; false when the time ran out.
bool read_until(int fd, Clock::time_point until, std::string& text) {
    std::array<char, 4096> chunk;
    while (true) {
        // The time left is rounded down to whole milliseconds, so under 1 ms left counts as none
        // and gives false.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) return false;
        pollfd readable{fd, POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) return false;
        if (ready < 0) return true;
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return true;
        text.append(chunk.data(), static_cast<size_t>(n));
    }
}

}  // namespace

CommandOutput output_of_command(const std::string& command, std::chrono::seconds limit) {
    CommandOutput result;
    int out[2];
    // Both ends close on exec, so no other child inherits them; dup2 gives the command its
    // standard output without that flag.
    if (::pipe2(out, O_CLOEXEC) != 0) return result;
    const pid_t shell = ::fork();
    if (shell == 0) {
        // A group of its own, so that the kill at the limit reaches what
        // the command started too.
        ::setpgid(0, 0);
        ::dup2(out[1], STDOUT_FILENO);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    if (shell < 0) {
        ::close(out[0]);
        return result;
    }
    ::setpgid(shell, shell);
    result.ran = true;
    const auto until = Clock::now() + limit;
    // The parent's write end is closed, so end of file comes only when the shell and everything it
    // started have closed theirs.
    bool ended = read_until(out[0], until, result.text);
    ::close(out[0]);
    int status = 0;
    while (ended) {
        const pid_t waited = ::waitpid(shell, &status, WNOHANG);
        if (waited == shell) break;
        if (waited < 0 && errno != EINTR) return result;
        if (Clock::now() > until) ended = false;
        else ::usleep(2000);
    }
    // The negative pid reaches the whole group: with "sleep 60 & echo left", the shell ends but
    // the sleep keeps the pipe open until this kill.
    if (!ended) {
        ::kill(-shell, SIGKILL);
        while (::waitpid(shell, &status, 0) == -1 && errno == EINTR) {
        }
        result.text += "\n[the command did not end within " + std::to_string(limit.count()) + " s and was killed]\n";
        return result;
    }
    result.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

}  // namespace testsig
