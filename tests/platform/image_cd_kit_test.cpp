/*
 * Checks the disc-image CD kit and the loader around it. One set of tests drives an ImageCdKit
 * built from an in-memory CdImage, covering its table of contents, its single drive, its frame
 * reads with injected faults and its call counts. A second set feeds text to
 * ParseCdImageDescription and files to LoadImageCdKit. A last set checks that the library-wide
 * CdKit calls pick a borrowed kit or the image named by the environment. The frame reads take an
 * audio file that is either a MemoryFile or a file written into a TempDir.
 */
#include "platform/cd/image_cd_kit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "platform/cd/cd_image_description.h"
#include "platform/user_alert/user_alert.h"
#include "support/doubles/memory_file.h"
#include "support/temp_dir.h"

namespace {

// Bytes in one raw audio frame; buffer capacities and read sizes below are whole multiples of it.
constexpr uint32_t kFrame = 2352;

// Two tracks and a lead-out whose LBA values show up byte for byte in the expected table below.
CdImage TwoTracks() {
    CdImage image;
    image.tracks = {{1, 0, false}, {2, 1000, true}};
    image.leadOut = 5000;
    return image;
}

std::vector<uint8_t> Frames(uint32_t count) {
    std::vector<uint8_t> bytes(size_t{count} * kFrame);
    // 253 shares no factor with 2352, so the pattern starts at a different phase in every frame. A
    // read from the wrong address therefore cannot match the expected bytes by chance.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i % 253);
    return bytes;
}

// Addressing 0 is the setting under which ReadToc answers; 1 makes it fail, as the next tests
// show.
CdHandle OpenLba(ImageCdKit& kit) {
    const CdHandle drive = kit.OpenDrive(CdDriveRequest{});
    kit.SetParam(drive, kCdParamTocAddressing, 0);
    return drive;
}

TEST(ImageCdKit, GivesTheTableOfContentsInLbaForm) {
    ImageCdKit kit(TwoTracks(), nullptr);
    const CdHandle drive = OpenLba(kit);
    ASSERT_NE(drive, 0u);
    CdToc toc = {};
    ASSERT_EQ(kit.ReadToc(drive, toc), 1);
    const std::vector<uint8_t> head(toc, toc + 4 + 3 * 8);
    // The length 26 counts the 4-byte head plus three 8-byte descriptors, less the 2 length bytes.
    // The addresses are big-endian: 1000 is 0x03E8 and 5000 is 0x1388.
    const std::vector<uint8_t> expected = {
        0, 26, 1, 2,                              // length, first and last track
        0, 0x10, 1, 0, 0, 0, 0, 0,                // track 1 at 0
        0, 0x14, 2, 0, 0, 0, 0x03, 0xE8,          // data track 2 at 1000
        0, 0x10, 0xAA, 0, 0, 0, 0x13, 0x88};      // lead-out at 5000
    EXPECT_EQ(head, expected);
    // The byte past the lead-out descriptor stays 0, so nothing is written beyond the last entry.
    EXPECT_EQ(toc[4 + 3 * 8], 0);
}

TEST(ImageCdKit, GivesTheTableOfContentsOnlyAfterAskingForLba) {
    ImageCdKit kit(TwoTracks(), nullptr);
    const CdHandle drive = kit.OpenDrive(CdDriveRequest{});
    CdToc toc = {};
    // A freshly opened drive refuses the table until addressing 0 is set explicitly, even though 0
    // is also what OpenLba sets.
    EXPECT_EQ(kit.ReadToc(drive, toc), 0);
    kit.SetParam(drive, kCdParamTocAddressing, 1);
    EXPECT_EQ(kit.ReadToc(drive, toc), 0);
    kit.SetParam(drive, kCdParamTocAddressing, 0);
    EXPECT_EQ(kit.ReadToc(drive, toc), 1);
}

TEST(ImageCdKit, RawTableIsGivenAsItStands) {
    CdImage image;
    // With rawToc filled, the track list is ignored and the bytes are copied into the table
    // unchanged.
    image.rawToc.assign(900, 0x77);
    ImageCdKit kit(image, nullptr);
    const CdHandle drive = OpenLba(kit);
    CdToc toc = {};
    ASSERT_EQ(kit.ReadToc(drive, toc), 1);
    EXPECT_EQ(std::vector<uint8_t>(toc, toc + kCdTocBytes), std::vector<uint8_t>(kCdTocBytes, 0x77));
}

TEST(ImageCdKit, ListsOneDriveThatOpensOnlyAsListed) {
    ImageCdKit kit(TwoTracks(), nullptr);
    CdDriveList list;
    list.capacity = kCdDriveListCapacity;
    kit.ListDrives(list);
    ASSERT_EQ(list.count, 1);
    EXPECT_STREQ(list.entries[0].identification, "Kuvo image drive");
    // Only the listed adapter and a current request version open; adapter 1 and version 0 each
    // give the null handle 0.
    CdDriveRequest wrong;
    wrong.adapter = 1;
    EXPECT_EQ(kit.OpenDrive(wrong), 0u);
    CdDriveRequest oldVersion;
    oldVersion.version = 0;
    EXPECT_EQ(kit.OpenDrive(oldVersion), 0u);
    EXPECT_NE(kit.OpenDrive(CdDriveRequest{}), 0u);
}

TEST(ImageCdKit, InjectedFaultsHideTheDriveOrTheTable) {
    CdImage image = TwoTracks();
    // noDrive empties the drive list and also makes OpenDrive fail.
    image.noDrive = true;
    ImageCdKit none(image, nullptr);
    CdDriveList list;
    list.capacity = kCdDriveListCapacity;
    none.ListDrives(list);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(none.OpenDrive(CdDriveRequest{}), 0u);

    image = TwoTracks();
    // tocFails leaves the drive openable but makes ReadToc return 0.
    image.tocFails = true;
    ImageCdKit noToc(image, nullptr);
    CdToc toc = {};
    EXPECT_EQ(noToc.ReadToc(OpenLba(noToc), toc), 0);
}

TEST(ImageCdKit, ReadsFramesByAddressWithItsFaults) {
    CdImage image = TwoTracks();
    // A read starting at frame 4 fails twice before it succeeds. A read starting at frame 8
    // delivers only 3 frames.
    image.failingReads = {{4, 2}};
    image.shortReads = {{8, 3}};
    const std::vector<uint8_t> audio = Frames(20);
    // The kit takes ownership of the 20-frame audio file.
    ImageCdKit kit(image, std::make_unique<MemoryFile>(audio));
    const CdHandle drive = OpenLba(kit);
    auto buffer = NewCdReadBuffer(5);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->capacity, 5 * kFrame);
    const auto read = [&](uint32_t at, uint32_t frames) {
        buffer->startAddress = at;
        buffer->frameCount = frames;
        return kit.ReadAudio(drive, *buffer);
    };

