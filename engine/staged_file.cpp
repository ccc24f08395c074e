#include "engine/staged_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The folder part of name with its final "/", or nothing for a bare name.
std::string folder_of(const std::string& name) {
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

}  // namespace

bool write_staged(const char* name, const std::function<bool(const char* path)>& write) {
    // Moving a new file over one that is write-protected would replace what
    // opening it for writing would refuse.
    if (::access(name, W_OK) != 0 && errno != ENOENT) return false;
    std::string folder = folder_of(name) + staging_folder_prefix + "XXXXXX";
    if (!::mkdtemp(folder.data())) return false;
    const std::string staging = folder + "/content";
    const bool moved = write(staging.c_str()) && std::rename(staging.c_str(), name) == 0;
    if (!moved) std::remove(staging.c_str());
    ::rmdir(folder.c_str());
    return moved;
}
