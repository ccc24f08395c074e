// A fresh directory for one test, removed with everything in it afterwards.
// It lies below KUVO_TEST_TMP when that is set (the build tree), else in the
// system's temporary folder; one that another user must reach lies in a
// folder every user may enter, wherever the build tree is.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace testsig {

enum class TempReach {
    own_user,    // the test's own user is enough
    every_user,  // every user may enter it (mode 0755) and the folders above it
};

class TempDir {
public:
    explicit TempDir(TempReach reach = TempReach::own_user);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // path() / name as a string, for APIs that take C strings.
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Names of everything directly inside, hidden entries and folders too.
    std::set<std::string> entries() const;

private:
    std::filesystem::path path_;
};

std::vector<uint8_t> read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace testsig
