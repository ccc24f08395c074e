/*
 * Checks TKuvoReg, which keeps registry-style keys and values in one REGEDIT4 text file. The
 * StoreTest fixture writes store text under the product section and provides reg_ and the file's
 * path_. The cases cover the store's path, blobs with their "Size" values, raw values, strings and
 * integers in subkeys, and KuvoRegSession, which holds writes until Commit. They also cover how
 * failed, killed, refused and concurrent writes leave the file. The directory checks show that
 * each write uses a lock file and a staging folder beside the store, and only those two names may
 * remain after it.
 */
#include "app/store/kuvo_reg.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "app/store/gen_data.h"
#include "app/store/registry_image.h"
#include "app/store/store_file.h"
#include "engine/hmb.h"
#include "engine/staged_file.h"
#include "store_fixture.h"
#include "support/checks_in_child.h"
#include "support/file_size_limit.h"
#include "support/killed_write.h"

namespace {

using storetest::DwordLine;
using storetest::HexLine;
using storetest::StoreTest;

// The section that holds the product's values, as RegistryImage::find expects it.
constexpr char product_key[] = "HKEY_CURRENT_USER\\Software\\Kestrelvandomires\\KUVO 2.70";

std::vector<uint8_t> contents(const hmb& buffer) { return {buffer.buf(), buffer.buf() + buffer.size()}; }

// A buffer of capacity n holding n copies of byte, with its position where append left it.
hmb filled(int32_t n, uint8_t byte) {
    hmb buffer(n);
    const std::vector<uint8_t> bytes(static_cast<size_t>(n), byte);
    buffer.append(bytes.data(), n);
    return buffer;
}

// "Options" holding the default block and a folder text whose stored length
// (9) runs past the two characters that follow it.
std::string FolderCutShort() {
    // The value is 86 bytes and "Options Size" is 0x56 = 86, so ReadBlob accepts the blob. The
    // failure can only come from record.read running out of text.
    hmb options(2048);
    wGenData().write(options);
    std::vector<uint8_t> bytes(options.buf(), options.buf() + 80);
    for (const int b : {9, 0, 0, 0, int('/'), int('t')}) bytes.push_back(static_cast<uint8_t>(b));
    std::string line = "\"Options\"=hex:";
    char hex[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(hex, sizeof hex, i ? ",%02x" : "%02x", bytes[i]);
        line += hex;
    }
    return line + "\n" + DwordLine("Options Size", "00000056");
}

// What start-up does with "Options": the blob into a buffer, then the record.
bool ReadOptions(TKuvoReg& reg, wGenData& record) {
    // Returns false both for a missing value (ReadBlob returns 0) and for any throw from ReadBlob
    // or from the record's read.
    try {
        hmb buffer(2048);
        if (reg.ReadBlob("Options", buffer) == 0) return false;
        record.read(buffer);
        return true;
    } catch (...) {
        return false;
    }
}

// With XDG_CONFIG_HOME set, the store lies under it. Unset, it falls back to HOME/.config, and
// HOME is set to /root only if it was empty. The saved value is put back only if there was one.
TEST(StorePath, LiesInTheUsersConfigFolder) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string keep = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", "/config/of/user", 1);
    EXPECT_EQ(DefaultStorePath(), "/config/of/user/Kestrelvandomires/kuvo.reg");
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", ::getenv("HOME") ? ::getenv("HOME") : "/root", 1);
    EXPECT_EQ(DefaultStorePath(), std::string(::getenv("HOME")) + "/.config/Kestrelvandomires/kuvo.reg");
    if (saved) ::setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
}

// A missing key makes both reads return 0 without touching buffer or raw. A value of the same name
// under another section does not count.
TEST_F(StoreTest, ReadingFromAMissingKeyReturnsZero) {
    hmb buffer = filled(4, 9);
    uint8_t raw[4] = {1, 2, 3, 4};
    EXPECT_EQ(reg_.ReadBlob("Options", buffer), 0);
    EXPECT_EQ(reg_.ReadBinary("Settings", raw, 4), 0);
    WriteText("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Other]\n\"Options\"=hex:01\n");
    EXPECT_EQ(reg_.ReadBlob("Options", buffer), 0);
    EXPECT_EQ(contents(buffer), std::vector<uint8_t>(4, 9));
    EXPECT_EQ(raw[0], 1);
}