    ASSERT_EQ(read(2, 5), 1);
    EXPECT_EQ(buffer->frameCount, 5u);
    EXPECT_EQ(buffer->bytesRead, 5 * kFrame);
    EXPECT_EQ(std::vector<uint8_t>(buffer->data.begin(), buffer->data.end()),
              std::vector<uint8_t>(audio.begin() + 2 * kFrame, audio.begin() + 7 * kFrame));
    // The first two reads at 4 use up its two injected failures, so the third one succeeds.
    EXPECT_EQ(read(4, 5), 0);
    EXPECT_EQ(read(4, 5), 0);
    EXPECT_EQ(read(4, 5), 1);
    EXPECT_EQ(read(8, 5), 1);
    // frameCount is reduced to what was delivered: 3 of the 5 asked for.
    EXPECT_EQ(buffer->frameCount, 3u);
    // Past the audio file, or more than the buffer holds.
    EXPECT_EQ(read(16, 5), 0);
    // Six frames exceed the buffer's capacity of five.
    EXPECT_EQ(read(0, 6), 0);
    // drive + 1 is a handle the kit never handed out.
    EXPECT_EQ(kit.ReadAudio(drive + 1, *buffer), 0);
    // The read on a handle it never gave is not counted.
    EXPECT_EQ(kit.Counts().reads, 7);
}

