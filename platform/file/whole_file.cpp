#include "platform/file/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace {

// The installed read seam; null for read(2).
std::atomic<whole_file_read_function>& read_function() {
    static std::atomic<whole_file_read_function> installed{nullptr};
    return installed;
}

ssize_t read_some(int fd, void* bytes, size_t count) {
    const whole_file_read_function f = read_function().load(std::memory_order_relaxed);
    return f ? f(fd, bytes, count) : ::read(fd, bytes, count);
}

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

void SetWholeFileRead(whole_file_read_function function) {
    read_function().store(function, std::memory_order_relaxed);
}

WholeFile ReadWholeFile(const char* path, uint64_t limit) {
    WholeFile file;
    if (!path) {
        file.error = EINVAL;
        return file;
    }
    // Opened without waiting, so that a named pipe cannot hold the open up
    // until some writer appears.
    const Descriptor in{::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (in.fd < 0) {
        file.error = errno;
        file.status = file.error == ENOENT ? WholeFileStatus::missing : WholeFileStatus::failed;
        return file;
    }
    struct stat st {};
    if (::fstat(in.fd, &st) != 0) {
        file.error = errno;
        return file;
    }
    if (!S_ISREG(st.st_mode)) {
        file.status = WholeFileStatus::not_regular;
        return file;
    }
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > limit) {
        file.status = WholeFileStatus::too_large;
        return file;
    }
    // The file may grow while it is read: one byte past the bound is enough
    // to know.
    file.text.resize(static_cast<size_t>(st.st_size) + 1);
    size_t done = 0;
    while (done < file.text.size()) {
        const ssize_t n = read_some(in.fd, file.text.data() + done, file.text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            file.error = errno;
            file.text.clear();
            return file;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
        if (done > limit) {
            file.text.clear();
            file.status = WholeFileStatus::too_large;
            return file;
        }
        // Doubled, but to no more than one byte past the bound; done is at
        // most the bound here and at least 1, so limit - done + 1 cannot
        // overflow where limit + 1 would at the largest bound.
        if (done == file.text.size()) file.text.resize(done + std::min<uint64_t>(done, limit - done + 1));
    }
    file.text.resize(done);
    file.status = WholeFileStatus::read;
    return file;
}