// On an empty store the write creates the header and product section, and adds "Options Size" as a
// dword next to the hex value. Reading back resizes the buffer: capacity 84 despite the 2048 asked
// for, size 84, position 0.
TEST_F(StoreTest, WritingABlobCreatesTheKeyPathWithItsSize) {
    hmb out(2048);
    wGenData().write(out);
    EXPECT_EQ(reg_.WriteBlob("Options", out), 1);
    const std::string text = ReadText();
    EXPECT_EQ(text.rfind("REGEDIT4\n\n" + std::string(storetest::product_section) + "\n", 0), 0u) << text;
    EXPECT_NE(text.find("\"Options Size\"=dword:00000054\n"), std::string::npos);
    EXPECT_NE(text.find("\"Options\"=hex:1d,00,00,00,01,00,01,01,01,01,00,01,01,00,"), std::string::npos);
    hmb in(2048);
    ASSERT_EQ(reg_.ReadBlob("Options", in), 1);
    EXPECT_EQ(in.capacity(), 84);
    EXPECT_EQ(in.size(), 84);
    EXPECT_EQ(in.pos(), 0);
    EXPECT_EQ(contents(in), contents(out));
}

struct BlobCase {
    const char* what;
    std::string lines;
    // The length ReadBlob must give back, or 0 when it must throw.
    int32_t accepted_length;  // 0: refused
};

// A blob is taken only if both values exist with the right types and the size parses, lies in
// 1..65536 and equals the value's length. For example, 4000000000, 65537 and 0 are refused, and 1
// and 65536 are taken.
TEST_F(StoreTest, ABlobIsTakenOnlyWhenItsSizeIsInRangeAndIsItsLength) {
    const std::vector<BlobCase> cases = {
        {"size without its value", DwordLine("B Size", "00000004"), 0},
        {"value without its size", HexLine("B", 4), 0},
        {"size of another type", HexLine("B", 4) + "\"B Size\"=\"4\"\n", 0},
        {"value of another type", DwordLine("B", "00000004") + DwordLine("B Size", "00000004"), 0},
        {"string value", "\"B\"=\"abcd\"\n" + DwordLine("B Size", "00000004"), 0},
        {"size 0", "\"B\"=hex:\n" + DwordLine("B Size", "00000000"), 0},
        {"size 4000000000", HexLine("B", 4) + DwordLine("B Size", "ee6b2800"), 0},
        {"size above 65536", HexLine("B", 65537) + DwordLine("B Size", "00010001"), 0},
        {"value longer than its size", HexLine("B", 5) + DwordLine("B Size", "00000004"), 0},
        {"value shorter than its size", HexLine("B", 3) + DwordLine("B Size", "00000004"), 0},
        {"size line that does not parse", HexLine("B", 4) + DwordLine("B Size", "0000000g"), 0},
        {"one byte", HexLine("B", 1, "7f") + DwordLine("B Size", "00000001"), 1},
        {"65536 bytes", HexLine("B", 65536, "7f") + DwordLine("B Size", "00010000"), 65536},
        {"twenty bytes", HexLine("B", 20, "7f") + DwordLine("B Size", "00000014"), 20},
    };
    // A refusal must throw and leave the eight 0x11 bytes. An accepted blob replaces the buffer
    // with a capacity equal to its length.
    for (const BlobCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteStore(c.lines);
        hmb buffer = filled(8, 0x11);
        if (c.accepted_length == 0) {
            EXPECT_THROW(reg_.ReadBlob("B", buffer), ERegistryException);
            EXPECT_EQ(contents(buffer), std::vector<uint8_t>(8, 0x11));
        } else {
            EXPECT_EQ(reg_.ReadBlob("B", buffer), 1);
            EXPECT_EQ(buffer.size(), c.accepted_length);
            EXPECT_EQ(buffer.capacity(), c.accepted_length);
            EXPECT_EQ(buffer.pos(), 0);
            EXPECT_EQ(contents(buffer), std::vector<uint8_t>(static_cast<size_t>(c.accepted_length), 0x7f));
        }
    }
}

