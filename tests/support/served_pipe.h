// A named pipe with a writer behind it: every reader that opens it, also one
// that waits in its open for a writer, is given the payload and then the end
// of the file. So a test sees whether a reader took anything from the pipe,
// where without a writer a blocking reader would wait for ever. The writer
// is a thread of the object's own, ended with it; the pipe is made by the
// constructor and left to the test's folder.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace testsig {

class ServedPipe {
public:
    // Makes the pipe at path (throws when it cannot).
    ServedPipe(std::string path, std::string payload);
    ~ServedPipe();
    ServedPipe(const ServedPipe&) = delete;
    ServedPipe& operator=(const ServedPipe&) = delete;

private:
    void serve();

    std::string path_;
    std::string payload_;
    std::atomic<bool> stopping_{false};
    std::thread writer_;
};

}  // namespace testsig
