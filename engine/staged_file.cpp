#include "engine/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// The folder part of name with its final "/", or nothing for a bare name.
std::string folder_of(const std::string& name) {
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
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

}  // namespace

bool write_staged(const char* name, const std::function<bool(const char* path)>& write) {
    // Moving a new file over one that is write-protected would replace what
    // opening it for writing would refuse.
    if (::access(name, W_OK) != 0 && errno != ENOENT) return false;
    std::string folder = folder_of(name) + staging_folder_prefix + "XXXXXX";
    if (!::mkdtemp(folder.data())) return false;
    const std::string staging = folder + "/content";
    // A private file stays private when it is rewritten: the copy takes the
    // mode of the file it replaces before it takes its place.
    const std::optional<mode_t> mode = mode_of_replaced_file(name);
    const bool moved = write(staging.c_str()) && (!mode || ::chmod(staging.c_str(), *mode) == 0) &&
                       flush_to_disk(staging.c_str(), O_RDONLY) && std::rename(staging.c_str(), name) == 0;
    if (!moved) std::remove(staging.c_str());
    ::rmdir(folder.c_str());
    // The rename itself lives in the folder; without a flush of the folder a
    // crash could bring back the earlier file. The file is whole either way,
    // so a folder that cannot be flushed does not fail the write.
    if (moved) flush_to_disk(folder_of(name).empty() ? "." : folder_of(name).c_str(), O_RDONLY | O_DIRECTORY);
    return moved;
}