// With the key present, a missing value returns 1 and leaves raw alone. A 3-byte value fills only
// raw[0..2]. A value longer than the buffer, or a dword, throws. raw[3] still 0x11 afterwards
// shows "Long" wrote nothing.
TEST_F(StoreTest, ARawValueFillsOnlyItsLengthAndAMissingOneLeavesTheBuffer) {
    WriteStore(HexLine("Short", 3, "aa") + HexLine("Long", 9, "aa") + DwordLine("Number", "00000001") + HexLine("Exact", 8, "bb"));
    uint8_t raw[8];
    std::memset(raw, 0x11, sizeof raw);
    EXPECT_EQ(reg_.ReadBinary("Missing", raw, 8), 1);
    EXPECT_EQ(std::vector<uint8_t>(raw, raw + 8), std::vector<uint8_t>(8, 0x11));
    EXPECT_EQ(reg_.ReadBinary("Short", raw, 8), 1);
    EXPECT_EQ(std::vector<uint8_t>(raw, raw + 8), (std::vector<uint8_t>{0xaa, 0xaa, 0xaa, 0x11, 0x11, 0x11, 0x11, 0x11}));
    EXPECT_THROW(reg_.ReadBinary("Long", raw, 8), ERegistryException);
    EXPECT_THROW(reg_.ReadBinary("Number", raw, 8), ERegistryException);
    EXPECT_EQ(raw[3], 0x11);
    EXPECT_EQ(reg_.ReadBinary("Exact", raw, 8), 1);
    EXPECT_EQ(std::vector<uint8_t>(raw, raw + 8), std::vector<uint8_t>(8, 0xbb));
}

// Each damaged "Options" must fail to load and leave the record writing the same bytes as the
// defaults. The next WriteBlob then gives an 84-byte value with size 84, keeps "Dir", and loads
// again. The ten-megabyte case is far past the 65536 bound.
TEST_F(StoreTest, ADamagedOptionsValueGivesTheDefaultsAndTheNextWriteIsWhole) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"cut short", HexLine("Options", 40, "01") + DwordLine("Options Size", "00000028")},
        {"size of 4000000000", HexLine("Options", 84, "01") + DwordLine("Options Size", "ee6b2800")},
        {"value of another type", "\"Options\"=\"1d000000\"\n" + DwordLine("Options Size", "00000054")},
        {"line that does not parse", "\"Options\"=hex:1d,00,00,zz,\n" + DwordLine("Options Size", "00000054")},
        {"ten megabytes", HexLine("Options", 10u << 20, "01") + DwordLine("Options Size", "00a00000")},
        {"folder text cut short", FolderCutShort()},
    };
    for (const auto& [what, lines] : cases) {
        SCOPED_TRACE(what);
        WriteStore("\"Dir\"=\"/opt/kuvo\"\n" + lines);
        wGenData record;
        EXPECT_FALSE(ReadOptions(reg_, record));
        hmb defaults(2048);
        wGenData().write(defaults);
        hmb written(2048);
        record.write(written);
        EXPECT_EQ(contents(written), contents(defaults));
        ASSERT_EQ(reg_.WriteBlob("Options", written), 1);
        const RegistryImage image = RegistryImage::parse(ReadText());
        ASSERT_NE(image.find(product_key, "Options"), nullptr);
        EXPECT_EQ(image.find(product_key, "Options")->bytes.size(), 84u);
        EXPECT_EQ(image.find(product_key, "Options Size")->dword, 84u);
        EXPECT_EQ(image.find(product_key, "Dir")->text, "/opt/kuvo");
        wGenData again;
        EXPECT_TRUE(ReadOptions(reg_, again));
    }
}

