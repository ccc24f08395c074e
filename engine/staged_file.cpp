#include "engine/staged_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "engine/final_target.h"
#include "engine/staged_file_steps.h"

namespace {

// The characters mkdtemp puts after the prefix.
constexpr size_t staging_suffix_length = 6;

// The folder part of name with its final "/", or nothing for a bare name.
std::string folder_of(const std::string& name) {
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string base_of(const std::string& name) {
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The permission bits of the regular file the content will replace (the
// file a link names, never the link's own).
std::optional<mode_t> mode_of_replaced_file(const char* name) {
    struct stat st {};
    if (::lstat(name, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return st.st_mode & 07777;
}

// Waits until what path holds has reached the disk.
bool flush_to_disk(const char* path, int flags) {
    const int fd = ::open(path, flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    return flushed;
}

bool lock_folder(int fd, int how) {
    while (::flock(fd, how) != 0)
        if (errno != EINTR) return false;
    return true;
}

bool has_staging_name(const char* entry) {
    const size_t prefix = sizeof staging_folder_prefix - 1;
    return std::strncmp(entry, staging_folder_prefix, prefix) == 0 &&
           std::strlen(entry) == prefix + staging_suffix_length;
}

// A folder as a write makes it: this user's, and open to this user alone
// (mkdtemp's 0700; a set-group-ID bit inherited from the parent aside).
bool is_private_staging_folder(const struct stat& st) {
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0777) == 0700;
}

enum class StagingContent { empty, copy_only, other };

// What the open folder holds: nothing, one regular file called base and
// nothing else, or something other.
StagingContent staging_content_of(int folder, const std::string& base) {
    const int listing = ::dup(folder);
    if (listing < 0) return StagingContent::other;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return StagingContent::other;
    }
    int entries = 0;
    bool copy = false;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        ++entries;
        struct stat st {};
        copy = base == entry->d_name && ::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
               S_ISREG(st.st_mode);
    }
    ::closedir(dir);
    if (entries == 0) return StagingContent::empty;
    return entries == 1 && copy ? StagingContent::copy_only : StagingContent::other;
}

// Removes what writes that were stopped part way (killed, or cut off by a
// file-size limit) left beside name: private staging folders of this
// user's that no running write holds, when they are empty or hold nothing
// but a copy under name's own file name. A write holds its folder's lock
// from before its copy exists until the folder is gone, so a folder found
// holding a copy and free is one whose writer has ended. An empty free
// folder is one whose writer has ended, or one a writer has made and not
// yet locked; that writer sees its folder gone once it holds the lock and
// makes another. Anything else of that name, another file's leftover
// holding its copy included, stays as it is.
void remove_leftovers_of(const std::string& name) {
    const std::string base = base_of(name);
    const std::string folder = folder_of(name);
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        if (!has_staging_name(entry->d_name)) continue;
        const int staging = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (staging < 0) continue;
        struct stat st {};
        if (::fstat(staging, &st) == 0 && is_private_staging_folder(st) && lock_folder(staging, LOCK_EX | LOCK_NB)) {
            const StagingContent content = staging_content_of(staging, base);
            if (content == StagingContent::empty ||
                (content == StagingContent::copy_only && ::unlinkat(staging, base.c_str(), 0) == 0))
                ::unlinkat(::dirfd(dir), entry->d_name, AT_REMOVEDIR);
        }
        ::close(staging);  // and with it the lock
    }
    ::closedir(dir);
}

// The folder open as fd is still the one called path.
bool staging_folder_still_called(int fd, const std::string& path) {
    struct stat opened {}, named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// Folders a write makes before it gives up, each one having been taken
// away before it could be locked.
constexpr int staging_folder_attempts = 16;

// Makes a fresh staging folder beside name, sets folder to its path and
// returns an open descriptor of it holding its lock (or -1). Until the lock
// is held the folder is empty and free, and another write's clean-up may
// remove it; a folder gone by then is replaced by a new one. A file system
// without such locks refuses every write's look as well, and the write goes
// on unlocked.
int make_locked_folder(const std::string& name, std::string& folder,
                       const std::function<void(StagingStep, const char* folder)>& at_step) {
    for (int attempt = 0; attempt < staging_folder_attempts; ++attempt) {
        folder = folder_of(name) + staging_folder_prefix + "XXXXXX";
        if (!::mkdtemp(folder.data())) return -1;
        const int lock = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (lock < 0) {
            if (errno == ENOENT) continue;
            ::rmdir(folder.c_str());
            return -1;
        }
        if (at_step) at_step(StagingStep::folder_made, folder.c_str());
        // A look from another write holds the lock only for a moment, so this waits.
        lock_folder(lock, LOCK_EX);
        if (staging_folder_still_called(lock, folder)) return lock;
        ::close(lock);
    }
    errno = EAGAIN;
    return -1;
}

}  // namespace

bool write_staged(const char* name, const std::function<bool(const char* path)>& write) {
    return write_staged(name, write, {});
}

bool write_staged(const char* name, const std::function<bool(const char* path)>& write,
                  const std::function<void(StagingStep, const char* folder)>& at_step) {
    // A link at the name stays: the file it names is the one replaced, and
    // the copy is staged beside that file, in its folder.
    const std::optional<std::string> target = final_target_of(name);
    if (!target) return false;
    const std::string& file = *target;
    // What a link names elsewhere is replaced only when it is a regular
    // file: a copy renamed over a pipe or a device (a link to /dev/null)
    // would replace that pipe or device itself, outside the user's folder.
    struct stat named {};
    if (file != name && ::lstat(file.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
        errno = EINVAL;
        return false;
    }
    // Moving a new file over one that is write-protected would replace what
    // opening it for writing would refuse.
    if (::access(file.c_str(), W_OK) != 0 && errno != ENOENT) return false;
    remove_leftovers_of(file);
    std::string folder;
    const int lock = make_locked_folder(file, folder, at_step);
    if (lock < 0) return false;
    const std::string staging = folder + "/" + base_of(file);
    // A private file stays private when it is rewritten: the copy takes the
    // mode of the file it replaces before it takes its place.
    const std::optional<mode_t> mode = mode_of_replaced_file(file.c_str());
    const bool moved = write(staging.c_str()) && (!mode || ::chmod(staging.c_str(), *mode) == 0) &&
                       flush_to_disk(staging.c_str(), O_RDONLY) && std::rename(staging.c_str(), file.c_str()) == 0;
    if (!moved) std::remove(staging.c_str());
    if (moved && at_step) at_step(StagingStep::copy_moved, folder.c_str());
    ::rmdir(folder.c_str());
    ::close(lock);
    // The rename itself lives in the folder; without a flush of the folder a
    // crash could bring back the earlier file. The file is whole either way,
    // so a folder that cannot be flushed does not fail the write.
    if (moved) flush_to_disk(folder_of(file).empty() ? "." : folder_of(file).c_str(), O_RDONLY | O_DIRECTORY);
    return moved;
}
