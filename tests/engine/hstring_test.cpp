/*
 * Tests hstring's serial form, its refusal of damaged stored data, and its construction, copying,
 * indexing and comparison. The serial form is a four-byte length, low byte first, that counts the
 * final NUL, followed by the bytes and that NUL. Null and empty strings are both written as a zero
 * length, and both read back as null. Each read must use exactly its own form and leave the buffer
 * position right after it, so forms can be stored back to back. A damaged form throws a text and
 * leaves both the string and the buffer position unchanged.
 */
#include "engine/hstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/hmb.h"

namespace {

// Writes into a fresh buffer and checks that the write leaves the position at the end of what it
// wrote. Then it returns exactly the bytes written.
std::vector<uint8_t> serial_of(const hstring& s) {
    hmb b;
    s.write(b);
    EXPECT_EQ(b.pos(), b.size());
    return std::vector<uint8_t>(b.buf(), b.buf() + b.size());
}

// set_pos(0) puts the read position at the first byte, whatever position append left.
hmb buffer_of(const std::vector<uint8_t>& bytes) {
    hmb b;
    b.append(bytes.data(), static_cast<int32_t>(bytes.size()));
    b.set_pos(0);
    return b;
}

// A value, the bytes it must serialise to, and the text it must read back as.
struct SerialCase {
    const char* name;
    hstring value;
    std::vector<uint8_t> bytes;
    const char* read_back;  // nullptr: null
};

class Serial : public ::testing::TestWithParam<SerialCase> {};

TEST_P(Serial, WritesTheFormAndReadsItBack) {
    const SerialCase& c = GetParam();
    EXPECT_EQ(serial_of(c.value), c.bytes);
    hmb b = buffer_of(c.bytes);
    // The target starts with text, so a case that reads back null shows that read replaces earlier
    // text instead of keeping it.
    hstring back("something to free");
    back.read(b);
    // read must use the whole form, no more and no less.
    EXPECT_EQ(b.pos(), static_cast<int32_t>(c.bytes.size()));
    if (c.read_back)
        EXPECT_STREQ(back.c_str(), c.read_back);
    else
        EXPECT_EQ(back.c_str(), nullptr);
}

// "abc" is stored with length 4 because the NUL is counted. The bytes 0xe9 and 0xff pass through
// unchanged, which gives length 3.
INSTANTIATE_TEST_SUITE_P(
    Hstring, Serial,
    ::testing::Values(SerialCase{"null", hstring(), {0, 0, 0, 0}, nullptr},
                      SerialCase{"empty_reads_back_null", hstring(""), {0, 0, 0, 0}, nullptr},
                      SerialCase{"abc", hstring("abc"), {4, 0, 0, 0, 'a', 'b', 'c', 0}, "abc"},
                      SerialCase{"high_bytes", hstring("\xe9\xff"), {3, 0, 0, 0, 0xe9, 0xff, 0}, "\xe9\xff"}),
    [](const auto& info) { return std::string(info.param.name); });

// The null form in the middle is four zero bytes. If read used more or less than those, "three"
// would be read from the wrong place.
TEST(Hstring, SerialFormsFollowEachOther) {
    hmb b;
    hstring("one").write(b);
    hstring().write(b);
    hstring("three").write(b);
    b.set_pos(0);
    hstring a, n, c;
    a.read(b);
    n.read(b);
    c.read(b);
    EXPECT_STREQ(a.c_str(), "one");
    EXPECT_EQ(n.c_str(), nullptr);
    EXPECT_STREQ(c.c_str(), "three");
    EXPECT_EQ(b.pos(), b.size());
}

struct DamagedCase {
    const char* name;
    std::vector<uint8_t> bytes;
};

class Damaged : public ::testing::TestWithParam<DamagedCase> {};

// read throws a const char* on damage. The string keeps "kept" and the position stays at 0, so
// read must check the whole form before it uses or replaces anything.
TEST_P(Damaged, IsRefusedAndChangesNothing) {
    hmb b = buffer_of(GetParam().bytes);
    hstring s("kept");
    try {
        s.read(b);
        // Reached only if read returns instead of throwing.
        FAIL() << "nothing thrown";
    } catch (const char* text) {
        EXPECT_STREQ(text, "Damaged text in stored data");
    }
    EXPECT_STREQ(s.c_str(), "kept");
    EXPECT_EQ(b.pos(), 0);
}

// The length 0xffffffff reads as -1 in an int32, and 0x7fffffff is the largest positive length. In
// length_past_the_end, length 5 claims more than the 4 bytes that follow. In no_final_nul the
// length fits, but the last counted byte is 'c' and not NUL.
INSTANTIATE_TEST_SUITE_P(
    Hstring, Damaged,
    ::testing::Values(DamagedCase{"no_bytes", {}},
                      DamagedCase{"short_length", {4, 0, 0}},
                      DamagedCase{"negative_length", {0xff, 0xff, 0xff, 0xff, 'a', 0}},
                      DamagedCase{"length_past_the_end", {5, 0, 0, 0, 'a', 'b', 'c', 0}},
                      DamagedCase{"huge_length", {0xff, 0xff, 0xff, 0x7f, 'a', 0}},
                      DamagedCase{"no_final_nul", {3, 0, 0, 0, 'a', 'b', 'c'}}),
    [](const auto& info) { return std::string(info.param.name); });

// The buffer is allocated for 4096 bytes, but only 6 are stored. Length 4 needs four more bytes
// where only two exist, so the check must use size, not the allocation.
TEST(Hstring, ReadStopsAtTheBufferSizeNotItsCapacity) {
    hmb b(4096);
    const uint8_t bytes[] = {4, 0, 0, 0, 'a', 'b'};
    b.append(bytes, sizeof bytes);
    b.set_pos(0);
    hstring s;
    EXPECT_THROW(s.read(b), const char*);
}

// A null string has a null c_str and length 0, and its to_ansi gives an empty std::string. An
// empty string has a non-null c_str, and == tells the two apart.
TEST(Hstring, NullAndEmptyAreDifferent) {
    EXPECT_EQ(hstring().c_str(), nullptr);
    ASSERT_NE(hstring("").c_str(), nullptr);
    EXPECT_FALSE(hstring("") == hstring());
    EXPECT_TRUE(hstring() == hstring());
    EXPECT_TRUE(hstring("") == hstring(""));
    EXPECT_TRUE(hstring("ab") == hstring("ab"));
    EXPECT_FALSE(hstring("ab") == hstring("abc"));
    EXPECT_EQ(hstring().length(), 0);
    EXPECT_EQ(hstring().to_ansi(), "");
}

struct TextCase {
    const char* name;
    hstring value;
    const char* text;  // nullptr: null
};

class Construction : public ::testing::TestWithParam<TextCase> {};

// length must match strlen of the expected text, not just the characters.
TEST_P(Construction, GivesTheText) {
    const TextCase& c = GetParam();
    if (c.text) {
        EXPECT_STREQ(c.value.c_str(), c.text);
        EXPECT_EQ(c.value.length(), static_cast<int32_t>(std::strlen(c.text)));
    } else {
        EXPECT_EQ(c.value.c_str(), nullptr);
    }
}

// Null parts are skipped when parts are joined. Joining only null parts, an empty std::string, and
// adding two nulls all give an empty string, not a null one. Integers are written in decimal,
// INT32_MIN included.
INSTANTIATE_TEST_SUITE_P(
    Hstring, Construction,
    ::testing::Values(TextCase{"from_null", hstring(static_cast<const char*>(nullptr)), nullptr},
                      TextCase{"two_texts", hstring("ab", "cd"), "abcd"},
                      TextCase{"two_with_null", hstring(nullptr, "cd"), "cd"},
                      TextCase{"two_nulls", hstring(nullptr, static_cast<const char*>(nullptr)), ""},
                      TextCase{"three_texts", hstring("a", "b", "c"), "abc"},
                      TextCase{"three_with_null", hstring("a", nullptr, "c"), "ac"},
                      TextCase{"zero", hstring(0), "0"},
                      TextCase{"negative", hstring(-42), "-42"},
                      TextCase{"int32_min", hstring(INT32_MIN), "-2147483648"},
                      TextCase{"int32_max", hstring(INT32_MAX), "2147483647"},
                      TextCase{"empty_std_string", hstring(std::string()), ""},
                      TextCase{"std_string", hstring(std::string("w_song")), "w_song"},
                      TextCase{"plus", hstring("w_") + hstring("song"), "w_song"},
                      TextCase{"null_plus_null", hstring() + hstring(), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Copy construction and assignment each give their own buffer, so the pointers differ. Assigning a
// null hstring makes the target null.
TEST(Hstring, CopiesDuplicate) {
    hstring a("text");
    hstring b(a);
    hstring c;
    c = a;
    EXPECT_NE(b.c_str(), a.c_str());
    EXPECT_NE(c.c_str(), a.c_str());
    EXPECT_STREQ(c.c_str(), "text");
    c = hstring();
    EXPECT_EQ(c.c_str(), nullptr);
}

// Assigning a string to itself must not free its text before copying it.
TEST(Hstring, SelfAssignmentKeepsTheText) {
    hstring a("keep me");
    hstring& same = a;
    a = same;
    EXPECT_STREQ(a.c_str(), "keep me");
}

// operator[] gives a writable pointer to the character. Index 3 of "abc" points at the final NUL.
TEST(Hstring, IndexGivesTheCharacterAddress) {
    hstring a("abc");
    *a[1] = 'X';
    EXPECT_STREQ(a.c_str(), "aXc");
    EXPECT_EQ(a[3][0], '\0');
}

struct CompareCase {
    const char* a;
    const char* b;
    int sign;
};

// null sorts before everything, "" included, and equals only null. Bytes compare as unsigned, so
// 0x7f sorts before 0x80. Only the sign of the result is checked.
TEST(Hstrcmp, ComparesUnsignedBytesNullFirst) {
    const CompareCase cases[] = {
        {nullptr, nullptr, 0}, {nullptr, "", -1}, {"", nullptr, 1}, {"", "", 0},
        {"a", "b", -1},        {"b", "a", 1},     {"ab", "a", 1},   {"\x7f", "\x80", -1},
    };
    for (const CompareCase& c : cases) {
        const int r = hstrcmp(c.a, c.b);
        // (r > 0) - (r < 0) reduces any result to -1, 0 or 1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << (c.a ? c.a : "(null)") << " vs " << (c.b ? c.b : "(null)");
    }
    // hstrdup of null gives null, and hstrlen of null gives 0.
    EXPECT_EQ(hstrdup(nullptr), nullptr);
    EXPECT_STREQ(hstrdup("x").get(), "x");
    EXPECT_EQ(hstrlen(nullptr), 0);
}

}  // namespace