// A write keeps other sections, values of unknown types, and a line that is no value at all.
// Passing "" as the subkey reads from the product key itself.
TEST_F(StoreTest, RewritingKeepsEverythingElseInTheFile) {
    WriteText(
        "REGEDIT4\n\n"
        "[HKEY_CURRENT_USER\\Software\\Someone Else]\n"
        "\"Theirs\"=dword:00000001\n\n" +
        std::string(storetest::product_section) + "\n" +
        "\"Dir\"=\"/usr/share/kuvo\"\n"
        "\"Unknown\"=hex(2):25,00\n"
        "what a user typed\n");
    hmb out = filled(4, 1);
    ASSERT_EQ(reg_.WriteBlob("Equalizer Data", out), 1);
    const std::string text = ReadText();
    for (const char* line : {"[HKEY_CURRENT_USER\\Software\\Someone Else]\n", "\"Theirs\"=dword:00000001\n", "\"Dir\"=\"/usr/share/kuvo\"\n",
                             "\"Unknown\"=hex(2):25,00\n", "what a user typed\n", "\"Equalizer Data\"=hex:01,01,01,01\n",
                             "\"Equalizer Data Size\"=dword:00000004\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(reg_.ReadString("", "Dir"), "/usr/share/kuvo");
}

// Subkeys become sections below the product key. An integer is a dword, so -20 is stored as its
// two's complement ffffffec. Reading a value as the other type, a missing name or a missing subkey
// gives nullopt.
TEST_F(StoreTest, TheMainWindowKeyHoldsStringsAndIntegers) {
    reg_.WriteInteger("MainWindow", "Left", -20);
    reg_.WriteString("MainWindow", "OpenDialog.FileName", "/music/a \"b\".wav");
    reg_.WriteString("MainWindow", "Item0", "x");
    EXPECT_EQ(reg_.ReadInteger("MainWindow", "Left"), -20);
    EXPECT_EQ(reg_.ReadString("MainWindow", "OpenDialog.FileName"), "/music/a \"b\".wav");
    EXPECT_EQ(reg_.ReadString("MainWindow", "Left"), std::nullopt);
    EXPECT_EQ(reg_.ReadInteger("MainWindow", "OpenDialog.FileName"), std::nullopt);
    EXPECT_EQ(reg_.ReadInteger("MainWindow", "Top"), std::nullopt);
    EXPECT_EQ(reg_.ReadString("Other", "Item0"), std::nullopt);
    reg_.EraseValue("MainWindow", "Item0");
    EXPECT_EQ(reg_.ReadString("MainWindow", "Item0"), std::nullopt);
    EXPECT_NE(ReadText().find("[HKEY_CURRENT_USER\\Software\\Kestrelvandomires\\KUVO 2.70\\MainWindow]\n\"Left\"=dword:ffffffec\n"),
              std::string::npos);
}

// Inside a session, writes show in reads but not in the file. Leaving the scope without Commit
// leaves the file as it was. Commit returns "" on success and writes both values while keeping the
// earlier "Kept".
TEST_F(StoreTest, ASessionWritesOnceAtItsCommitAndDropsWhatItDidNotCommit) {
    WriteStore(DwordLine("Kept", "00000001"));
    const std::string before = ReadText();
    {
        KuvoRegSession session(reg_);
        reg_.WriteInteger("MainWindow", "Left", 5);
        reg_.WriteBlob("Options", filled(84, 2));
        EXPECT_EQ(ReadText(), before);
        EXPECT_EQ(reg_.ReadInteger("MainWindow", "Left"), 5);
    }
    EXPECT_EQ(ReadText(), before);
    KuvoRegSession session(reg_);
    reg_.WriteInteger("MainWindow", "Left", 5);
    reg_.WriteBlob("Options", filled(84, 2));
    EXPECT_EQ(session.Commit(), "");
    EXPECT_EQ(reg_.ReadInteger("MainWindow", "Left"), 5);
    hmb in;
    EXPECT_EQ(reg_.ReadBlob("Options", in), 1);
    EXPECT_EQ(reg_.ReadInteger("", "Kept"), 1);
}

// A 64-byte file-size limit is far below the new file, so the write fails. The exception names the
// path, and Commit returns text starting with the refusal words. Afterwards the file, the
// directory entries and the store's folder (only kuvo.reg and kuvo.reg.lock) are as before.
TEST_F(StoreTest, AWriteThatCannotFinishLeavesTheEarlierFileAndSaysWhy) {
    WriteStore(HexLine("Options", 84, "01") + DwordLine("Options Size", "00000054"));
    const std::string before = ReadText();
    const auto entries_before = dir_.entries();
    {
        testsig::ScopedFileSizeLimit limit(64);
        try {
            reg_.WriteBlob("Options", filled(84, 2));
            ADD_FAILURE() << "the write passed";
        } catch (const ERegistryException& e) {
            EXPECT_NE(std::string(e.what()).find(path_), std::string::npos) << e.what();
        }
        KuvoRegSession session(reg_);
        reg_.WriteInteger("MainWindow", "Left", 1);
        const std::string text = session.Commit();
        EXPECT_EQ(text.rfind("Can not write the program store " + path_, 0), 0u) << text;
    }
    EXPECT_EQ(ReadText(), before);
    EXPECT_EQ(dir_.entries(), entries_before);
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path() / "Kestrelvandomires")) names.insert(entry.path().filename());
    EXPECT_EQ(names, (std::set<std::string>{"kuvo.reg", "kuvo.reg.lock"}));
}

