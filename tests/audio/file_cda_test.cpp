/*
 * Tests TFileCDA, which takes a track number from the format chunk of a RIFF "CDDA" file and finds
 * that track's start and length in a table of contents read from a drive. Each test installs an
 * image drive through ScopedImageDrive, either built by cd_image from track starts and a lead-out
 * or given a raw table made by RawToc. The drive's counts of library loads, drive opens, closes
 * and unloads, together with CdUseCount and CdDriveHandle, show how open track files share one
 * library start and one drive. Parameterised suites cover data-track gaps, tables or numbers that
 * leave a track unresolved, and files too damaged to name a track.
 */
#include "audio/file_cda.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

#include "audio/cd_library.h"
#include "support/cd_image.h"
#include "support/doubles/memory_file.h"
#include "support/temp_dir.h"

namespace {

using testsig::cda_track_file;
using testsig::cd_image;
using testsig::cdda_format;
using testsig::riff_cdda;
using testsig::ScopedImageDrive;

// Wraps the bytes in a MemoryFile, so a test can open any track file image without touching the
// disk.
std::unique_ptr<TFileCDA> OpenTrackBytes(std::vector<uint8_t> bytes) {
    return std::make_unique<TFileCDA>(std::make_unique<MemoryFile>(std::move(bytes)));
}

// cda_track_file builds a well-formed track file whose format chunk names the given track.
std::unique_ptr<TFileCDA> OpenTrack(uint16_t track) { return OpenTrackBytes(cda_track_file(track)); }

// A table of contents as a drive gives it: head, then the descriptors.
std::vector<uint8_t> RawToc(uint8_t first, uint8_t last, const std::vector<uint32_t>& starts) {
    // The table starts zeroed: byte 2 holds the first track and byte 3 the last, and each 8-byte
    // descriptor from offset 4 holds its track number in byte 2 and a big-endian start address in
    // bytes 4 to 7. Starts that would run past the table are dropped by the loop's bound. The
    // descriptor after the last track serves as that track's end, so RawToc(1, 2, {0, 100, 200})
    // gives track 2 a length of 200 - 100 = 100.
    std::vector<uint8_t> toc(kCdTocBytes, 0);
    toc[2] = first;
    toc[3] = last;
    for (size_t i = 0; i < starts.size() && 4 + 8 * (i + 1) <= toc.size(); ++i) {
        uint8_t* d = toc.data() + 4 + 8 * i;
        d[2] = static_cast<uint8_t>(first + i);
        d[4] = static_cast<uint8_t>(starts[i] >> 24);
        d[5] = static_cast<uint8_t>(starts[i] >> 16);
        d[6] = static_cast<uint8_t>(starts[i] >> 8);
        d[7] = static_cast<uint8_t>(starts[i]);
    }
    return toc;
}

// Track 2 starts at 1000 and ends where track 3 starts, so its length is 2500 - 1000 = 1500
// frames, and 588 samples per frame gives Samples. FileSize 44 is the 12-byte RIFF head, an 8-byte
// chunk head and the 24-byte format body.
TEST(FileCda, TrackFileNamesItsTrack) {
    ScopedImageDrive drive(cd_image({0, 1000, 2500}, 4000));
    const auto file = OpenTrack(2);
    ASSERT_TRUE(file->IsOpen());
    EXPECT_FALSE(file->IsInvalid());
    EXPECT_FALSE(file->IsUnresolved());
    EXPECT_EQ(file->Track(), 2);
    EXPECT_EQ(file->FileSize(), 44u);
    EXPECT_EQ(file->Format().size(), 24u);
    EXPECT_EQ(file->Start(), 1000u);
    EXPECT_EQ(file->Length(), 1500u);
    EXPECT_EQ(file->Samples(), 1500u * 588);
}

// The last track has no next track, so the lead-out bounds it: 4321 - 2500 = 1821.
TEST(FileCda, LastTrackRunsToTheLeadOut) {
    ScopedImageDrive drive(cd_image({0, 1000, 2500}, 4321));
    const auto file = OpenTrack(3);
    EXPECT_EQ(file->Start(), 2500u);
    EXPECT_EQ(file->Length(), 1821u);
}

struct DataTrackCase {
    const char* name;
    // distance is also track 2's start, since track 1 starts at 0.
    uint32_t distance;  // frames from track 1 to the data track
    uint32_t length;    // expected length of track 1
};

void PrintTo(const DataTrackCase& c, std::ostream* out) { *out << c.name; }

class FileCdaDataTrack : public testing::TestWithParam<DataTrackCase> {};

// The gap before a data track that follows the audio is not audio; a
// distance no longer than the gap counts whole.
TEST_P(FileCdaDataTrack, GapBeforeADataTrackIsCut) {
    // The lead-out sits 50000 frames after the data track, so only track 1's own length is in
    // question.
    CdImage image = cd_image({0, GetParam().distance}, GetParam().distance + 50000);
    image.tracks[1].data = true;
    ScopedImageDrive drive(image);
    const auto file = OpenTrack(1);
    ASSERT_FALSE(file->IsUnresolved());
    EXPECT_EQ(file->Length(), GetParam().length);
}

// The cases show a gap of 11250 frames: Far gives 20000 - 11250 = 8750, AtTheGap keeps all 11250,
// and OneBeyondTheGap leaves 11251 - 11250 = 1.
INSTANTIATE_TEST_SUITE_P(Cases, FileCdaDataTrack,
                         testing::Values(DataTrackCase{"Far", 20000, 8750}, DataTrackCase{"AtTheGap", 11250, 11250},
                                         DataTrackCase{"OneBeyondTheGap", 11251, 1},
                                         DataTrackCase{"Short", 300, 300}),
                         [](const auto& info) { return info.param.name; });

TEST(FileCda, AudioTrackAfterAnAudioTrackIsNotCut) {
    // Both tracks are audio, so track 1 keeps the full 20000 frames up to track 2.
    ScopedImageDrive drive(cd_image({0, 20000}, 30000));
    EXPECT_EQ(OpenTrack(1)->Length(), 20000u);
}

struct UnresolvedCase {
    const char* name;
    std::vector<uint8_t> toc;
    uint16_t track;
};

void PrintTo(const UnresolvedCase& c, std::ostream* out) { *out << c.name; }

class FileCdaUnresolved : public testing::TestWithParam<UnresolvedCase> {};

// The track number comes from the file and the table from the drive;
// neither may lead outside the table or wrap into a huge length.
TEST_P(FileCdaUnresolved, TrackStaysUnresolved) {
    CdImage image;
    // Only the raw table is set, so the drive exists and the table comes back as given.
    image.rawToc = GetParam().toc;
    ScopedImageDrive drive(image);
    const auto file = OpenTrack(GetParam().track);
    ASSERT_TRUE(file->IsOpen());
    EXPECT_FALSE(file->IsInvalid());
    EXPECT_TRUE(file->IsUnresolved());
    // An unresolved track reports no samples, and CreateCdaStream gives no stream for it.
    EXPECT_EQ(file->Samples(), 0u);
    EXPECT_EQ(CreateCdaStream(*file), nullptr);
}

std::vector<uint32_t> Ascending(size_t count) {
    // Starts 0, 100, 200, and so on, so every track is 100 frames long.
    std::vector<uint32_t> starts(count);
    for (size_t i = 0; i < count; ++i) starts[i] = static_cast<uint32_t>(i * 100);
    return starts;
}

// NumberAbove255 uses 257 because its low byte, 1, names a track in the table. DecreasingAddress
// puts track 2 before track 1, which would give a negative length. LongerThanBytesCanCount is one
// frame longer than the longest length whose byte count, at 2352 bytes per frame, fits in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileCdaUnresolved,
    testing::Values(UnresolvedCase{"BeforeTheFirst", RawToc(2, 3, {0, 100, 200}), 1},
                    UnresolvedCase{"AfterTheLast", RawToc(1, 2, {0, 100, 200}), 3},
                    UnresolvedCase{"TrackZero", RawToc(1, 2, {0, 100, 200}), 0},
                    UnresolvedCase{"NumberAbove255", RawToc(1, 2, {0, 100, 200}), 257},
                    UnresolvedCase{"EmptyTable", RawToc(1, 0, {}), 1},
                    // 99 descriptors and the lead-out fill the table; track 100 of
                    // a table claiming 200 would read past it.
                    UnresolvedCase{"DescriptorPastTheTable", RawToc(1, 200, Ascending(100)), 100},
                    UnresolvedCase{"LastDescriptorPastTheTable", RawToc(1, 255, Ascending(100)), 255},
                    UnresolvedCase{"DecreasingAddress", RawToc(1, 2, {5000, 4000, 9000}), 1},
                    UnresolvedCase{"LongerThanBytesCanCount", RawToc(1, 1, {0, 0xFFFFFFFFu / 2352 + 1}), 1},
                    UnresolvedCase{"AbsurdAddress", RawToc(1, 1, {100, 0xFFFFFFFFu}), 1}),
    [](const auto& info) { return info.param.name; });

