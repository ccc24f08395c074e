// Makes a file grow while the whole-file reader reads it, as a writer
// appending to it would: for the lifetime of the object, the reader's first
// read first appends the given bytes to the file, then reads. Counts the
// bytes the reader was given. One at a time, on the test's own thread.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <string>

#include "platform/file/whole_file.h"

namespace testsig {

class ScopedGrowingRead {
public:
    ScopedGrowingRead(std::string path, std::string appended) {
        state() = State{std::move(path), std::move(appended), 0};
        SetWholeFileRead(&grow_then_read);
    }
    ~ScopedGrowingRead() {
        SetWholeFileRead(nullptr);
        state() = State{};
    }
    ScopedGrowingRead(const ScopedGrowingRead&) = delete;
    ScopedGrowingRead& operator=(const ScopedGrowingRead&) = delete;

    // Every byte the reads returned, the appended ones included.
    size_t bytes_read() const { return state().bytes_read; }

private:
    struct State {
        std::string path;
        std::string appended;  // emptied once appended
        size_t bytes_read = 0;
    };
    static State& state() {
        static State current;
        return current;
    }
    static ssize_t grow_then_read(int fd, void* bytes, size_t count) {
        State& s = state();
        if (!s.appended.empty()) {
            std::ofstream(s.path, std::ios::binary | std::ios::app) << s.appended;
            s.appended.clear();
        }
        const ssize_t n = ::read(fd, bytes, count);
        if (n > 0) s.bytes_read += static_cast<size_t>(n);
        return n;
    }
};

}  // namespace testsig