// A program killed at its file-size limit while it wrote the store leaves
// its staging folder; the next write of the store takes it away.
TEST_F(StoreTest, AWriteKilledPartWayLeavesAFolderThatTheNextWriteClears) {
    // The killed write leaves a third entry, its staging folder. The next WriteBlob removes it and
    // stores the 3s.
    WriteStore(HexLine("Options", 84, "01") + DwordLine("Options Size", "00000054"));
    const std::string before = ReadText();
    const auto names = [this] {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path() / "Kestrelvandomires"))
            found.insert(entry.path().filename());
        return found;
    };
    ASSERT_TRUE(testsig::killed_at_file_size(64, [this] { reg_.WriteBlob("Options", filled(84, 2)); }));
    EXPECT_EQ(ReadText(), before);
    ASSERT_EQ(names().size(), 3u);
    reg_.WriteBlob("Options", filled(84, 3));
    EXPECT_EQ(names(), (std::set<std::string>{"kuvo.reg", "kuvo.reg.lock"}));
    hmb options;
    ASSERT_EQ(reg_.ReadBlob("Options", options), 1);
    EXPECT_EQ(contents(options), std::vector<uint8_t>(84, 3));
}

// A program killed while its staging folder was still empty (just made, or
// after the rename) leaves that folder; the next write of the store takes it
// away.
TEST_F(StoreTest, AnEmptyStagingFolderBesideTheStoreGoesWithTheNextWrite) {
    WriteStore(DwordLine("Kept", "00000001"));
    const std::filesystem::path folder = dir_.path() / "Kestrelvandomires";
    // The folder carries staging_folder_prefix, which is how a write finds it. WriteInteger
    // outside a session writes at once and clears it.
    ASSERT_EQ(::mkdir((folder / (std::string(staging_folder_prefix) + "k1lled")).c_str(), 0700), 0);
    reg_.WriteInteger("MainWindow", "Left", 1);
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
    EXPECT_EQ(names, (std::set<std::string>{"kuvo.reg", "kuvo.reg.lock"}));
    EXPECT_EQ(reg_.ReadInteger("MainWindow", "Left"), std::optional<int32_t>(1));
}