TEST(ImageCdKit, CountsStartsOpensAndCloses) {
    ImageCdKit kit(TwoTracks(), nullptr);
    // Load and Unload are counted apart from OpenDrive and CloseDrive. OpenDrives gives how many
    // handles are open now.
    kit.Load();
    const CdHandle drive = kit.OpenDrive(CdDriveRequest{});
    EXPECT_EQ(kit.OpenDrives(), 1);
    kit.CloseDrive(drive);
    kit.Unload();
    const CdImageCounts counts = kit.Counts();
    EXPECT_EQ(counts.loads, 1);
    EXPECT_EQ(counts.unloads, 1);
    EXPECT_EQ(counts.opens, 1);
    EXPECT_EQ(counts.closes, 1);
    EXPECT_EQ(kit.OpenDrives(), 0);
}

TEST(CdImageDescription, ParsesEveryStatement) {
    // Covers a comment line, a blank line, a trailing comment, first tracks numbered from 2, the
    // data flag, and every fault kind.
    const std::string text =
        "# a test disc\n"
        "audio disc.raw\n"
        "\n"
        "track 2 0\n"
        "track 3 1200   # second\n"
        "track 4 9000 data\n"
        "leadout 20000\n"
        "fault read 150 2\n"
        "fault short 26 10\n"
        "fault toc\n"
        "fault nodrive\n";
    CdImage image;
    std::string audio;
    int line = -1;
    ASSERT_TRUE(ParseCdImageDescription(text, image, audio, line));
    // line starts at -1 here, and a successful parse sets it to 0.
    EXPECT_EQ(line, 0);
    EXPECT_EQ(audio, "disc.raw");
    ASSERT_EQ(image.tracks.size(), 3u);
    EXPECT_EQ(image.tracks[0].number, 2);
    EXPECT_EQ(image.tracks[1].start, 1200u);
    EXPECT_FALSE(image.tracks[1].data);
    EXPECT_TRUE(image.tracks[2].data);
    EXPECT_EQ(image.leadOut, 20000u);
    ASSERT_EQ(image.failingReads.size(), 1u);
    EXPECT_EQ(image.failingReads[0].address, 150u);
    EXPECT_EQ(image.failingReads[0].value, 2u);
    ASSERT_EQ(image.shortReads.size(), 1u);
    EXPECT_EQ(image.shortReads[0].value, 10u);
    EXPECT_TRUE(image.tocFails);
    EXPECT_TRUE(image.noDrive);
}

struct BadLine {
    const char* name;
    const char* text;
};

// Lets gtest print a case by its name instead of by its raw bytes.
void PrintTo(const BadLine& c, std::ostream* out) { *out << c.name; }

class CdImageDescriptionBad : public testing::TestWithParam<BadLine> {};

