#include "support/served_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace testsig {
namespace {

constexpr auto kLook = std::chrono::milliseconds(2);
// How long a reader may hold the pipe full without taking from it before
// the writer leaves it the end of the file.
constexpr int kStalledReaderMs = 1000;

}  // namespace

ServedPipe::ServedPipe(std::string path, std::string payload) : path_(std::move(path)), payload_(std::move(payload)) {
    if (::mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + path_ + ": " + std::strerror(errno));
    writer_ = std::thread([this] { serve(); });
}

ServedPipe::~ServedPipe() {
    stopping_ = true;
    writer_.join();
}

void ServedPipe::serve() {
    // A reader that leaves before the payload is written makes the write
    // fail with EPIPE; the signal it would raise is this thread's alone.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    while (!stopping_) {
        const int fd = open_for_a_reader();
        if (fd < 0) return;
        write_payload(fd);
        // The name goes to a fresh pipe while this one's write end is still
        // open, so no reader finds a pipe that was served and closed; closing
        // then gives this pipe's readers the end of the file.
        const bool renewed = make_pipe_anew();
        ::close(fd);
        if (!renewed) return;
    }
}

// A write end once a reader holds the pipe, or -1 when the object ends first
// or the pipe is gone. Opening without blocking fails with ENXIO while no
// reader holds it, so the writer never waits in an open.
int ServedPipe::open_for_a_reader() {
    while (!stopping_) {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) return fd;
        if (errno != ENXIO && errno != EINTR) return -1;
        std::this_thread::sleep_for(kLook);
    }
    return -1;
}

void ServedPipe::write_payload(int fd) {
    size_t done = 0;
    while (done < payload_.size() && !stopping_) {
        const ssize_t n = ::write(fd, payload_.data() + done, payload_.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return;  // EPIPE: the reader left
        pollfd room{fd, POLLOUT, 0};
        if (::poll(&room, 1, kStalledReaderMs) <= 0 || (room.revents & POLLERR)) return;
    }
}

// Puts a fresh pipe in the place of the one being served, in one step: a
// reader that holds the old one keeps it, and the next open of the name
// finds a pipe nobody was served from.
bool ServedPipe::make_pipe_anew() {
    const std::string fresh = path_ + ".fresh";
    if (::mkfifo(fresh.c_str(), 0600) != 0) return false;
    if (::rename(fresh.c_str(), path_.c_str()) == 0) return true;
    ::unlink(fresh.c_str());
    return false;
}

}  // namespace testsig
