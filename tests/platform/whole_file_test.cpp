/*
 * Checks ReadWholeFile against a table of cases. Each case builds a path in a fresh temporary
 * directory, may have a writer append bytes once the read begins, and compares the returned status
 * and text with the expected ones. A regular file is read whole when its final size is within the
 * limit, bytes appended during the read included; past the limit the status is too_large and the
 * text is empty. Missing paths, folders, devices and named pipes each give their own status and no
 * text. A separate test checks that an open failing for another reason reports failed together
 * with its errno.
 */
#include "platform/file/whole_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "support/growing_read.h"
#include "support/temp_dir.h"

namespace {

// The limit every case uses unless it gives its own; 100 bytes is small enough to write and grow
// quickly.
constexpr uint64_t kBound = 100;

struct WholeCase {
    const char* label;
    std::string (*make)(const testsig::TempDir& dir);  // the path to read
    WholeFileStatus status;
    size_t bytes;  // of the text read
    // UINT64_MAX stands for no practical limit: then 101 bytes are read, where 100 would refuse
    // them.
    uint64_t limit = kBound;
    // With 0 the writer appends an empty string. Example: 10 written plus 50 grown gives 60,
    // within 100, so 60 bytes read; 10 plus 100 gives 110, so too_large.
    size_t grown = 0;  // bytes a writer appends once the reading began
};

std::ostream& operator<<(std::ostream& out, const WholeCase& c) { return out << c.label; }

// Both calls to file name the same f.txt, so the returned path is the file just written.
std::string Written(const testsig::TempDir& dir, size_t bytes) {
    testsig::write_bytes(dir.file("f.txt"), std::vector<uint8_t>(bytes, 'a'));
    return dir.file("f.txt");
}

class ReadWhole : public ::testing::TestWithParam<WholeCase> {};

// Only a regular file within the bound is read, and read whole, also when it
// grows while it is read and at the largest bound; a device or a pipe is
// refused without a read or a wait.
TEST_P(ReadWhole, ReadsARegularFileWithinTheBoundAndRefusesTheRest) {
    const WholeCase& c = GetParam();
    testsig::TempDir dir;
    const std::string path = c.make(dir);
    // Made before the read and kept alive through it, so any appending overlaps ReadWholeFile.
    testsig::ScopedGrowingRead growing(path, std::string(c.grown, 'a'));
    const WholeFile file = ReadWholeFile(path.c_str(), c.limit);
    EXPECT_EQ(file.status, c.status);
    // A refused case expects an empty text, so no partial read is ever kept.
    EXPECT_EQ(file.text, std::string(c.bytes, 'a'));
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadWhole,
    ::testing::Values(
        WholeCase{"empty", [](const testsig::TempDir& dir) { return Written(dir, 0); }, WholeFileStatus::read, 0},
        WholeCase{"at_the_bound", [](const testsig::TempDir& dir) { return Written(dir, kBound); },
                  WholeFileStatus::read, kBound},
        WholeCase{"past_the_bound", [](const testsig::TempDir& dir) { return Written(dir, kBound + 1); },
                  WholeFileStatus::too_large, 0},
        WholeCase{"grown_within_the_bound", [](const testsig::TempDir& dir) { return Written(dir, 10); },
                  WholeFileStatus::read, 60, kBound, 50},
        WholeCase{"grown_past_the_bound", [](const testsig::TempDir& dir) { return Written(dir, 10); },
                  WholeFileStatus::too_large, 0, kBound, kBound},
        WholeCase{"at_the_largest_bound", [](const testsig::TempDir& dir) { return Written(dir, kBound + 1); },
                  WholeFileStatus::read, kBound + 1, UINT64_MAX},
        WholeCase{"grown_at_the_largest_bound", [](const testsig::TempDir& dir) { return Written(dir, 10); },
                  WholeFileStatus::read, 60, UINT64_MAX, 50},
        WholeCase{"missing", [](const testsig::TempDir& dir) { return dir.file("none"); }, WholeFileStatus::missing,
                  0},
        WholeCase{"folder", [](const testsig::TempDir& dir) { return dir.path().string(); },
                  WholeFileStatus::not_regular, 0},
        WholeCase{"endless_device", [](const testsig::TempDir&) { return std::string("/dev/zero"); },
                  WholeFileStatus::not_regular, 0},
        WholeCase{"named_pipe",
                  [](const testsig::TempDir& dir) {
                      ::mkfifo(dir.file("p").c_str(), 0600);
                      // mkfifo makes a pipe with no writer, which a blocking open or read would
                      // wait on.
                      return dir.file("p");
                  },
                  WholeFileStatus::not_regular, 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ReadWholeFile, AFailedOpenGivesItsError) {
    testsig::TempDir dir;
    // While f.txt does not exist, the missing component gives missing.
    const WholeFile file = ReadWholeFile(dir.file("f.txt/below").c_str(), kBound);
    EXPECT_EQ(file.status, WholeFileStatus::missing);
    testsig::write_bytes(dir.file("f.txt"), {'a'});
    // Once f.txt is a regular file, the same path fails with ENOTDIR, which is reported as failed
    // with that errno rather than as missing.
    const WholeFile below = ReadWholeFile(dir.file("f.txt/below").c_str(), kBound);
    EXPECT_EQ(below.status, WholeFileStatus::failed);
    EXPECT_EQ(below.error, ENOTDIR);
}

}  // namespace
