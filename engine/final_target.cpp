#include "engine/final_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace {

// The folder part of name with its final "/", or nothing for a bare name.
std::string folder_of(const std::string& name) {
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// A link in a sticky folder that others may write is followed only when
// it is the follower's own or the folder's owner's.
bool may_follow(const std::string& link, const struct stat& link_status) {
    if (link_status.st_uid == ::geteuid()) return true;
    const std::string folder = folder_of(link);
    struct stat folder_status {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &folder_status) != 0) return true;
    const mode_t shared = S_ISVTX | S_IWOTH;
    return (folder_status.st_mode & shared) != shared || folder_status.st_uid == link_status.st_uid;
}

}  // namespace

std::optional<std::string> final_target_of(const std::string& name) {
    std::string path = name;
    for (int followed = 0;; ++followed) {
        struct stat status {};
        if (path.empty() || ::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
        if (followed == final_target_link_limit) {
            errno = ELOOP;
            return std::nullopt;
        }
        if (!may_follow(path, status)) {
            errno = EACCES;
            return std::nullopt;
        }
        std::vector<char> target(PATH_MAX);
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) return std::nullopt;
        if (length == 0 || static_cast<size_t>(length) >= target.size()) {
            errno = length == 0 ? ENOENT : ENAMETOOLONG;
            return std::nullopt;
        }
        const std::string read(target.data(), static_cast<size_t>(length));
        path = read.front() == '/' ? read : folder_of(path) + read;
        if (path.size() >= PATH_MAX) {
            errno = ENAMETOOLONG;
            return std::nullopt;
        }
    }
}