// Root writes into any folder: the write runs as nobody then, who may read
// the store but not write its folder, a folder of root's.
TEST_F(StoreTest, AFolderThatCannotBeWrittenLeavesTheEarlierFileAndSaysWhy) {
    WriteStore(DwordLine("Kept", "00000001"));
    const std::string before = ReadText();
    const std::string folder = dir_.file("Kestrelvandomires");
    // The store is left readable by others and the folder read-only, so the child running as
    // nobody can read but cannot stage. The folder is made writable again afterwards so the
    // fixture can remove it.
    ASSERT_EQ(::chmod(path_.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    testsig::check_in_child(
        [&] {
            KuvoRegSession session(reg_);
            reg_.WriteInteger("MainWindow", "Left", 1);
            const std::string text = session.Commit();
            EXPECT_NE(text.find(path_), std::string::npos) << text;
        },
        testsig::checks_run_as_nobody());
    ::chmod(folder.c_str(), 0700);
    EXPECT_EQ(ReadText(), before);
}

// A directory at the store's path opens no key: ReadBlob returns 0 and WriteBlob returns 0.
// WriteInteger throws the same refusal that WriteRefusal reports, with EINVAL's text. The
// directory stays.
TEST_F(StoreTest, AnUnreadableStoreOpensNoKeyAndRefusesToBeWrittenOver) {
    std::filesystem::create_directories(path_);  // a folder where the file should be
    hmb buffer;
    EXPECT_EQ(reg_.ReadBlob("Options", buffer), 0);
    EXPECT_EQ(reg_.WriteBlob("Options", filled(84, 1)), 0);
    KuvoRegSession session(reg_);
    // The refusal tells of the write it stops, with the reason the file could not be read.
    const std::string refusal = "Can not write the program store " + path_ + ": " + std::strerror(EINVAL);
    EXPECT_EQ(session.WriteRefusal(), refusal);
    try {
        reg_.WriteInteger("MainWindow", "Left", 1);
        ADD_FAILURE() << "the write passed";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.what(), refusal);
    }
    EXPECT_TRUE(std::filesystem::is_directory(path_));
}

// A pipe is refused without waiting for a writer, and a file larger than the
// store's bound without reading it; neither is written over.
TEST_F(StoreTest, APipeOrAFileBeyondTheBoundIsNotReadNorWrittenOver) {
    struct Case {
        const char* label;
        void (*make)(const std::string& path);
        // The errno whose text must end the refusal.
        int reason;
    };
    const Case cases[] = {
        {"named_pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, EINVAL},
        {"one_byte_past_the_bound",
         [](const std::string& path) {
             std::ofstream(path, std::ios::binary) << "REGEDIT4\n";
             std::filesystem::resize_file(path, store_file_limit + 1);
         },
         EFBIG},
    };
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
    // Each case first removes what the last one made. After the loop the oversized file still has
    // its size, so nothing wrote over it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove(path_);
        c.make(path_);
        KuvoRegSession session(reg_);
        EXPECT_EQ(session.WriteRefusal(), "Can not write the program store " + path_ + ": " + std::strerror(c.reason));
    }
    EXPECT_EQ(std::filesystem::file_size(path_), store_file_limit + 1);
}

TEST_F(StoreTest, AReadableStoreRefusesNoWrite) {
    WriteStore(DwordLine("Kept", "00000001"));
    KuvoRegSession session(reg_);
    EXPECT_EQ(session.WriteRefusal(), "");
}

// Two forked children each commit 30 sessions. Child k writes an "Options" of 84 + 1000·k bytes of
// k + 1, plus the other two values. A failed Commit makes it exit with 1, and _exit skips the exit
// handlers inherited from the test process.
TEST_F(StoreTest, TwoProgramsWritingAtOnceLeaveOneWholeFileOfOneOfThem) {
    constexpr int rounds = 30;
    pid_t children[2];
    for (int k = 0; k < 2; ++k) {
        children[k] = ::fork();
        ASSERT_GE(children[k], 0);
        if (children[k] == 0) {
            TKuvoReg reg(path_);
            reg.SetProductKey();
            const int32_t length = 84 + 1000 * k;
            for (int round = 0; round < rounds; ++round) {
                KuvoRegSession session(reg);
                reg.WriteBlob("Options", filled(length, static_cast<uint8_t>(k + 1)));
                reg.WriteBlob("Equalizer Data", filled(4, static_cast<uint8_t>(k + 1)));
                reg.WriteInteger("MainWindow", "Writer", k + 1);
                if (!session.Commit().empty()) ::_exit(1);
            }
            ::_exit(0);
        }
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // "Writer" names the last committer, and the other two values must come from that same child.
    // A file mixing both would fail here.
    const int32_t writer = reg_.ReadInteger("MainWindow", "Writer").value_or(0);
    ASSERT_TRUE(writer == 1 || writer == 2);
    hmb options, equalizer;
    ASSERT_EQ(reg_.ReadBlob("Options", options), 1);
    ASSERT_EQ(reg_.ReadBlob("Equalizer Data", equalizer), 1);
    EXPECT_EQ(contents(options), std::vector<uint8_t>(static_cast<size_t>(84 + 1000 * (writer - 1)), static_cast<uint8_t>(writer)));
    EXPECT_EQ(contents(equalizer), std::vector<uint8_t>(4, static_cast<uint8_t>(writer)));
}

}  // namespace