TEST(FileCda, LastTrackThatFitsTheTableResolves) {
    CdImage image;
    // The 100 starts fill the table: tracks 1 to 99 plus a closing descriptor.
    image.rawToc = RawToc(1, 99, Ascending(100));
    ScopedImageDrive drive(image);
    const auto file = OpenTrack(99);
    ASSERT_FALSE(file->IsUnresolved());
    // Track 99 starts at 98 × 100 and ends at the 100th descriptor, 9900.
    EXPECT_EQ(file->Start(), 9800u);
    EXPECT_EQ(file->Length(), 100u);
}

TEST(FileCda, LongestCountableTrackResolves) {
    CdImage image;
    // 0xFFFFFFFF / 2352 is 1826091 frames, and 1826091 × 2352 = 4294966032 still fits in 32 bits.
    image.rawToc = RawToc(1, 1, {7, 7 + 0xFFFFFFFFu / 2352});
    ScopedImageDrive drive(image);
    const auto file = OpenTrack(1);
    ASSERT_FALSE(file->IsUnresolved());
    EXPECT_EQ(file->Length(), 0xFFFFFFFFu / 2352);
}

TEST(FileCda, NoDriveOrNoTableLeavesTheTrackUnresolved) {
    // noDrive removes the drive and tocFails makes reading the table fail. Each file is released
    // at the end of its pass, so the use count returns to 0 after the loop.
    for (const bool noDrive : {true, false}) {
        CdImage image = cd_image({0, 1000}, 2000);
        (noDrive ? image.noDrive : image.tocFails) = true;
        ScopedImageDrive drive(image);
        const auto file = OpenTrack(1);
        EXPECT_TRUE(file->IsOpen());
        EXPECT_FALSE(file->IsInvalid());
        EXPECT_TRUE(file->IsUnresolved());
        // The use is counted even though no track could be resolved.
        EXPECT_EQ(CdUseCount(), 1);
    }
    EXPECT_EQ(CdUseCount(), 0);
}

