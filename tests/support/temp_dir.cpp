/*
 * Creates one directory per test with mkdtemp under a base chosen by its reach, removes it with
 * its contents on destruction, and reads or writes whole files as bytes, throwing on failure.
 */
#include "support/temp_dir.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace testsig {

namespace {

// True when every user may search path and each folder above it.
bool searchable_by_every_user(const std::filesystem::path& path) {
    // Walks from the absolute path up to the root, which is its own parent; /var/tmp checks
    // /var/tmp, /var and /.
    for (std::filesystem::path at = std::filesystem::absolute(path);; at = at.parent_path()) {
        struct stat info {};
        if (::stat(at.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) return false;
        if (at == at.parent_path()) return true;
    }
}

std::filesystem::path temp_base_for(TempReach reach) {
    const std::filesystem::path system = std::filesystem::temp_directory_path();
    // A folder for every user ignores KUVO_TEST_TMP.
    if (reach == TempReach::every_user) return searchable_by_every_user(system) ? system : "/tmp";
    if (const char* t = std::getenv("KUVO_TEST_TMP")) {
        // Creates the folder when missing; this overload throws when it cannot.
        std::filesystem::create_directories(t);
        return t;
    }
    return system;
}

}  // namespace

TempDir::TempDir(TempReach reach) {
    // mkdtemp fills in the XXXXXX inside the string's own buffer and makes the folder with mode
    // 0700, which chmod then widens for every user.
    std::string pattern = (temp_base_for(reach) / "kuvo-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    if (reach == TempReach::every_user && ::chmod(path_.c_str(), 0755) != 0) throw std::runtime_error("chmod failed");
}

TempDir::~TempDir() {
    // The error_code overload keeps the destructor from throwing; a failed removal is left as it
    // is.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::set<std::string> TempDir::entries() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.insert(entry.path().filename().string());
    return names;
}

std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    // Reads the whole file, any bytes, until the end.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream failed, so both failures throw here.
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace testsig
