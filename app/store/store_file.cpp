/*
 * Finds the store's path, locks the store, and reads or writes it whole. StoreLock keeps an
 * exclusive flock on a ".lock" file beside the file the path resolves to, polling until the lock
 * is free or the wait runs out. StoreFile parses the file's text into a RegistryImage and saves a
 * formatted image through a staged, synced file that replaces the old one. A failure comes back as
 * a readable text built from an action, the path and an errno value; success is an empty text.
 */
#include "app/store/store_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

#include "engine/final_target.h"
#include "engine/staged_file.h"
#include "platform/file/whole_file.h"

namespace {

// How long a program waits for another one to finish with the store.
constexpr int lock_wait_ms = 5000;
constexpr int lock_poll_ms = 10;

// The part before the last slash, with the root kept: "/a/b" gives "/a", "/x" gives "/" (slash at
// 0 keeps one character), and "x" gives ".".
std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

std::string store_failure_text(const std::string& what, const std::string& path, int error) {
    return what + " " + path + ": " + std::strerror(error);
}

// Creates every missing folder of path, each 0700.
bool make_folders(const std::string& path) {
    struct stat st;
    // An existing path counts only when it is a folder; a plain file of that name stops the
    // creation.
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const size_t slash = path.rfind('/');
    // Parents are made first by recursion; slash > 0 stops it at the root, so "/a/b" asks for "/a"
    // and never for "".
    if (slash != std::string::npos && slash > 0 && !make_folders(path.substr(0, slash))) return false;
    // EEXIST counts as success because the folder may have appeared between the stat and the
    // mkdir.
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

bool write_all(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // An interrupted write is retried; a write of zero bytes is a failure, so the loop cannot
        // spin without progress.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string DefaultStorePath() {
    std::string base;
    // XDG_CONFIG_HOME is used only when it is an absolute path; an empty or relative value falls
    // back to HOME, or to "." when HOME is unset or empty.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : ".") + "/.config";
    }
    return base + "/Kestrelvandomires/kuvo.reg";
}

StoreLock::~StoreLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

StoreLock::StoreLock(StoreLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

StoreLock& StoreLock::operator=(StoreLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

std::string StoreLock::acquire(const std::string& store_path, bool create) {
    // errno still holds the reason make_folders failed.
    if (create && !make_folders(folder_of(store_path))) return store_failure_text("Can not create the folder of", store_path, errno);
    // Beside the file a link at the name stands for, so programs that reach
    // one store through different links share one lock.
    const std::optional<std::string> target = final_target_of(store_path);
    if (!target) return store_failure_text("Can not lock the program store", store_path, errno);
    const std::string lock_path = *target + ".lock";
    // A reader opens read-only and never creates the lock file; flock works on such a descriptor.
    // O_NOFOLLOW makes a link at the lock's own name fail rather than be followed.
    const int fd = ::open(lock_path.c_str(), (create ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return store_failure_text("Can not lock the program store", store_path, errno);
    // Tries every 10 ms until 5000 ms have been waited, so about 500 tries at most before giving
    // up.
    for (int waited = 0;; waited += lock_poll_ms) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        const int error = errno;
        // Only "held by another" and interruption are worth waiting for; any other error, or the
        // end of the wait, closes the new descriptor and reports.
        if ((error != EWOULDBLOCK && error != EINTR) || waited >= lock_wait_ms) {
            ::close(fd);
            return store_failure_text("Can not lock the program store", store_path, error);
        }
        const timespec pause{0, lock_poll_ms * 1000000L};
        ::nanosleep(&pause, nullptr);
    }
    // The earlier lock is dropped only once the new one is held, so a failed acquire leaves a lock
    // held before still in force.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return {};
}

std::string StoreFile::load(RegistryImage& image) const {
    const WholeFile file = ReadWholeFile(path_.c_str(), store_file_limit);
    switch (file.status) {
        // A missing file is no failure: the image is emptied, as for a first start.
        case WholeFileStatus::read: image = RegistryImage::parse(file.text); return {};
        case WholeFileStatus::missing: image = RegistryImage(); return {};
        // Fixed errno values stand in for these two statuses so the text still names a reason.
        case WholeFileStatus::not_regular: return store_failure_text("Can not read the program store", path_, EINVAL);
        case WholeFileStatus::too_large: return store_failure_text("Can not read the program store", path_, EFBIG);
        // Falls through to report the error the reader recorded.
        case WholeFileStatus::failed: break;
    }
    return store_failure_text("Can not read the program store", path_, file.error);
}

std::string StoreFile::save(const RegistryImage& image) const {
    // A value written by hand ("1," for a byte) may come back longer: a text
    // past the bound would not be read at the next start, and everything in
    // it would be lost, so the earlier file stays.
    const std::string text = image.format();
    // The text is checked before any folder or staging file is made, so a too-large store touches
    // nothing on disk; the message shows 64 MiB as 64 << 20 shifted back by 20.
    if (text.size() > store_file_limit)
        return "Can not write the program store " + path_ + ": it would be larger than a store can be (" +
               std::to_string(store_file_limit >> 20) + " MiB); the file is left as it was";
    if (!make_folders(folder_of(path_))) return store_failure_text("Can not create the folder of the program store", path_, errno);
    int error = 0;
    const bool saved = write_staged(path_.c_str(), [&](const char* staging) {
        // O_EXCL keeps the write from reusing a file already at the staging name.
        const int fd = ::open(staging, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = errno;
            return false;
        }
        // The content must be on the disk before the name points at it.
        bool ok = write_all(fd, text) && ::fsync(fd) == 0;
        if (!ok) error = errno;
        // A close error counts only when writing and syncing went well, so the first error is the
        // one reported.
        if (::close(fd) != 0 && ok) {
            ok = false;
            error = errno;
        }
        return ok;
    });
    // Prefers the callback's error, then whatever errno write_staged left, then EIO, so the text
    // never names success as its reason.
    if (!saved) return store_failure_text("Can not write the program store", path_, error ? error : errno ? errno : EIO);
    return {};
}
