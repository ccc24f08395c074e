// The served pipe as its readers meet it: each one, one after another, takes
// the payload once and then the end of the file, and a reader that stops
// taking and keeps the pipe open does not hold up the object's end.
#include "support/served_pipe.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "support/temp_dir.h"
#include "support/wait_for.h"

namespace {

using namespace std::chrono_literals;

// What a reader takes from path until the end of the file, waiting at most
// two seconds for each part; "<no end>" when the end does not come.
std::string read_to_the_end(const std::string& path, int open_flags) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | open_flags);
    if (fd < 0) return "<open failed>";
    if (open_flags & O_NONBLOCK) ::fcntl(fd, F_SETFL, 0);
    std::string taken;
    char part[256];
    while (true) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 2000) <= 0) {
            taken = "<no end>";
            break;
        }
        const ssize_t n = ::read(fd, part, sizeof part);
        if (n <= 0) break;
        taken.append(part, static_cast<size_t>(n));
    }
    ::close(fd);
    return taken;
}

TEST(ServedPipe, EachReaderInTurnTakesThePayloadOnceAndThenTheEnd) {
    testsig::TempDir dir;
    const std::string payload(99, 'p');
    testsig::ServedPipe pipe(dir.file("pipe"), payload);
    // A reader that waits in its open for the writer, and one that opens
    // without waiting and is served once the writer finds it.
    for (const int flags : {0, O_NONBLOCK, 0}) {
        SCOPED_TRACE(flags ? "opened without waiting" : "waited in its open");
        const std::string taken = read_to_the_end(dir.file("pipe"), flags);
        EXPECT_TRUE(taken == payload) << "took " << taken.size() << " bytes: " << taken.substr(0, 120);
    }
}

TEST(ServedPipe, AReaderThatStopsTakingAndKeepsThePipeOpenDoesNotHoldUpItsEnd) {
    testsig::TempDir dir;
    auto pipe = std::make_unique<testsig::ServedPipe>(dir.file("pipe"), std::string(99, 'p'));
    const int reader = ::open(dir.file("pipe").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    char first;
    ASSERT_EQ(::read(reader, &first, 1), 1);
    // Time enough for a writer that writes again to fill the pipe.
    std::this_thread::sleep_for(100ms);
    std::atomic<bool> ended{false};
    std::thread ending([&] {
        pipe.reset();
        ended = true;
    });
    EXPECT_TRUE(testsig::wait_for([&] { return ended.load(); }, 3000ms)) << "the served pipe did not end within 3 s";
    // Leaving lets a writer blocked in its write end, so the test ends.
    ::close(reader);
    ending.join();
}

}  // namespace
