#include "support/served_pipe.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace testsig {

ServedPipe::ServedPipe(std::string path, std::string payload) : path_(std::move(path)), payload_(std::move(payload)) {
    if (::mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + path_ + ": " + std::strerror(errno));
    writer_ = std::thread([this] { serve(); });
}

ServedPipe::~ServedPipe() {
    stopping_ = true;
    // While a reader holds the pipe, the writer's open returns at once, so
    // it sees that it is to stop.
    const int reader = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer_.join();
    if (reader >= 0) ::close(reader);
}

void ServedPipe::serve() {
    // A reader that leaves before the payload is written makes the write
    // fail with EPIPE; the signal it would raise is this thread's alone.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    while (true) {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0 && errno == EINTR) continue;
        if (fd < 0) return;
        if (stopping_) {
            ::close(fd);
            return;
        }
        size_t done = 0;
        while (done < payload_.size()) {
            const ssize_t n = ::write(fd, payload_.data() + done, payload_.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::close(fd);
    }
}

}  // namespace testsig
