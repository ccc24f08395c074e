#include "engine/staged_file.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

std::string staged_file_name(const char* name) { return std::string(name) + ".partial"; }

bool write_staged(const char* name, const std::function<bool(const char* path)>& write) {
    // Moving a new file over one that is write-protected would replace what
    // opening it for writing would refuse.
    if (::access(name, W_OK) != 0 && errno != ENOENT) return false;
    const std::string staging = staged_file_name(name);
    if (!write(staging.c_str())) {
        std::remove(staging.c_str());
        return false;
    }
    if (std::rename(staging.c_str(), name) != 0) {
        std::remove(staging.c_str());
        return false;
    }
    return true;
}
