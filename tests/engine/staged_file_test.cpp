// Files written whole or not at all: what a writer that succeeds, and one
// that fails after writing part of its file, leave behind, with and without
// an earlier file of the same name.
#include "engine/staged_file.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

const std::vector<uint8_t> earlier = {'o', 'l', 'd'};
const std::vector<uint8_t> written = {'n', 'e', 'w', ' ', 'f', 'i', 'l', 'e'};

// Writes the new content to path and reports the given outcome, as a
// writer does whose last write or close failed.
auto writer_reporting(bool outcome) {
    return [outcome](const char* path) {
        std::FILE* f = std::fopen(path, "wb");
        if (!f) return false;
        std::fwrite(written.data(), 1, written.size(), f);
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

    EXPECT_FALSE(std::filesystem::exists(staged_file_name(name.c_str())));
    if (c.writer_succeeds)
        EXPECT_EQ(testsig::read_bytes(name), written);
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

}  // namespace
