#include "app/shell/x_display_probe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstddef>
#include <utility>

namespace {

// A refusal's reason is at most a few lines; more is not the server's.
constexpr std::size_t kReasonLimit = 1024;

// The server's words on one line: a run of white space or of the padding's
// zero bytes becomes one space, any other byte that is not printable ASCII
// a '?', so that nothing a server sends can steer the user's terminal.
std::string oneLineOf(const std::string& said) {
    std::string line;
    bool space = false;
    for (const char c : said) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0 || byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r') {
            space = !line.empty();
            continue;
        }
        if (space) line += ' ';
        space = false;
        line += byte > ' ' && byte < 0x7f ? c : '?';
    }
    return line;
}

// Asks the server and ends: exit code 0 when it took the connection.
// libxcb writes a refusal's reason to standard error, which is the pipe.
[[noreturn]] void askInChild(const char* name, int errorPipe) {
    if (::dup2(errorPipe, STDERR_FILENO) < 0) ::_exit(2);
    xcb_connection_t* connection = xcb_connect(name, nullptr);
    // Only async-signal-safe calls after this; the process ends here.
    ::_exit(xcb_connection_has_error(connection) == 0 ? 0 : 1);
}

// What the child wrote until it ended, or nothing with `ended` false when
// the patience ran out first.
std::string readUntilEnd(int from, std::chrono::milliseconds patience, bool& ended) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + patience;
    std::string said;
    ended = false;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0) return said;
        pollfd readable{from, POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return said;
        char bytes[512];
        const ssize_t got = ::read(from, bytes, sizeof(bytes));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ended = true;
            return said;
        }
        said.append(bytes, static_cast<std::size_t>(got));
        if (said.size() > kReasonLimit) said.resize(kReasonLimit);
    }
}

}  // namespace

XDisplayProbe ProbeXDisplay(const std::string& name, std::chrono::milliseconds patience) {
    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) return {XDisplayAnswer::Accepted, {}};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(errorPipe[0]);
        askInChild(name.c_str(), errorPipe[1]);
    }
    ::close(errorPipe[1]);
    // Without a child nothing was asked; Qt then asks itself, as it would.
    if (child < 0) {
        ::close(errorPipe[0]);
        return {XDisplayAnswer::Accepted, {}};
    }
    bool ended = false;
    const std::string said = readUntilEnd(errorPipe[0], patience, ended);
    ::close(errorPipe[0]);
    if (!ended) ::kill(child, SIGKILL);
    int status = 0;
    pid_t reaped = -1;
    do {
        reaped = ::waitpid(child, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    if (!ended) return {XDisplayAnswer::Silent, {}};
    std::string reason = oneLineOf(said);
    // Where the child's end cannot be learned (children reaped by the
    // system), only a reason tells; without one Qt asks itself.
    if (reaped != child) {
        if (reason.empty()) return {XDisplayAnswer::Accepted, {}};
        return {XDisplayAnswer::Refused, std::move(reason)};
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {XDisplayAnswer::Accepted, {}};
    if (reason.empty()) return {XDisplayAnswer::Unreachable, {}};
    return {XDisplayAnswer::Refused, std::move(reason)};
}
