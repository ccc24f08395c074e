// The real file backend: POSIX descriptors with 64-bit offsets.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file/file.h"

// Seek's cast to off_t relies on offsets of 64 bits.
static_assert(sizeof(off_t) == 8, "files need 64-bit offsets");

namespace {

class PosixFile final : public IFile {
public:
    explicit PosixFile(int fd) : fd_(fd) {}
    // The destructor closes the descriptor; with copies deleted, two objects never close the same
    // one.
    ~PosixFile() override { ::close(fd_); }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    uint64_t Size() override {
        struct stat st {};
        // A failed fstat reports size 0, the same as an empty file.
        if (::fstat(fd_, &st) != 0 || st.st_size < 0) return 0;
        return static_cast<uint64_t>(st.st_size);
    }

    bool Seek(uint64_t offset) override {
        // Offsets above INT64_MAX would turn negative as off_t, so they fail before lseek.
        if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
        return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
    }

    size_t Read(void* buffer, size_t count) override {
        auto* out = static_cast<unsigned char*>(buffer);
        size_t done = 0;
        while (done < count) {
            const ssize_t n = ::read(fd_, out + done, count - done);
            // A read interrupted by a signal is retried; the end of the file or an error stops the
            // loop and returns the bytes read so far.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        return done;
    }

    size_t Write(const void* data, size_t count) override {
        const auto* in = static_cast<const unsigned char*>(data);
        size_t done = 0;
        // Loops because write may take fewer bytes than asked; an error or a write of zero bytes
        // stops it.
        while (done < count) {
            const ssize_t n = ::write(fd_, in + done, count - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        return done;
    }

private:
    int fd_;
};

}  // namespace

int OpenRegularFileDescriptor(const char* path) {
    if (!path) return -1;
    // Opened without waiting, so that a named pipe cannot hold the open up
    // until some writer appears.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    // Directories, pipes and devices hold no file of the program's; a pipe
    // would also block a reader that seeks.
    struct stat st {};
    // After the checks, F_SETFL 0 clears O_NONBLOCK so that later reads block normally; a failure
    // to clear it also refuses the file.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::unique_ptr<IFile> OpenFileForReading(const char* path) {
    const int fd = OpenRegularFileDescriptor(path);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixFile>(fd);
}

std::unique_ptr<IFile> CreateFileForWriting(const char* path) {
    if (!path) return nullptr;
    // Mode 0666 is reduced by the process umask.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixFile>(fd);
}
