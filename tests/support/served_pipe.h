// A named pipe with a writer behind it: every reader that opens it, also one
// that waits in its open for a writer, is given the payload once and then
// the end of the file. So a test sees whether a reader took anything from
// the pipe, where without a writer a blocking reader would wait for ever.
// Once a reader is served, a fresh pipe takes the name, so a reader that
// keeps its pipe open is never served again and a later one is served
// anew. The writer is a thread of the object's own. It never blocks: it
// looks for a reader every 2 ms and gives up on a reader that takes nothing
// for a second, so the destructor ends it in whatever state it is. The pipe
// is made by the constructor and left to the test's folder.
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
    int open_for_a_reader();
    void write_payload(int fd);
    bool make_pipe_anew();

    std::string path_;
    std::string payload_;
    std::atomic<bool> stopping_{false};
    std::thread writer_;
};

}  // namespace testsig
