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

// The permission bits of the regular file the content will replace. A link
// standing at the name is replaced, not followed, so it lends no mode.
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

// The open folder holds one entry, a regular file called base, and nothing else.
bool holds_only_copy_of(int folder, const std::string& base) {
    const int listing = ::dup(folder);
    if (listing < 0) return false;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return false;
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
    return entries == 1 && copy;
}

// Removes what writes of name that were stopped part way (killed, or cut
// off by a file-size limit) left beside it: staging folders of this user's,
// closed to everyone else, holding nothing but a copy under name's own file
// name, that no running write holds. A write holds its folder's lock from
// before its copy exists until the folder is gone, so a folder found
// holding a copy and free is one whose writer has ended. Anything else of
// that name, another file's leftover included, stays as it is.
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
        if (::fstat(staging, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
            lock_folder(staging, LOCK_EX | LOCK_NB) && holds_only_copy_of(staging, base) &&
            ::unlinkat(staging, base.c_str(), 0) == 0)
            ::unlinkat(::dirfd(dir), entry->d_name, AT_REMOVEDIR);
        ::close(staging);  // and with it the lock
    }
    ::closedir(dir);
}

}  // namespace

bool write_staged(const char* name, const std::function<bool(const char* path)>& write) {
    // Moving a new file over one that is write-protected would replace what
    // opening it for writing would refuse.
    if (::access(name, W_OK) != 0 && errno != ENOENT) return false;
    remove_leftovers_of(name);
    std::string folder = folder_of(name) + staging_folder_prefix + "XXXXXX";
    if (!::mkdtemp(folder.data())) return false;
    // Held until the folder is gone. A look from another write holds it
    // only for a moment, so this waits; a file system without such locks
    // refuses that look as well, and the write goes on unlocked.
    const int lock = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock < 0) {
        ::rmdir(folder.c_str());
        return false;
    }
    lock_folder(lock, LOCK_EX);
    const std::string staging = folder + "/" + base_of(name);
    // A private file stays private when it is rewritten: the copy takes the
    // mode of the file it replaces before it takes its place.
    const std::optional<mode_t> mode = mode_of_replaced_file(name);
    const bool moved = write(staging.c_str()) && (!mode || ::chmod(staging.c_str(), *mode) == 0) &&
                       flush_to_disk(staging.c_str(), O_RDONLY) && std::rename(staging.c_str(), name) == 0;
    if (!moved) std::remove(staging.c_str());
    ::rmdir(folder.c_str());
    ::close(lock);
    // The rename itself lives in the folder; without a flush of the folder a
    // crash could bring back the earlier file. The file is whole either way,
    // so a folder that cannot be flushed does not fail the write.
    if (moved) flush_to_disk(folder_of(name).empty() ? "." : folder_of(name).c_str(), O_RDONLY | O_DIRECTORY);
    return moved;
}
