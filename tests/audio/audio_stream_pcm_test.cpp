/*
 * Checks that TAudioStreamPCM, built over a MemoryFile with a data length of 100 and an offset of
 * 10, shows only the 100 bytes after the 10-byte prefix. Reads are cut short at the end of the
 * data, and seeks past the length are refused. A read the file fails adds nothing to the stream's
 * position.
 */
#include "audio/audio_stream_pcm.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "support/doubles/memory_file.h"

namespace {

// 10 bytes of something else, then 100 data bytes 0..99, then 5 bytes more.
std::vector<uint8_t> Image() {
    std::vector<uint8_t> bytes(10, 0xEE);
    for (int i = 0; i < 100; ++i) bytes.push_back(static_cast<uint8_t>(i));
    bytes.insert(bytes.end(), 5, 0xDD);
    return bytes;
}

TEST(AudioStreamPcm, ReadsTheDataBytesAndNothingAroundThem) {
    MemoryFile file(Image());
    TAudioStreamPCM stream(file, 100, 10);
    EXPECT_EQ(stream.GetSize(), 100u);
    std::vector<uint8_t> out(130, 0xAB);
    EXPECT_EQ(stream.Read(out.data(), 37), 37u);
    // 37 bytes are already taken, so only 63 of the 93 asked for remain.
    EXPECT_EQ(stream.Read(out.data() + 37, 93), 63u);
    std::vector<uint8_t> expected(100);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 100), expected);
    // The trailing 0xDD bytes are never copied, so the first byte past the data keeps its fill
    // value.
    EXPECT_EQ(out[100], 0xAB);
    EXPECT_EQ(stream.Read(out.data(), 10), 0u);
}

TEST(AudioStreamPcm, SeekReachesTheDataLengthAndStopsThereBeyondIt) {
    MemoryFile file(Image());
    TAudioStreamPCM stream(file, 100, 10);
    uint8_t b = 0;
    ASSERT_TRUE(stream.Seek(42));
    ASSERT_EQ(stream.Read(&b, 1), 1u);
    EXPECT_EQ(b, 42);
    EXPECT_TRUE(stream.Seek(100));
    EXPECT_EQ(stream.Read(&b, 1), 0u);
    ASSERT_TRUE(stream.Seek(3));
    // The refused seek also leaves the position at the end rather than at 3, so the next read gets
    // nothing.
    EXPECT_FALSE(stream.Seek(101));
    EXPECT_EQ(stream.Read(&b, 1), 0u);
    // The largest offset must be refused without wrapping around.
    EXPECT_FALSE(stream.Seek(0xFFFFFFFF));
    ASSERT_TRUE(stream.Seek(99));
    ASSERT_EQ(stream.Read(&b, 1), 1u);
    EXPECT_EQ(b, 99);
}

TEST(AudioStreamPcm, AFailingReadCountsNothing) {
    MemoryFile file(Image());
    file.FailReadsFrom(60);
    TAudioStreamPCM stream(file, 100, 10);
    std::vector<uint8_t> out(100);
    EXPECT_EQ(stream.Read(out.data(), 40), 40u);
    // These 40 bytes span file offsets 50 to 90, across the failing offset 60, so the whole read
    // yields 0. The position stays at 40.
    EXPECT_EQ(stream.Read(out.data(), 40), 0u);
    ASSERT_TRUE(stream.Seek(0));
    // Reading file offsets 10 to 59 stays short of 60 and succeeds.
    EXPECT_EQ(stream.Read(out.data(), 50), 50u);
}

}  // namespace
