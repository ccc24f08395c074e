/*
 * Tests the file layer: POSIX files opened for reading or created for writing, which paths opening
 * refuses, truncation and positioned writes, and the memory double's injected read failures and
 * size limit.
 */
#include "platform/file/file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <vector>

#include "support/doubles/memory_file.h"
#include "support/temp_dir.h"

namespace {

TEST(PosixFile, ReadsSeeksAndSizesAnExistingFile) {
    testsig::TempDir dir;
    const std::string path = dir.file("ten.bin");
    testsig::write_bytes(path, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    auto file = OpenFileForReading(path.c_str());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Size(), 10u);
    ASSERT_TRUE(file->Seek(7));
    uint8_t out[8] = {};
    // Seeking to 7 in a 10-byte file leaves 3 bytes, so asking for 8 gets 3, and the next read, at
    // the end, gets 0.
    EXPECT_EQ(file->Read(out, sizeof out), 3u);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[2], 9);
    EXPECT_EQ(file->Read(out, sizeof out), 0u);
}

TEST(PosixFile, RefusesWhatIsNotAnExistingRegularFile) {
    testsig::TempDir dir;
    EXPECT_FALSE(OpenFileForReading(dir.file("missing.wav").c_str()));
    EXPECT_FALSE(OpenFileForReading(dir.path().string().c_str()));
    EXPECT_FALSE(OpenFileForReading(nullptr));
    // A named pipe is refused at once, without waiting for a writer.
    ASSERT_EQ(::mkfifo(dir.file("pipe.wav").c_str(), 0644), 0);
    EXPECT_FALSE(OpenFileForReading(dir.file("pipe.wav").c_str()));
}

TEST(PosixFile, CreatingTruncatesAndWritesAtThePosition) {
    testsig::TempDir dir;
    const std::string path = dir.file("out.bin");
    testsig::write_bytes(path, std::vector<uint8_t>(100, 0xAA));
    {
        // The block ends the file before its bytes are read back from the path.
        auto file = CreateFileForWriting(path.c_str());
        ASSERT_TRUE(file);
        EXPECT_EQ(file->Size(), 0u);
        EXPECT_EQ(file->Write("abcd", 4), 4u);
        ASSERT_TRUE(file->Seek(1));
        // Writing at 1 overwrites 'b' in place and keeps the 4-byte length, giving "aXcd".
        EXPECT_EQ(file->Write("X", 1), 1u);
    }
    EXPECT_EQ(testsig::read_bytes(path), (std::vector<uint8_t>{'a', 'X', 'c', 'd'}));
}

TEST(PosixFile, AFullDeviceGivesAShortWrite) {
    auto file = CreateFileForWriting("/dev/full");
    ASSERT_TRUE(file);
    // /dev/full refuses every write, which comes back as 0 bytes written.
    EXPECT_EQ(file->Write("abcd", 4), 0u);
}

TEST(MemoryFile, FailsReadsAndLimitsWritesWhereTold) {
    MemoryFile file(std::vector<uint8_t>{1, 2, 3, 4, 5, 6});
    file.FailReadsFrom(4);
    uint8_t out[4];
    EXPECT_EQ(file.Read(out, 4), 4u);
    // Reads fail from offset 4 on: the first 4 bytes come whole, then the next read gets nothing.
    EXPECT_EQ(file.Read(out, 1), 0u);
    file.LimitSize(8);
    ASSERT_TRUE(file.Seek(6));
    // With the size limited to 8, a write at 6 takes only 2 of its 3 bytes.
    EXPECT_EQ(file.Write("abc", 3), 2u);
    EXPECT_EQ(file.Size(), 8u);
    EXPECT_EQ(file.Write("c", 1), 0u);
}

}  // namespace
