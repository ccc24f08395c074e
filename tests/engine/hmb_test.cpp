/*
 * Tests hmb, a growable byte block with a capacity, a size that is the highest byte written, and a
 * write position, together with its hsmb record view. A reserve of n at pos raises size to pos +
 * n. When that passes the capacity, the block grows to whole 4096-byte pages, at least doubling,
 * or to the rounded need alone when the doubled block is refused. Allocation failures are forced
 * through hmb_set_realloc or a real address-space limit; they must throw a const char* that names
 * the bytes and leave the buffer as it was. File tests cover write, which starts at the block, and
 * read, which lands at pos.
 */
#include "engine/hmb.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "support/address_space_limit.h"
#include "support/checks_in_child.h"
#include "support/temp_dir.h"
#include "support/thrown_text.h"

namespace {

// Refuses every block from `lowest` to `highest` bytes, as memory short of
// that much does, and passes every other request to realloc.
size_t refused_from = 0;
// refusing_realloc takes no context, so the refused range lives in these globals and each
// RefusedAllocation overwrites them.
size_t refused_to = 0;
void* refusing_realloc(void* block, size_t bytes) {
    return bytes >= refused_from && bytes <= refused_to ? nullptr : std::realloc(block, bytes);
}

// Sets the refused range and installs refusing_realloc while the object lives. Copying is deleted
// so only one destructor ever passes nullptr to hmb_set_realloc; the helpers below return the
// object by braced initialization, which needs no copy.
class RefusedAllocation {
public:
    RefusedAllocation(size_t lowest, size_t highest) {
        refused_from = lowest;
        refused_to = highest;
        hmb_set_realloc(refusing_realloc);
    }
    ~RefusedAllocation() { hmb_set_realloc(nullptr); }
    RefusedAllocation(const RefusedAllocation&) = delete;
    RefusedAllocation& operator=(const RefusedAllocation&) = delete;
};

// One block size refused.
RefusedAllocation refused_block(size_t bytes) { return {bytes, bytes}; }
// Every block larger than a limit refused.
RefusedAllocation refused_above(size_t limit) { return {limit + 1, std::numeric_limits<size_t>::max()}; }

// The size of a GS frame record, the largest that fills documents one by one.
constexpr int32_t record_bytes = 176;

// Appends records to b until a growth fails; the text it failed with.
std::string fill_until_refused(hmb& b) {
    // Zero-filled, because only the byte count matters to the growth being provoked.
    const uint8_t record[record_bytes] = {};
    return testsig::thrown_text([&] {
        // Never ends normally: the loop runs until append throws, and thrown_text returns that
        // throw's text.
        for (;;) b.append(record, record_bytes);
    });
}

std::string allocation_text(int64_t bytes) { return "Can't allocate " + std::to_string(bytes) + " memory bytes."; }

// A growth that fails asks for the next record's end rounded up to a page.
std::string text_for_the_next_record(const hmb& b) {
    // Example: a size of 98208 gives (98208 + 176 + 4095) / 4096 * 4096 = 102400.
    return allocation_text((int64_t{b.size()} + record_bytes + 4095) / 4096 * 4096);
}

// Appends n bytes counting up from `first`, one at a time.
void append_counting_bytes(hmb& b, int32_t n, uint8_t first) {
    // One-byte appends make each growth happen at its exact threshold, and the counting values,
    // wrapping past 255, let tests check where each byte landed.
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t byte = static_cast<uint8_t>(first + i);
        b.append(&byte, 1);
    }
}

// One row of the growth table: a buffer built with initial, optionally reset, moved to pos, then
// given the reserve, with the capacity and size expected afterwards.
struct GrowthCase {
    const char* name;
    int32_t initial;        // constructor capacity
    int32_t reset_to;       // -1: no reset
    int32_t pos;            // position before the reserve
    int32_t reserve;
    int32_t capacity, size;
};

class Growth : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(Growth, CapacityAndSizeFollowTheRule) {
    const GrowthCase& c = GetParam();
    hmb b(c.initial);
    if (c.reset_to >= 0) b.reset(c.reset_to);
    b.reserve(c.pos);  // make pos a valid position first
    b.set_pos(c.pos);
    // Example one_past_two_pages_doubles: the first reserve made the capacity 8192; a need of 8193
    // rounds up to 12288, but doubling gives 16384, which is the capacity expected.
    b.reserve(c.reserve);
    EXPECT_EQ(b.capacity(), c.capacity);
    EXPECT_EQ(b.size(), c.size);
    EXPECT_EQ(b.pos(), c.pos);
}

