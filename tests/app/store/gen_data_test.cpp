/*
 * Checks how wGenData serialises into an hmb: an 80-byte block, then TempDir as a 4-byte length
 * counting a terminating zero, then the characters and that zero. For "/tmp" that is 80 + 4 + 5 =
 * 89 bytes, and an empty folder gives length 0 with no characters (84 bytes). Reading must consume
 * exactly what was written, zero the reserved bytes, and either finish or leave the record at its
 * defaults.
 */
#include "app/store/gen_data.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/hmb.h"

namespace {

// The 2048-byte capacity is enough for every record here. The result is only the written bytes,
// buf() up to size().
std::vector<uint8_t> serialise(const wGenData& data) {
    hmb buffer(2048);
    data.write(buffer);
    return {buffer.buf(), buffer.buf() + buffer.size()};
}

// The capacity equals the length. append is skipped for an empty vector, and set_pos(0) makes the
// read start at the first byte.
hmb buffer_of(const std::vector<uint8_t>& bytes) {
    hmb buffer(static_cast<int32_t>(bytes.size()));
    if (!bytes.empty()) buffer.append(bytes.data(), static_cast<int32_t>(bytes.size()));
    buffer.set_pos(0);
    return buffer;
}

// The defaults as bytes: 29 in byte 0, nine flag bytes from offset 4, and 1 in bytes 24 to 26.
// Every other byte, including the folder length at 80, is 0.
TEST(GenData, TheDefaultsSerialiseToEightyFourBytes) {
    std::vector<uint8_t> expected(84, 0);
    expected[0] = 29;
    const uint8_t flags[] = {1, 0, 1, 1, 1, 1, 0, 1, 1};
    for (int i = 0; i < 9; ++i) expected[static_cast<size_t>(4 + i)] = flags[i];
    expected[24] = 1;
    expected[25] = 1;
    expected[26] = 1;
    EXPECT_EQ(serialise(wGenData()), expected);
}

TEST(GenData, AFourCharacterFolderMakesEightyNineBytes) {
    wGenData data;
    data.TempDir = "/tmp";
    const auto bytes = serialise(data);
    ASSERT_EQ(bytes.size(), 89u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 80, bytes.end()),
              (std::vector<uint8_t>{5, 0, 0, 0, '/', 't', 'm', 'p', 0}));
}

// Bytes 14 and 60 are reserved. Writing the read record again equals the original, so the 0x55 and
// 0x77 put there are dropped. pos() equal to size() shows nothing is left unread.
TEST(GenData, ReadsBackWhatItWroteAndClearsTheReservedBytes) {
    wGenData data;
    data.Block.MidiDevice = 3;
    data.Block.WaveDevice = 2;
    data.Block.LargeIcons = 0;
    data.TempDir = "/var/tmp/kuvo";
    auto bytes = serialise(data);
    bytes[14] = 0x55;  // reserved
    bytes[60] = 0x77;  // reserved
    hmb buffer = buffer_of(bytes);
    wGenData back;
    back.read(buffer);
    EXPECT_EQ(buffer.pos(), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(serialise(back), serialise(data));
    EXPECT_EQ(back.Block.MidiDevice, 3);
    EXPECT_STREQ(back.TempDir.c_str(), "/var/tmp/kuvo");
}

// "/data" serialises to 80 + 4 + 6 = 90 bytes. The lengths end inside the block (0, 40, 79), just
// before the length (80), inside the length (83), inside the text (86), and before the final zero
// (89). Each must throw and leave the record at its defaults.
TEST(GenData, AValueCutShortIsAFailedReadThatChangesNothing) {
    wGenData stored;
    stored.Block.MidiDevice = 7;
    stored.TempDir = "/data";
    const auto full = serialise(stored);
    for (const size_t length : {size_t{0}, size_t{40}, size_t{79}, size_t{80}, size_t{83}, size_t{86}, full.size() - 1}) {
        SCOPED_TRACE(length);
        hmb buffer = buffer_of(std::vector<uint8_t>(full.begin(), full.begin() + static_cast<long>(length)));
        wGenData record;
        EXPECT_ANY_THROW(record.read(buffer));
        EXPECT_EQ(serialise(record), serialise(wGenData()));
    }
}

// After the assignment b holds a's block and folder. Changing a.TempDir afterwards does not reach
// b.
TEST(GenData, CopyingTakesTheBlockAndTheFolder) {
    wGenData a;
    a.Block.AskSaveGs = 0;
    a.Block.WaveDevice = 4;
    a.TempDir = "/t";
    wGenData b;
    b = a;
    EXPECT_EQ(serialise(b), serialise(a));
    a.TempDir = "/other";
    EXPECT_STREQ(b.TempDir.c_str(), "/t");
}

}  // namespace