TEST_P(CdImageDescriptionBad, NamesTheLine) {
    CdImage image;
    std::string audio;
    int line = 0;
    EXPECT_FALSE(ParseCdImageDescription(std::string("track 1 0\n") + GetParam().text + "\n", image, audio, line));
    EXPECT_EQ(line, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CdImageDescriptionBad,
    testing::Values(BadLine{"UnknownStatement", "disc 1"}, BadLine{"TrackOutOfOrder", "track 3 100"},
                    BadLine{"TrackRepeated", "track 1 100"}, BadLine{"TrackKind", "track 2 100 audio"},
                    BadLine{"NegativeAddress", "track 2 -5"}, BadLine{"AddressTooLarge", "leadout 4294967296"},
                    BadLine{"NotANumber", "leadout 12ab"}, BadLine{"MissingValue", "leadout"},
                    BadLine{"ExtraWord", "leadout 5 6"}, BadLine{"UnknownFault", "fault drive"},
                    BadLine{"FaultWithoutCount", "fault read 5"}, BadLine{"AudioWithoutPath", "audio"}),
    [](const auto& info) { return info.param.name; });

TEST(CdImageDescription, TrackNumbersStayBelow100) {
    std::string text;
    // Tracks 1 to 99, each starting 10 frames after the one before, all in order.
    for (int n = 1; n <= 99; ++n) text += "track " + std::to_string(n) + " " + std::to_string(n * 10) + "\n";
    CdImage image;
    std::string audio;
    int line = 0;
    ASSERT_TRUE(ParseCdImageDescription(text, image, audio, line));
    EXPECT_EQ(image.tracks.size(), 99u);
    // A 100th track is refused, and line names its line, 100. Track 0 is refused as well.
    EXPECT_FALSE(ParseCdImageDescription(text + "track 100 2000\n", image, audio, line));
    EXPECT_EQ(line, 100);
    EXPECT_FALSE(ParseCdImageDescription("track 0 0\n", image, audio, line));
}

TEST(LoadImageCdKit, AudioPathIsTakenBesideTheDescription) {
    testsig::TempDir dir;
    const std::vector<uint8_t> audio = Frames(3);
    testsig::write_bytes(dir.file("disc.raw"), audio);
    const std::string text = "audio disc.raw\ntrack 1 0\nleadout 3\n";
    testsig::write_bytes(dir.file("disc.txt"), std::vector<uint8_t>(text.begin(), text.end()));
    // Starts non-empty so the test shows a successful load clears the text.
    std::string failure = "earlier";
    const auto kit = LoadImageCdKit(dir.file("disc.txt").c_str(), failure);
    ASSERT_NE(kit, nullptr) << failure;
    EXPECT_EQ(failure, "");
    const CdHandle drive = OpenLba(*kit);
    auto buffer = NewCdReadBuffer(3);
    buffer->frameCount = 3;
    ASSERT_EQ(kit->ReadAudio(drive, *buffer), 1);
    // The three frames come from disc.raw, resolved against the description's folder rather than
    // the working directory.
    EXPECT_EQ(buffer->data, audio);
}

// A description that cannot serve gives no kit and a text naming the file.
// A device or a pipe is refused without a read (a read of /dev/zero never
// ends, an open of a pipe waits for a writer), and so is a file larger than
// any description of a disc, even one that would parse.
struct RefusedDescription {
    const char* label;
    // Each case builds its path inside the test's own TempDir, so cases do not share files.
    std::string (*make)(const testsig::TempDir& dir);  // the path to load
    const char* says;                                   // after the path
};

std::ostream& operator<<(std::ostream& out, const RefusedDescription& c) { return out << c.label; }

class LoadRefused : public ::testing::TestWithParam<RefusedDescription> {};

TEST_P(LoadRefused, GivesNoKitAndATextNamingTheFile) {
    const RefusedDescription& c = GetParam();
    testsig::TempDir dir;
    const std::string path = c.make(dir);
    std::string failure;
    EXPECT_EQ(LoadImageCdKit(path.c_str(), failure), nullptr);
    // The message is the fixed prefix, the path as given, then the case's reason.
    EXPECT_EQ(failure, "The CD image description " + path + c.says);
}

std::string Written(const testsig::TempDir& dir, const std::string& text) {
    testsig::write_bytes(dir.file("disc.txt"), std::vector<uint8_t>(text.begin(), text.end()));
    return dir.file("disc.txt");
}

// A description that parses, made one byte longer than the bound with a comment.
std::string PaddedTo(const testsig::TempDir& dir, uint64_t bytes) {
    // This prefix is 23 characters. Adding bytes - 24 'x' characters and the closing newline makes
    // the file exactly bytes long, so bytes must be at least 24.
    std::string text = "track 1 0\nleadout 100\n#";
    text.append(bytes - text.size() - 1, 'x');
    return Written(dir, text + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Descriptions, LoadRefused,
    ::testing::Values(
        RefusedDescription{"missing", [](const testsig::TempDir& dir) { return dir.file("none.txt"); },
                           " can not be read: No such file or directory"},
        RefusedDescription{"bad_statement",
                           [](const testsig::TempDir& dir) { return Written(dir, "track 1 0\nnonsense\n"); },
                           " has a bad statement in line 2"},
        RefusedDescription{"endless_device", [](const testsig::TempDir&) { return std::string("/dev/zero"); },
                           " is not a regular file"},
        RefusedDescription{"random_device", [](const testsig::TempDir&) { return std::string("/dev/urandom"); },
                           " is not a regular file"},
        RefusedDescription{"named_pipe",
                           [](const testsig::TempDir& dir) {
                               ::mkfifo(dir.file("disc.txt").c_str(), 0600);
                               return dir.file("disc.txt");
                           },
                           " is not a regular file"},
        RefusedDescription{"folder", [](const testsig::TempDir& dir) { return dir.path().string(); },
                           " is not a regular file"},
        RefusedDescription{"one_byte_past_a_mebibyte",
                           [](const testsig::TempDir& dir) { return PaddedTo(dir, kCdImageDescriptionLimit + 1); },
                           " is larger than 1 MiB"},
        RefusedDescription{"two_mebibytes",
                           [](const testsig::TempDir& dir) { return PaddedTo(dir, 2 * kCdImageDescriptionLimit); },
                           " is larger than 1 MiB"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(LoadImageCdKit, ADescriptionOfExactlyTheBoundIsRead) {
    testsig::TempDir dir;
    std::string failure;
    // A file exactly at the limit is accepted, so the bound is inclusive.
    EXPECT_NE(LoadImageCdKit(PaddedTo(dir, kCdImageDescriptionLimit).c_str(), failure), nullptr) << failure;
}

// Global so that the hook lambda, which captures nothing, can still reach it.
std::vector<std::string> alerts;

// The library's default is the image the environment names; without one
// there is no drive to find.
TEST(CdKitSelection, EnvironmentNamesTheImage) {
    testsig::TempDir dir;
    const std::string text = "track 1 0\nleadout 100\n";
    testsig::write_bytes(dir.file("disc.txt"), std::vector<uint8_t>(text.begin(), text.end()));
    // The last argument 1 makes setenv overwrite any value left by an earlier test.
    ASSERT_EQ(setenv(kCdImageVariable, dir.file("disc.txt").c_str(), 1), 0);
    CdKitLoad();
    CdDriveList list;
    list.capacity = kCdDriveListCapacity;
    CdKitListDrives(list);
    ASSERT_EQ(list.count, 1);
    EXPECT_STREQ(list.entries[0].identification, "Kuvo image drive");
    CdKitUnload();

    ASSERT_EQ(setenv(kCdImageVariable, dir.file("none.txt").c_str(), 1), 0);
    alerts.clear();
    // The hook is removed straight after CdKitLoad, so only the load's alert is collected.
    SetUserAlertHook([](const char* text) { alerts.push_back(text); });
    CdKitLoad();
    SetUserAlertHook(nullptr);
    CdKitListDrives(list);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(CdKitOpenDrive(CdDriveRequest{}), 0u);
    CdKitUnload();
    // Unset so later tests in the process do not load this image.
    unsetenv(kCdImageVariable);
    // The user learns why the drive is missing.
    EXPECT_EQ(alerts, std::vector<std::string>{"The CD image description " + dir.file("none.txt") +
                                               " can not be read: No such file or directory"});
}

TEST(CdKitSelection, BorrowedKitWinsOverTheEnvironment) {
    ImageCdKit kit(TwoTracks(), nullptr);
    // The environment names a file that does not exist, so a load from it would fail. The load
    // counted on kit shows the borrowed kit was used instead.
    ASSERT_EQ(setenv(kCdImageVariable, "/nonexistent/disc.txt", 1), 0);
    UseCdKit(&kit);
    CdKitLoad();
    EXPECT_EQ(kit.Counts().loads, 1);
    CdKitUnload();
    // Passing nullptr returns the library to its environment-driven default.
    UseCdKit(nullptr);
    unsetenv(kCdImageVariable);
}

TEST(NewCdReadBuffer, RefusesSizesBeyond32Bits) {
    // 0xFFFFFFFF / 2352 is 1826091. One frame more needs 4294968384 bytes, which does not fit in
    // 32 bits, so no buffer is given.
    EXPECT_EQ(NewCdReadBuffer(0xFFFFFFFFu / kFrame + 1), nullptr);
    // Zero frames is a valid request and gives an empty buffer.
    const auto none = NewCdReadBuffer(0);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->capacity, 0u);
}

}  // namespace