struct InvalidCase {
    const char* name;
    std::vector<uint8_t> bytes;
};

void PrintTo(const InvalidCase& c, std::ostream* out) { *out << c.name; }

class FileCdaInvalid : public testing::TestWithParam<InvalidCase> {};

// A file without a usable format never starts the library.
TEST_P(FileCdaInvalid, IsInvalidAndLeavesTheLibraryAlone) {
    // The drive is good, so only the file's bytes make it invalid.
    ScopedImageDrive drive(cd_image({0, 1000}, 2000));
    const auto file = OpenTrackBytes(GetParam().bytes);
    EXPECT_TRUE(file->IsOpen());
    EXPECT_TRUE(file->IsInvalid());
    EXPECT_TRUE(file->IsUnresolved());
    // No track number is kept when the format cannot be read.
    EXPECT_EQ(file->Track(), 0);
    EXPECT_EQ(CdUseCount(), 0);
    // loads of 0 shows that the library was never started, not just started and released.
    EXPECT_EQ(drive.kit().Counts().loads, 0);
}

std::vector<uint8_t> WithBytes(std::vector<uint8_t> bytes, size_t at, const char* text) {
    // Overwrites the text without its terminator. The vector must already reach at + strlen(text).
    std::memcpy(bytes.data() + at, text, std::strlen(text));
    return bytes;
}

std::vector<uint8_t> Truncated(size_t size) {
    std::vector<uint8_t> bytes = cda_track_file(1);
    // Cutting the 44-byte file to 12 leaves only the RIFF head, and 43 cuts one byte off the
    // format.
    bytes.resize(size);
    return bytes;
}

std::vector<uint8_t> Format23() {
    std::vector<uint8_t> body = cdda_format(1);
    // One byte short of the 24-byte body a track file's format needs.
    body.resize(23);
    return riff_cdda({{"fmt ", body}});
}

// Offset 8 holds the form type and offset 0 the RIFF tag. The second argument of riff_cdda sets
// the RIFF size field: 3 cannot even cover the form type, and 4 covers only the form type, so the
// format chunk lies outside it.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileCdaInvalid,
    testing::Values(InvalidCase{"Empty", {}}, InvalidCase{"HeaderOnly", Truncated(12)},
                    InvalidCase{"FormatCut", Truncated(43)}, InvalidCase{"Format23Bytes", Format23()},
                    InvalidCase{"WaveFormType", WithBytes(cda_track_file(1), 8, "WAVE")},
                    InvalidCase{"NotRiff", WithBytes(cda_track_file(1), 0, "RIFX")},
                    InvalidCase{"RiffSizeBelow4", riff_cdda({{"fmt ", cdda_format(1)}}, 3)},
                    InvalidCase{"FormatBeyondRiffSize", riff_cdda({{"fmt ", cdda_format(1)}}, 4)},
                    InvalidCase{"NoFormat", riff_cdda({{"data", std::vector<uint8_t>(24, 1)}})},
                    InvalidCase{"Garbage", std::vector<uint8_t>(44, 0xA5)},
                    // A later short "fmt " drops the good one before it.
                    InvalidCase{"LaterShortFormat", riff_cdda({{"fmt ", cdda_format(1)}, {"fmt ", {1, 0, 1, 0}}})}),
    [](const auto& info) { return info.param.name; });