// past_reset_capacity: doubling 280 gives only 560, so the page rounding of 281 sets 4096.
// a_need_beyond_double_rounds_up: 4096 + 20000 = 24096 rounds to 24576, which is above the doubled
// 8192.
INSTANTIATE_TEST_SUITE_P(
    Hmb, Growth,
    ::testing::Values(GrowthCase{"first_byte", 0, -1, 0, 1, 4096, 1},
                      GrowthCase{"exact_multiple_stays", 0, -1, 0, 4096, 4096, 4096},
                      GrowthCase{"one_past_a_page", 0, -1, 4096, 1, 8192, 4097},
                      GrowthCase{"one_past_two_pages_doubles", 0, -1, 8192, 1, 16384, 8193},
                      GrowthCase{"a_need_beyond_double_rounds_up", 0, -1, 4096, 20000, 24576, 24096},
                      GrowthCase{"within_reset_capacity", 0, 280, 0, 280, 280, 280},
                      GrowthCase{"past_reset_capacity", 0, 280, 0, 281, 4096, 281},
                      GrowthCase{"within_initial", 160, -1, 0, 160, 160, 160},
                      GrowthCase{"below_size_keeps_size", 0, -1, 0, 0, 0, 0},
                      GrowthCase{"negative_does_nothing", 0, -1, 0, -5, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Geometric growth: filling a buffer record by record copies each byte a
// bounded number of times, however large it becomes.
TEST(Hmb, EachGrowthAtLeastDoublesTheCapacityOnceBeyondAPage) {
    // With 105-byte records the need never exceeds twice the capacity, so the doubling sets each
    // new capacity; the 21 MiB fill runs from 4096 up to 32 MiB.
    hmb b;
    const uint8_t record[105] = {};
    std::vector<int32_t> capacities;
    while (b.size() < 21 * 1024 * 1024) {
        b.append(record, sizeof record);
        if (capacities.empty() || capacities.back() != b.capacity()) capacities.push_back(b.capacity());
    }
    ASSERT_EQ(capacities.front(), 4096);
    for (size_t i = 1; i < capacities.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_GE(capacities[i], 2 * capacities[i - 1]);
        ASSERT_EQ(capacities[i] % 4096, 0);
    }
}

// A capacity given to the constructor is taken exactly, with no page rounding, and zero allocates
// nothing.
TEST(Hmb, ConstructorGivesExactCapacityOrNoBlock) {
    hmb none(0);
    EXPECT_EQ(none.buf(), nullptr);
    EXPECT_EQ(none.capacity(), 0);
    hmb some(280);
    EXPECT_NE(some.buf(), nullptr);
    EXPECT_EQ(some.capacity(), 280);
    EXPECT_EQ(some.size(), 0);
    EXPECT_EQ(some.pos(), 0);
}

TEST(Hmb, GrowthKeepsContentAndSizeIsTheHighestWrite) {
    hmb b;
    append_counting_bytes(b, 5000, 7);
    ASSERT_EQ(b.size(), 5000);
    for (int32_t i = 0; i < 5000; ++i) ASSERT_EQ(b.buf()[i], static_cast<uint8_t>(7 + i));
    // Moving pos back below size and writing 3 bytes overwrites bytes 10 to 12 only; size stays
    // 5000 because it tracks the highest byte written, not pos.
    b.set_pos(10);
    append_counting_bytes(b, 3, 0);
    EXPECT_EQ(b.size(), 5000);
    EXPECT_EQ(b.pos(), 13);
    EXPECT_EQ(b.buf()[12], 2);
    EXPECT_EQ(b.buf()[13], static_cast<uint8_t>(7 + 13));
}

TEST(Hmb, ResetZeroKeepsBlockAndCapacity) {
    hmb b;
    append_counting_bytes(b, 100, 0);
    const uint8_t* block = b.buf();
    // reset(0) empties the buffer but keeps the existing 4096-byte block, as the unchanged buf()
    // pointer shows.
    b.reset(0);
    EXPECT_EQ(b.buf(), block);
    EXPECT_EQ(b.capacity(), 4096);
    EXPECT_EQ(b.size(), 0);
    EXPECT_EQ(b.pos(), 0);
}

TEST(Hmb, ResetMayShrink) {
    hmb b;
    append_counting_bytes(b, 5000, 0);
    // A nonzero reset takes exactly that capacity, here 160, down from the 8192 that 5000 one-byte
    // appends grew to.
    b.reset(160);
    EXPECT_EQ(b.capacity(), 160);
    EXPECT_EQ(b.size(), 0);
}

TEST(Hmb, AllocationFailureInConstructorNamesTheBytes) {
    const RefusedAllocation refuse = refused_block(10000);
    EXPECT_EQ(testsig::thrown_text([] { hmb b(10000); }), "Can't allocate 10000 memory bytes.");
}

TEST(Hmb, FailedGrowthLeavesBufferAsItWas) {
    hmb b;
    append_counting_bytes(b, 4096, 1);
    const uint8_t* block = b.buf();
    {
        // With 4096 bytes the block is full, so reserve(1) needs the doubled 8192 bytes, which is
        // the one size refused.
        const RefusedAllocation refuse = refused_block(8192);
        EXPECT_EQ(testsig::thrown_text([&] { b.reserve(1); }), "Can't allocate 8192 memory bytes.");
    }
    EXPECT_EQ(b.buf(), block);
    EXPECT_EQ(b.capacity(), 4096);
    EXPECT_EQ(b.size(), 4096);
    EXPECT_EQ(b.pos(), 4096);
    EXPECT_EQ(b.buf()[4095], static_cast<uint8_t>(1 + 4095));
}

// Where the doubled block cannot be had, the need in whole pages still may:
// the buffer fills nearly all there is before it fails, and the text names
// the bytes the failing append needed.
TEST(Hmb, ShortOfMemoryForTheDoublingGrowsToTheNeedAlone) {
    // Trace with a 100000-byte limit: doubling reaches 65536, then 131072 is refused, and growth
    // goes by the rounded need up to 98304, the largest page multiple under the limit. 558 records
    // fill 98208 bytes, and the 559th needs 102400, which is refused.
    constexpr int32_t limit = 100000;
    hmb b;
    {
        const RefusedAllocation limited = refused_above(limit);
        const std::string text = fill_until_refused(b);
        EXPECT_EQ(text, text_for_the_next_record(b));
    }
    EXPECT_EQ(b.capacity(), limit / 4096 * 4096);
    EXPECT_GE(b.size(), limit * 95 / 100);
    // Appends are whole records, so the size stays a multiple of 176, which shows the failing
    // append wrote nothing.
    EXPECT_EQ(b.size() % record_bytes, 0);
}

// The same under a real limit on the process's memory, in a child so the
// test's own process keeps its memory: the buffer holds 95 % of the limit.
class UnderAnAllocationLimit : public ::testing::TestWithParam<int> {};

TEST_P(UnderAnAllocationLimit, AnHmbHoldsNearlyAllOfItBeforeItThrows) {
    if (!testsig::address_space_limit_possible)
        GTEST_SKIP() << "AddressSanitizer reserves its shadow memory in the address space, so no limit on it can be "
                        "set; Hmb.ShortOfMemoryForTheDoublingGrowsToTheNeedAlone checks the same growth through the "
                        "allocation seam";
    // The parameter counts megabytes of 10^6 bytes, so 10 gives a 10000000-byte limit.
    const int64_t limit = int64_t{GetParam()} * 1000 * 1000;
    testsig::check_in_child(
        [&] {
            hmb b;
            const uint8_t record[record_bytes] = {};
            // Nothing but the buffer allocates while the limit holds: the
            // text thrown lives in the engine's own buffer.
            const char* text = "(nothing thrown)";
            {
                const testsig::ScopedAddressSpaceLimit lowered(static_cast<uint64_t>(limit));
                ASSERT_TRUE(lowered.set());
                try {
                    for (;;) b.append(record, record_bytes);
                } catch (const char* thrown) {
                    text = thrown;
                }
            }
            // These checks come after the limit's scope ends because building the expected
            // std::string allocates; EXPECT_EQ compares the thrown const char* with it by content.
            EXPECT_EQ(text, text_for_the_next_record(b));
            // At 100 MB, for example, at least 95000000 bytes must be held.
            EXPECT_GE(b.size(), limit * 95 / 100) << "of " << limit;
        },
        false);
}

INSTANTIATE_TEST_SUITE_P(MegaBytes, UnderAnAllocationLimit, ::testing::Values(10, 100, 300),
                         [](const auto& info) { return std::to_string(info.param) + "_MB"; });

TEST(Hmb, FailedResetLeavesBufferAsItWas) {
    hmb b;
    append_counting_bytes(b, 10, 1);
    {
        const RefusedAllocation refuse = refused_block(280);
        // Refusing 280 makes the shrinking reset fail; the 4096-byte block, its size of 10 and its
        // pos of 10 must all survive.
        EXPECT_EQ(testsig::thrown_text([&] { b.reset(280); }), "Can't allocate 280 memory bytes.");
    }
    EXPECT_EQ(b.capacity(), 4096);
    EXPECT_EQ(b.size(), 10);
    EXPECT_EQ(b.pos(), 10);
}

TEST(Hmb, GrowthBeyondInt32FailsWithTheAllocationText) {
    hmb b;
    // set_pos alone allocates nothing, so the buffer stays empty with capacity 0 while pos sits
    // near the 32-bit limit.
    b.set_pos(std::numeric_limits<int32_t>::max() - 100);
    // need = 2147483747, rounded up to the next multiple of 4096
    EXPECT_EQ(testsig::thrown_text([&] { b.reserve(200); }), "Can't allocate 2147487744 memory bytes.");
    EXPECT_EQ(b.size(), 0);
    EXPECT_EQ(b.capacity(), 0);
    // A need this large is named unrounded in the text, and size stays 0 after both failures.
    EXPECT_EQ(testsig::thrown_text([&] { b.reserve(std::numeric_limits<int64_t>::max()); }),
              "Can't allocate 9223372036854775807 memory bytes.");
    EXPECT_EQ(b.size(), 0);
}

TEST(Hmb, NegativeSizesAreAllocationErrors) {
    // Negative sizes take the same error path, and the text keeps the minus sign.
    EXPECT_EQ(testsig::thrown_text([] { hmb b(-1); }), "Can't allocate -1 memory bytes.");
    hmb b;
    EXPECT_EQ(testsig::thrown_text([&] { b.reset(-8); }), "Can't allocate -8 memory bytes.");
}

TEST(Hmb, AllocationTextOutlivesTheThrow) {
    const RefusedAllocation refuse = refused_block(12345);
    const char* text = nullptr;
    try {
        hmb b(12345);
    } catch (const char* t) {
        text = t;
    }
    // If text pointed into the thrower's stack frame, this 4096-byte vector could overwrite it
    // before the comparison.
    std::vector<char> scribble(4096, 'x');  // reuse the stack the thrower had
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "Can't allocate 12345 memory bytes.");
}

TEST(Hmb, MoveTakesTheBlock) {
    hmb a;
    append_counting_bytes(a, 3, 9);
    // The moved-from buffer is left with no block and size 0, while b holds the three bytes 9, 10,
    // 11.
    hmb b(std::move(a));
    EXPECT_EQ(a.buf(), nullptr);
    EXPECT_EQ(a.size(), 0);
    EXPECT_EQ(b.size(), 3);
    EXPECT_EQ(b.buf()[2], 11);
}

// Gives each test a file path in a fresh temporary directory; a stream opened through open_with is
// closed in TearDown, while tests that fopen their own streams close them themselves.
class HmbFile : public ::testing::Test {
protected:
    FILE* open_with(const std::vector<uint8_t>& bytes) {
        testsig::write_bytes(path, bytes);
        stream = std::fopen(path.c_str(), "rb");
        return stream;
    }
    void TearDown() override {
        if (stream) std::fclose(stream);
    }
    testsig::TempDir dir;
    std::string path = dir.file("data.bin");
    FILE* stream = nullptr;
};

TEST_F(HmbFile, WriteOfEmptyBufferWritesNothing) {
    FILE* out = std::fopen(path.c_str(), "wb");
    hmb b;
    EXPECT_EQ(b.write(out), 0);
    std::fclose(out);
    EXPECT_TRUE(testsig::read_bytes(path).empty());
}

// write(out, 3) writes the first three bytes of the block even though pos is 4, and write(out)
// then writes all six bytes of size, so the file holds both in order.
TEST_F(HmbFile, WriteStartsAtTheBlockNotAtPos) {
    FILE* out = std::fopen(path.c_str(), "wb");
    hmb b;
    append_counting_bytes(b, 6, 1);
    b.set_pos(4);
    EXPECT_EQ(b.write(out, 3), 0);
    EXPECT_EQ(b.write(out), 0);
    std::fclose(out);
    EXPECT_EQ(testsig::read_bytes(path), (std::vector<uint8_t>{1, 2, 3, 1, 2, 3, 4, 5, 6}));
}

TEST_F(HmbFile, WriteBeyondSizeIsRefused) {
    FILE* out = std::fopen(path.c_str(), "wb");
    // The 4096-byte capacity means a third byte exists in the block, so the refusal of write(out,
    // 3) comes from size 2, not from the block's end; a negative count is refused too.
    hmb b(4096);
    append_counting_bytes(b, 2, 1);
    EXPECT_NE(b.write(out, 3), 0);
    EXPECT_NE(b.write(out, -1), 0);
    std::fclose(out);
    EXPECT_TRUE(testsig::read_bytes(path).empty());
}

TEST_F(HmbFile, WriteToAFailingStreamReportsIt) {
    FILE* in = open_with({});
    hmb b;
    append_counting_bytes(b, 4, 0);
    EXPECT_NE(b.write(in), 0);  // a read-only stream sets its error indicator
}

// A read case: file_bytes bytes valued 100 upward, skip bytes consumed first, and start bytes
// already appended so pos and size equal start. Then n bytes are read, where n of 0 means the rest
// of the file and a larger n is cut to what remains.
struct ReadCase {
    const char* name;
    int file_bytes;
    int skip;        // bytes consumed from the stream before the read
    int32_t start;   // buffer position before the read
    int32_t n;
    int32_t expected_pos;
};

class Read : public HmbFile, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(Read, ReadsAtPosAndCutsToTheRestOfTheFile) {
    const ReadCase& c = GetParam();
    std::vector<uint8_t> bytes(c.file_bytes);
    for (int i = 0; i < c.file_bytes; ++i) bytes[i] = static_cast<uint8_t>(100 + i);
    FILE* in = open_with(bytes);
    std::fseek(in, c.skip, SEEK_SET);
    hmb b;
    append_counting_bytes(b, c.start, 0);
    EXPECT_EQ(b.read(in, c.n), 0);
    EXPECT_EQ(b.pos(), c.expected_pos);
    EXPECT_EQ(b.size(), c.expected_pos);
    // Byte i of the buffer must be file byte skip + (i - start); in cut_after_offset, file bytes 7
    // to 9 land at positions 2 to 4.
    for (int32_t i = c.start; i < c.expected_pos; ++i)
        EXPECT_EQ(b.buf()[i], static_cast<uint8_t>(100 + c.skip + i - c.start)) << i;
}

// In cut_after_offset, 10 bytes with 7 skipped leave 3, read at pos 2, so pos ends at 5; at_end
// asks for 4 with nothing left, reads none and still returns 0.
INSTANTIATE_TEST_SUITE_P(Hmb, Read,
                         ::testing::Values(ReadCase{"whole_file", 10, 0, 0, 0, 10},
                                           ReadCase{"rest_after_offset", 10, 4, 0, 0, 6},
                                           ReadCase{"appended_at_pos", 10, 0, 3, 5, 8},
                                           ReadCase{"cut_to_rest", 10, 0, 0, 50, 10},
                                           ReadCase{"cut_after_offset", 10, 7, 2, 50, 5},
                                           ReadCase{"empty_file", 0, 0, 0, 0, 0},
                                           ReadCase{"at_end", 10, 10, 0, 4, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HmbFile, NegativeReadLengthIsRefused) {
    FILE* in = open_with({1, 2, 3});
    hmb b;
    // Refused before any allocation, so the capacity stays 0.
    EXPECT_NE(b.read(in, -1), 0);
    EXPECT_EQ(b.pos(), 0);
    EXPECT_EQ(b.size(), 0);
    EXPECT_EQ(b.capacity(), 0);
}

TEST_F(HmbFile, UnseekableStreamIsReported) {
    FILE* pipe = popen("printf abc", "r");
    ASSERT_NE(pipe, nullptr);
    hmb b;
    // With n of 0 the read needs the rest of the stream, which the pipe from popen cannot give by
    // seeking; the refusal leaves size 0.
    EXPECT_NE(b.read(pipe, 0), 0);
    EXPECT_EQ(b.size(), 0);
    pclose(pipe);
}

// An int32 followed by two int16s makes eight bytes, so records lie at multiples of 8 with no
// padding.
struct Rec {
    int32_t a;
    int16_t b, c;
};

TEST(Hsmb, RecordsLieBackToBack) {
    // Capacity 16 holds two records; the third needs 24 bytes, so growth goes to a 4096-byte page.
    hsmb<Rec> r(16);
    r.append({1, 2, 3});
    r.append({4, 5, 6});
    r.append({7, 8, 9});
    EXPECT_EQ(r.count(), 3);
    EXPECT_EQ(r.size(), 24);
    EXPECT_EQ(r.capacity(), 4096);
    EXPECT_EQ(r[1].a, 4);
    EXPECT_EQ(r[2].c, 9);
    int32_t a;
    // Reads the third record's int32 at byte 16 straight from the block, checking the layout
    // without relying on the pointer's alignment.
    std::memcpy(&a, r.buf() + 16, sizeof a);
    EXPECT_EQ(a, 7);
}

}  // namespace
