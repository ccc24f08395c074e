// The console program's parts in process: decimal reading with overflow,
// the settings-file records, the names of a run, the text dump of GS data
// and the printers.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "console/console_output.h"
#include "console/decimal_text.h"
#include "console/gs_dump.h"
#include "console/hini.h"
#include "console/tarnel_names.h"
#include "engine/hfguess.h"
#include "engine/hslot.h"
#include "support/file_size_limit.h"
#include "support/growing_read.h"
#include "support/temp_dir.h"

namespace {

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_text(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

struct DecimalCase {
    const char* text;
    bool parsed;
    int32_t value;
    const char* rest;
};

class Decimal : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(Decimal, ParsesLikePercentDWithOverflowSaturated) {
    const DecimalCase& c = GetParam();
    const char* p = c.text;
    int32_t value = -77;
    EXPECT_EQ(parse_decimal(p, value), c.parsed);
    EXPECT_EQ(value, c.parsed ? c.value : -77);
    EXPECT_STREQ(p, c.rest);

    // The stream reader agrees and leaves the same rest unread.
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    std::fputs(c.text, stream);
    std::rewind(stream);
    int32_t streamed = -77;
    EXPECT_EQ(read_decimal(stream, streamed), c.parsed);
    if (c.parsed) {
        EXPECT_EQ(streamed, c.value);
    }
    char rest[64] = {};
    if (!std::fgets(rest, sizeof rest, stream)) rest[0] = '\0';
    if (c.parsed) {
        EXPECT_STREQ(rest, c.rest);
    }
    std::fclose(stream);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Decimal,
    ::testing::Values(DecimalCase{"12 ; piano", true, 12, " ; piano"}, DecimalCase{"  -3x", true, -3, "x"},
                      DecimalCase{"\t+5", true, 5, ""}, DecimalCase{"2147483647", true, 2147483647, ""},
                      DecimalCase{"2147483648", true, std::numeric_limits<int32_t>::max(), ""},
                      DecimalCase{"-2147483648", true, std::numeric_limits<int32_t>::min(), ""},
                      DecimalCase{"-99999999999999999999999", true, std::numeric_limits<int32_t>::min(), ""},
                      DecimalCase{"4294967308", true, std::numeric_limits<int32_t>::max(), ""},
                      DecimalCase{"abc", false, 0, "abc"}, DecimalCase{"- 4", false, 0, "- 4"},
                      DecimalCase{"", false, 0, ""}));

struct NameCase {
    const char* argument;
    const char* base;
    const char* input;  // with ".wav" as the default extension
    const char* bare;
};

class TarnelNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(TarnelNames, AreDerivedFromTheFileNamePart) {
    const NameCase& c = GetParam();
    EXPECT_EQ(make_base_name(c.argument), c.base);
    EXPECT_EQ(input_name(c.argument, ".wav"), c.input);
    EXPECT_EQ(bare_name(make_base_name(c.argument)), c.bare);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, TarnelNames,
    ::testing::Values(NameCase{"song", "song", "song.wav", "song"},
                      NameCase{"song.live.wav", "song", "song.live.wav", "song"},
                      NameCase{"./song.wav", "./song", "./song.wav", "song"},
                      NameCase{"dir.v2/song", "dir.v2/song", "dir.v2/song.wav", "song"},
                      NameCase{"/music/a.b/song.x.wav", "/music/a.b/song", "/music/a.b/song.x.wav", "song"},
                      NameCase{"C:\\music\\song", "C:\\music\\song", "C:\\music\\song.wav", "C:\\music\\song"},
                      NameCase{"C:song.gs", "C:song", "C:song.gs", "C:song"},
                      NameCase{"dir\\song.wav", "dir\\song", "dir\\song.wav", "dir\\song"},
                      NameCase{"a.b\\song", "a", "a.b\\song", "a"},
                      NameCase{"m/c:x\\song", "m/c:x\\song", "m/c:x\\song.wav", "c:x\\song"},
                      NameCase{"m:n/song", "m:n/song", "m:n/song.wav", "song"}));

TEST(TarnelNames, LengthIsCheckedAgainstTheSlot) {
    EXPECT_NO_THROW(check_name_length(std::string(255, 'a')));
    try {
        check_name_length(std::string(256, 'a'));
        ADD_FAILURE() << "not refused";
    } catch (const char* text) {
        EXPECT_STREQ(text, "File name is longer than 255 characters");
    }
}

class Ini : public ::testing::Test {
protected:
    std::string load(const std::string& text) {
        write_text(dir.file("t.ini"), text);
        ini.set_name(dir.file("t.ini").c_str());
        EXPECT_EQ(ini.load(), 0);
        return records();
    }
    std::string records() const {
        std::string all;
        for (int32_t i = 0; i < ini.count(); ++i) all += std::string(ini.record(i)) + "|";
        return all;
    }
    testsig::TempDir dir;
    hini ini;
};

TEST_F(Ini, MissingFileLeavesTheRecords) {
    load("a=1\n");
    ini.set_name(dir.file("absent.ini").c_str());
    EXPECT_EQ(ini.load(), 1);
    EXPECT_EQ(records(), "a=1|");
}

TEST_F(Ini, LinesAreSplitInto103CharacterPiecesWithoutEmptyLeftovers) {
    const std::string a(103, 'a'), b(150, 'b'), c(206, 'c');
    EXPECT_EQ(load(a + "\n" + b + "\n" + c + "\n\nlast"),
              a + "|" + b.substr(0, 103) + "|" + b.substr(103) + "|" + c.substr(0, 103) + "|" + c.substr(103) + "||last|");
}

TEST_F(Ini, APieceOfALongLineIsReadAsALineOfItsOwn) {
    load("# " + std::string(101, 'y') + "Key=3 ; a comment\n");
    int32_t value = -1;
    ini.get_int("Key", value);
    EXPECT_EQ(value, 3);
    ini.set_int("Key", 4);
    EXPECT_EQ(records(), "# " + std::string(101, 'y') + "|Key=4|");
}

// The name cut at 255 characters is the file the records come from.
// Size is no limit: every line of a large file, and every slice of a long
// one, is a record in its place.
TEST_F(Ini, ALargeFileIsReadWhole) {
    constexpr int32_t lines = 200000;
    const std::string long_line(1000000, 'w');
    std::string text;
    for (int32_t i = 0; i < lines; ++i) text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    text += long_line + "\nLast=7\n";
    write_text(dir.file("t.ini"), text);
    ini.set_name(dir.file("t.ini").c_str());
    ASSERT_EQ(ini.load(), 0);

    const int32_t slices = (static_cast<int32_t>(long_line.size()) + hini::slice_chars - 1) / hini::slice_chars;
    ASSERT_EQ(ini.count(), lines + slices + 1);
    EXPECT_EQ(std::string(ini.record(lines - 1)), "k199999=199999");
    EXPECT_EQ(std::string(ini.record(lines + slices - 1)), long_line.substr(static_cast<size_t>(slices - 1) * hini::slice_chars));
    int32_t value = -1;
    ini.get_int("Last", value);
    EXPECT_EQ(value, 7);
}

// A settings file larger than any can be, in bytes or in the records its
// lines make (each takes 105 bytes, a line feed alone too), is refused whole:
// no records, a text that names it, and a save that leaves it as it was. What
// a rewrite of a file within 16 MiB and 1,048,576 lines can be is read.
std::string refusal_of(const std::string& path) {
    return path + " is larger than a settings file can be (16 MiB, 1048576 lines); it is left as it is";
}

struct BoundCase {
    const char* label;
    int64_t bytes;  // the file's size
    char filler;    // what it is made of
    int32_t result;
};

std::ostream& operator<<(std::ostream& out, const BoundCase& c) { return out << c.label; }

class IniBound : public ::testing::TestWithParam<BoundCase> {};

TEST_P(IniBound, RefusesAFileLargerThanAnySettingsFileAndLeavesItAlone) {
    const BoundCase& c = GetParam();
    testsig::TempDir dir;
    const std::string path = dir.file("tarnel.ini");
    write_text(path, std::string(static_cast<size_t>(c.bytes), c.filler));
    hini ini;
    ini.set_name(path.c_str());
    ASSERT_EQ(ini.load(), c.result);
    if (c.result == 0) {
        EXPECT_EQ(ini.refusal(), nullptr);
        EXPECT_GT(ini.count(), 0);
        return;
    }
    ASSERT_NE(ini.refusal(), nullptr);
    EXPECT_EQ(std::string(ini.refusal()), refusal_of(path));
    EXPECT_EQ(ini.count(), 0);
    ini.set_int("Music Patch", 3);
    EXPECT_EQ(ini.save(), 1);
    EXPECT_EQ(std::filesystem::file_size(path), static_cast<uintmax_t>(c.bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Ini, IniBound,
    ::testing::Values(BoundCase{"sixteen_mebibytes_are_read", hini::file_limit, 'x', 0},
                      BoundCase{"the_most_a_rewrite_writes_is_read", hini::written_limit, 'x', 0},
                      BoundCase{"one_byte_more_is_refused", hini::written_limit + 1, 'x', 2},
                      BoundCase{"the_most_records_are_read", hini::record_limit, '\n', 0},
                      BoundCase{"one_record_more_is_refused", int64_t{hini::record_limit} + 1, '\n', 2}),
    [](const auto& info) { return std::string(info.param.label); });

// A file that grows after its reading began, as when a writer appends to
// it, is read no further than one byte past the bound and refused like any
// file past it.
TEST_F(Ini, AFileThatGrowsWhileItIsReadIsReadNoFurtherThanTheBound) {
    const std::string path = dir.file("tarnel.ini");
    write_text(path, "Music Patch=12\n");
    ini.set_name(path.c_str());
    {
        testsig::ScopedGrowingRead growing(path, std::string(static_cast<size_t>(hini::written_limit), '\0'));
        ASSERT_EQ(ini.load(), 2);
        EXPECT_LE(growing.bytes_read(), static_cast<size_t>(hini::written_limit) + 1);
    }
    ASSERT_NE(ini.refusal(), nullptr);
    EXPECT_EQ(std::string(ini.refusal()), refusal_of(path));
    EXPECT_EQ(ini.count(), 0);
}

TEST_F(Ini, NameLongerThanTheLimitIsCutThere) {
    const std::string folder = dir.path().string() + "/";
    ASSERT_LT(folder.size(), 200u);
    const std::string kept = folder + std::string(255 - folder.size(), 'n');
    write_text(kept, "a=1\n");

    ini.set_name((kept + "-cut.ini").c_str());
    EXPECT_EQ(std::string(ini.name()), kept);
    EXPECT_EQ(ini.load(), 0);
    EXPECT_EQ(records(), "a=1|");
}

// Carriage returns ending a line or a slice of one are dropped, all of them,
// so that no record ends in one and a rewrite reads back as itself; a record
// is a text that ends at its first NUL, so those before a NUL are dropped too.
TEST_F(Ini, CarriageReturnsEndingALineOrASliceAreDropped) {
    EXPECT_EQ(load("a=1\r\nb\rc=2\r\n\r\n"), "a=1|b\rc=2||");
    EXPECT_EQ(load("a=1\r\r\n\r\r"), "a=1||");
    const std::string x(101, 'x');
    EXPECT_EQ(load(x + "\r\ryz\n" + std::string(103, '\r') + "w\n"), x + "|yz||w|");
    EXPECT_EQ(load(std::string("ab\r\0cd\nx\r\r\0\r\n", 13)), "ab|x|");
}

TEST_F(Ini, KeysMatchFromTheFirstCharacterAndNeedAnEqualsSign) {
    load(" Key=1\nKey\nKeyboard=2\nKey=3\n");
    int32_t value = -1;
    ini.get_int("Key", value);
    EXPECT_EQ(value, 2);  // "Keyboard=2" begins with the key
    ini.get_int("Other", value);
    EXPECT_EQ(value, 2);
    load("Key=words\n");
    ini.get_int("Key", value);
    EXPECT_EQ(value, 0);
}

TEST_F(Ini, SetIntRewritesTheFirstMatchOrAppendsWithinTheRecord) {
    load("Key=1 ; note\nKey=2\n");
    ini.set_int("Key", -45);
    ini.set_int("New", 7);
    EXPECT_EQ(records(), "Key=-45|Key=2|New=7|");

    // A number that ends a record at its 103rd character stays in place; one
    // that would pass it, and so be read back as two records, makes the
    // record "key=value".
    const std::string fits = "Key" + std::string(93, ' ') + "=";
    load(fits + "5\n" + "Key" + std::string(94, ' ') + "=5\n");
    ini.set_int("Key", 123456);
    EXPECT_EQ(std::string(ini.record(0)), fits + "123456");
    EXPECT_EQ(std::string(ini.record(0)).size(), 103u);
    load("Key" + std::string(94, ' ') + "=5\n");
    ini.set_int("Key", 123456);
    EXPECT_EQ(records(), "Key=123456|");
    // An appended record is cut to 103 characters.
    ini.set_int(std::string(110, 'z').c_str(), 99);
    EXPECT_EQ(std::string(ini.record(ini.count() - 1)), std::string(103, 'z'));
}

TEST_F(Ini, SaveWritesEveryRecordAndALineFeed) {
    load("a=1\r\n\n" + std::string(150, 'x') + "\n");
    ini.set_int("b", 2);
    ASSERT_EQ(ini.save(), 0);
    EXPECT_EQ(read_text(dir.file("t.ini")), "a=1\n\n" + std::string(103, 'x') + "\n" + std::string(47, 'x') + "\nb=2\n");
    ini.set_name(dir.file("absent/t.ini").c_str());
    EXPECT_EQ(ini.save(), 1);
}

TEST_F(Ini, FailedSaveKeepsTheEarlierFileWhole) {
    load("a=1\n");
    for (int key = 0; key < 20; ++key) ini.set_int(("key number " + std::to_string(key)).c_str(), key);
    int32_t saved = 0;
    {
        testsig::ScopedFileSizeLimit small(64);
        saved = ini.save();
    }
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(read_text(dir.file("t.ini")), "a=1\n");
    EXPECT_EQ(dir.entries(), std::set<std::string>{"t.ini"});
}

TEST(GsDump, EmptyDocumentDumpsOnlyTheHeaderLine) {
    testsig::TempDir dir;
    hfguess gs;
    write_dat(gs, dir.file("x.dat").c_str());
    std::string header = "0        ";
    for (int band = 1; band <= 84; ++band) {
        char column[16];
        std::snprintf(column, sizeof column, "%4d ", band);
        header += column;
    }
    EXPECT_EQ(read_text(dir.file("x.dat")), header + "\n");
    EXPECT_EQ(header.size(), 9u + 84u * 5u);
}

TEST(GsDump, FrameLinesHoldTheTimeAndTheLevels) {
    testsig::TempDir dir;
    hfguess gs;
    gs.step = 22050;
    gs.alloc_frames(2, true);
    gs.frame(1).level[0] = -500;
    gs.frame(1).level[83] = 12;
    write_dat(gs, dir.file("x.dat").c_str());
    const std::string text = read_text(dir.file("x.dat"));
    const size_t second = text.find('\n', text.find('\n') + 1) + 1;
    const std::string line = text.substr(second, text.find('\n', second) - second + 1);
    EXPECT_EQ(line.substr(0, 14), "1.000000 -500 ");
    EXPECT_EQ(line.substr(line.size() - 6), "  12 \n");
    EXPECT_EQ(line.size(), 9u + 84u * 5u + 1u);
    EXPECT_EQ(gs.frames->pos(), 2 * static_cast<int32_t>(sizeof(hguess)));
}

TEST(GsDump, UnwritableFileIsReportedAndLeavesNothing) {
    testsig::TempDir dir;
    hfguess gs;
    std::filesystem::create_directory(dir.file("x.dat"));
    try {
        write_dat(gs, dir.file("x.dat").c_str());
        ADD_FAILURE() << "not reported";
    } catch (const char* text) {
        EXPECT_STREQ(text, "Can't write to .DAT file");
    }
    EXPECT_EQ(dir.entries(), std::set<std::string>{"x.dat"});
    try {
        write_dat(gs, dir.file("absent/x.dat").c_str());
        ADD_FAILURE() << "not reported";
    } catch (const char* text) {
        EXPECT_STREQ(text, "Can't write to .DAT file");
    }
}

TEST(ConsoleOutput, TextsArePrintedAsTheyAre) {
    ::testing::internal::CaptureStdout();
    print_info("100% ");
    print_status("%s%d ");
    print_warning("Time Tick must be in range 7..200");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "100% %s%d WARN: Time Tick must be in range 7..200\n");
    ::testing::internal::CaptureStderr();
    print_alert("The system is unable to open ACM driver. Maybe it is busy.");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "The system is unable to open ACM driver. Maybe it is busy.\n");
}

}  // namespace