TEST(FileCda, LastUsableFormatNamesTheTrack) {
    ScopedImageDrive drive(cd_image({0, 1000, 2000}, 3000));
    // The LIST chunk between the two formats is skipped, and the later format, naming track 3, is
    // the one used.
    const auto file = OpenTrackBytes(riff_cdda({{"fmt ", cdda_format(1)}, {"LIST", {'a', 'b', 'c'}},
                                                {"fmt ", cdda_format(3)}}));
    EXPECT_EQ(file->Track(), 3);
    EXPECT_EQ(file->Start(), 2000u);
}

TEST(FileCda, LongerFormatIsKeptWhole) {
    std::vector<uint8_t> body = cdda_format(2);
    // Pads the body to 30 bytes. Format() returns all 30, and the first 24 still name track 2.
    body.resize(30, 7);
    ScopedImageDrive drive(cd_image({0, 1000}, 2000));
    const auto file = OpenTrackBytes(riff_cdda({{"fmt ", body}}));
    EXPECT_EQ(file->Format(), body);
    EXPECT_EQ(file->Start(), 1000u);
}

TEST(FileCda, MissingFileIsNotOpen) {
    testsig::TempDir dir;
    ScopedImageDrive drive(cd_image({0, 1000}, 2000));
    // Opening by a path that does not exist must not start the library.
    TFileCDA file(dir.file("none.cda").c_str());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(CdUseCount(), 0);
    EXPECT_EQ(drive.kit().Counts().loads, 0);
}

// One library start and one drive serve every open track file; the last
// one to close shuts the library down.
TEST(FileCda, TrackFilesShareOneDrive) {
    ScopedImageDrive drive(cd_image({0, 1000}, 2000));
    auto first = OpenTrack(1);
    auto second = OpenTrack(2);
    const CdImageCounts both = drive.kit().Counts();
    // Two files have been opened, but the library was loaded and the drive opened once.
    EXPECT_EQ(both.loads, 1);
    EXPECT_EQ(both.opens, 1);
    EXPECT_EQ(CdUseCount(), 2);
    const CdHandle handle = CdDriveHandle();
    EXPECT_NE(handle, 0u);

    first.reset();
    EXPECT_EQ(CdUseCount(), 1);
    // While one file remains open, the drive keeps the same handle and is not closed.
    EXPECT_EQ(CdDriveHandle(), handle);
    EXPECT_EQ(drive.kit().Counts().closes, 0);
    EXPECT_FALSE(second->IsUnresolved());

    second.reset();
    // Closing the last file both closes the drive and unloads the library.
    const CdImageCounts none = drive.kit().Counts();
    EXPECT_EQ(CdUseCount(), 0);
    EXPECT_EQ(CdDriveHandle(), 0u);
    EXPECT_EQ(none.closes, 1);
    EXPECT_EQ(none.unloads, 1);

    // A new track file starts the library again.
    auto third = OpenTrack(1);
    // A second load shows the library restarts from nothing after a full shutdown.
    EXPECT_EQ(drive.kit().Counts().loads, 2);
    EXPECT_EQ(drive.kit().OpenDrives(), 1);
}

TEST(FileCda, InvalidFileBesideAnOpenOneLeavesTheCountAlone) {
    ScopedImageDrive drive(cd_image({0, 1000}, 2000));
    const auto good = OpenTrack(1);
    const auto bad = OpenTrackBytes(Format23());
    // The invalid file neither adds a use nor takes the good file's use away.
    EXPECT_EQ(CdUseCount(), 1);
}

TEST(FileCda, NoDriveStillCountsTheUse) {
    CdImage image = cd_image({0, 1000}, 2000);
    image.noDrive = true;
    ScopedImageDrive drive(image);
    {
        const auto file = OpenTrack(1);
        EXPECT_EQ(CdDriveHandle(), 0u);
        // The library is loaded, but with no drive the handle stays 0.
        EXPECT_EQ(drive.kit().Counts().loads, 1);
    }
    EXPECT_EQ(drive.kit().Counts().unloads, 1);
    // Unload happens on close, but there is no drive to close.
    EXPECT_EQ(drive.kit().Counts().closes, 0);
}

TEST(CdLibrary, ReadsFourBytesMostSignificantFirst) {
    const uint8_t bytes[4] = {0x12, 0x34, 0x56, 0x78};
    // Most significant byte first, the same order RawToc writes addresses in.
    EXPECT_EQ(GetBigEndian32(bytes), 0x12345678u);
    const uint8_t high[4] = {0xFF, 0, 0, 1};
    // A top byte of 0xFF must land in bits 24 to 31 of the unsigned result.
    EXPECT_EQ(GetBigEndian32(high), 0xFF000001u);
}

}  // namespace
