/*
 * Checks that hserialplus<T> writes T's bytes as they lie in memory and reads them back from the
 * buffer's position. First byte 0x04 of 0x01020304 shows host little-endian order, and -1 ends in
 * 0xff. Two writes give 16 bytes, and a read from 8 ends at 16.
 */
#include "app/store/hserialplus.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct Pair {
    int32_t a = 1;
    int32_t b = 2;
};

TEST(HSerialPlus, WritesTheBlockAsItLiesAndReadsItBack) {
    hserialplus<Pair> out(Pair{0x01020304, -1});
    hmb buffer;
    out.write(buffer);
    out.write(buffer);
    ASSERT_EQ(buffer.size(), 16);
    EXPECT_EQ(buffer.buf()[0], 0x04);
    EXPECT_EQ(buffer.buf()[7], 0xff);
    buffer.set_pos(8);
    hserialplus<Pair> in;
    in.read(buffer);
    EXPECT_EQ(buffer.pos(), 16);
    EXPECT_EQ(in.GetData()->a, 0x01020304);
    EXPECT_EQ(in.GetData()->b, -1);
}

// Position 1 or 7 leaves fewer than 8 bytes, 8 is at the end, and -1 is before the start. Each
// read throws without moving the position, and Pair keeps its 1 and 2.
TEST(HSerialPlus, ABlockCutShortIsAFailedReadThatChangesNothing) {
    hserialplus<Pair> out(Pair{5, 6});
    hmb buffer;
    out.write(buffer);
    for (const int32_t pos : {1, 7, 8, -1}) {
        SCOPED_TRACE(pos);
        buffer.set_pos(pos);
        hserialplus<Pair> in;
        EXPECT_ANY_THROW(in.read(buffer));
        EXPECT_EQ(buffer.pos(), pos);
        EXPECT_EQ(in.GetData()->a, 1);
        EXPECT_EQ(in.GetData()->b, 2);
    }
}

}  // namespace
