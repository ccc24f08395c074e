// Files written whole or not at all: what a writer that succeeds, and one
// that fails after writing part of its file, leave behind, with and without
// an earlier file of the same name.
#include "engine/staged_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

const std::vector<uint8_t> earlier = {'o', 'l', 'd'};
const std::vector<uint8_t> written_bytes = {'n', 'e', 'w', ' ', 'f', 'i', 'l', 'e'};

// Writes the new content to path and reports the given outcome, as a
// writer does whose last write or close failed.
auto writer_reporting(bool outcome) {
    return [outcome](const char* path) {
        std::FILE* f = std::fopen(path, "wb");
        if (!f) return false;
        std::fwrite(written_bytes.data(), 1, written_bytes.size(), f);
        std::fclose(f);
        return outcome;
    };
}

struct StagedCase {
    const char* label;
    bool earlier_file;
    bool writer_succeeds;
};

std::ostream& operator<<(std::ostream& out, const StagedCase& c) { return out << c.label; }

class StagedFile : public ::testing::TestWithParam<StagedCase> {};

TEST_P(StagedFile, LeavesTheWholeNewFileOrTheEarlierOne) {
    const StagedCase& c = GetParam();
    testsig::TempDir dir;
    const std::string name = dir.file("x.mid");
    if (c.earlier_file) testsig::write_bytes(name, earlier);

    EXPECT_EQ(write_staged(name.c_str(), writer_reporting(c.writer_succeeds)), c.writer_succeeds);

    // Nothing but the file, when there is one: no staging folder or copy.
    const bool file_stays = c.writer_succeeds || c.earlier_file;
    EXPECT_EQ(dir.entries(), file_stays ? std::set<std::string>{"x.mid"} : std::set<std::string>{});
    if (c.writer_succeeds)
        EXPECT_EQ(testsig::read_bytes(name), written_bytes);
    else if (c.earlier_file)
        EXPECT_EQ(testsig::read_bytes(name), earlier);
    else
        EXPECT_FALSE(std::filesystem::exists(name));
}

INSTANTIATE_TEST_SUITE_P(Outcomes, StagedFile,
                         ::testing::Values(StagedCase{"new_file", false, true},
                                           StagedCase{"replaces_the_earlier_file", true, true},
                                           StagedCase{"failed_write_leaves_nothing", false, false},
                                           StagedCase{"failed_write_keeps_the_earlier_file", true, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// The staging copy is written in a folder only this user may enter, under a
// short name, so that a file name of the longest length can still be
// staged and nobody can put a link where the content goes.
TEST(StagedFile, StagingIsPrivateAndFitsTheLongestFileName) {
    testsig::TempDir dir;
    const std::string name = dir.file(std::string(251, 'n') + ".mid");
    std::string staging;
    const bool written = write_staged(name.c_str(), [&staging](const char* path) {
        staging = path;
        struct stat folder {};
        const std::string parent = std::filesystem::path(path).parent_path().string();
        EXPECT_EQ(::lstat(parent.c_str(), &folder), 0);
        EXPECT_TRUE(S_ISDIR(folder.st_mode));
        EXPECT_EQ(folder.st_mode & 0777, 0700u);
        return writer_reporting(true)(path);
    });
    EXPECT_TRUE(written);
    EXPECT_EQ(testsig::read_bytes(name), written_bytes);
    EXPECT_EQ(std::filesystem::path(staging).parent_path().parent_path(), dir.path());
    EXPECT_EQ(std::filesystem::path(staging).parent_path().filename().string().rfind(staging_folder_prefix, 0), 0u);
    EXPECT_EQ(dir.entries(), std::set<std::string>{std::string(251, 'n') + ".mid"});
}

// A rewritten file keeps the permission bits of the one it replaces, so a
// private file stays private; a new file keeps the mode its writer gives it.
TEST(StagedFile, ReplacementKeepsTheModeOfTheFileItReplaces) {
    for (const mode_t mode : {0600, 0640, 0664, 0755}) {
        testsig::TempDir dir;
        const std::string name = dir.file("x.mid");
        testsig::write_bytes(name, earlier);
        ASSERT_EQ(::chmod(name.c_str(), mode), 0);
        EXPECT_TRUE(write_staged(name.c_str(), writer_reporting(true)));
        struct stat st {};
        ASSERT_EQ(::stat(name.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
        EXPECT_EQ(testsig::read_bytes(name), written_bytes);
    }
    testsig::TempDir dir;
    const std::string fresh = dir.file("new.mid");
    const mode_t mask = ::umask(022);
    EXPECT_TRUE(write_staged(fresh.c_str(), writer_reporting(true)));
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// A link at the name is replaced by the new file, not followed: it lends the
// new file no mode and its target stays as it was.
TEST(StagedFile, ALinkAtTheNameLendsNoMode) {
    testsig::TempDir dir;
    const std::string target = dir.file("target");
    testsig::write_bytes(target, earlier);
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    const std::string name = dir.file("x.mid");
    ASSERT_EQ(::symlink(target.c_str(), name.c_str()), 0);
    const mode_t mask = ::umask(022);
    EXPECT_TRUE(write_staged(name.c_str(), writer_reporting(true)));
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::lstat(name.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(testsig::read_bytes(target), earlier);
}

}  // namespace
