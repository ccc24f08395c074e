#include "audio/audio_stream_cda.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "audio/file_cda.h"
#include "support/cd_image.h"
#include "support/doubles/memory_file.h"

namespace {

using testsig::cda_track_file;
using testsig::cd_image;
using testsig::ScopedImageDrive;

// Bytes in one CD audio frame.
constexpr uint32_t kFrame = 2352;
// Frames per drive read: 100 frames take 4 reads.
constexpr uint32_t kBlock = 26;

// Disc audio whose every byte names its place: frame f, byte b.
std::vector<uint8_t> DiscBytes(uint32_t frames) {
    std::vector<uint8_t> bytes(size_t{frames} * kFrame);
    // Value is frame * 7 + byte % 251, mod 256. Byte 2352 is frame 1, byte 93, giving 100; the
    // pattern shifts from frame to frame.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i / kFrame * 7 + i % 251);
    return bytes;
}

std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
    return {bytes.begin() + from, bytes.begin() + from + count};
}

// A drive with one track of `length` frames at `start`, and the stream
// over it.
struct Disc {
    // With audioFrames 0 the audio runs 10 frames past the lead-out; a smaller value ends the
    // audio inside the track.
    Disc(uint32_t start, uint32_t length, CdImage image = {}, uint32_t audioFrames = 0)
        : audio(DiscBytes(audioFrames ? audioFrames : start + length + 10)),
          drive(WithTrack(std::move(image), start, length), audio) {
        file = std::make_unique<TFileCDA>(std::make_unique<MemoryFile>(cda_track_file(1)));
        stream = CreateCdaStream(*file);
    }
    static CdImage WithTrack(CdImage image, uint32_t start, uint32_t length) {
        image.tracks = {{1, start, false}};
        // The track runs from start to the lead-out, so it is `length` frames long.
        image.leadOut = start + length;
        return image;
    }
    // All of the stream, read `chunk` bytes at a time.
    std::vector<uint8_t> ReadAll(uint32_t chunk) {
        // part carries one guard byte of 0xEE after the chunk, so any write beyond the requested
        // count is caught.
        std::vector<uint8_t> out, part(chunk + 1, 0xEE);
        for (;;) {
            const uint32_t n = stream->Read(part.data(), chunk);
            EXPECT_EQ(part[chunk], 0xEE) << "wrote past the count";
            if (n == 0) break;
            out.insert(out.end(), part.begin(), part.begin() + n);
        }
        return out;
    }

    std::vector<uint8_t> audio;
    ScopedImageDrive drive;
    std::unique_ptr<TFileCDA> file;
    std::unique_ptr<IAudioStream> stream;
};

class AudioStreamCdaChunks : public testing::TestWithParam<uint32_t> {};

TEST_P(AudioStreamCdaChunks, ReadsTheTrackWhole) {
    Disc disc(40, 100);
    ASSERT_NE(disc.stream, nullptr);
    EXPECT_EQ(disc.stream->GetSize(), 100 * kFrame);
    EXPECT_EQ(disc.ReadAll(GetParam()), Slice(disc.audio, 40 * kFrame, 100 * kFrame));
    // Four blocks of 26 frames, the last one of 22.
    EXPECT_EQ(disc.drive.kit().Counts().reads, 4);
}

// Chunks of one byte, 1000 bytes, one frame, one block plus a byte, and more than four blocks.
INSTANTIATE_TEST_SUITE_P(Sizes, AudioStreamCdaChunks, testing::Values(1u, 1000u, kFrame, kFrame * kBlock + 1, 300000u));

TEST(AudioStreamCda, SeekInsideABlockServesTheRestOfItFromOneRead) {
    Disc disc(0, 200);
    // 100 bytes into the second block, frames 26 to 51; the read asks for exactly the rest of that
    // block.
    const uint32_t at = kFrame * kBlock + 100;
    ASSERT_TRUE(disc.stream->Seek(at));
    std::vector<uint8_t> got(kFrame * kBlock - 100);
    ASSERT_EQ(disc.stream->Read(got.data(), static_cast<uint32_t>(got.size())), got.size());
    EXPECT_EQ(got, Slice(disc.audio, at, got.size()));
    // Frames 26 to 51 came in the one read of the Seek.
    EXPECT_EQ(disc.drive.kit().Counts().reads, 1);
}

TEST(AudioStreamCda, SeekThenReadEqualsTheTail) {
    Disc disc(30, 90);
    const std::vector<uint8_t> whole = disc.ReadAll(5000);
    // The first byte, the end of the first frame, mid-track and the last byte. Each seek follows a
    // full read, so most of them seek backwards.
    for (uint32_t at : {0u, 1u, kFrame - 1, kFrame * 53 + 17, 90 * kFrame - 1}) {
        ASSERT_TRUE(disc.stream->Seek(at)) << at;
        EXPECT_EQ(disc.ReadAll(7777), Slice(whole, at, whole.size() - at)) << at;
    }
}

TEST(AudioStreamCda, SeekToTheSizeFailsAndReadsNothing) {
    Disc disc(0, 30);
    EXPECT_FALSE(disc.stream->Seek(30 * kFrame));
    uint8_t byte = 0;
    EXPECT_EQ(disc.stream->Read(&byte, 1), 0u);
    // The last byte is still reachable after the failed seek.
    EXPECT_TRUE(disc.stream->Seek(30 * kFrame - 1));
    EXPECT_EQ(disc.stream->Read(&byte, 1), 1u);
    EXPECT_EQ(byte, disc.audio[30 * kFrame - 1]);
}

struct RetryCase {
    const char* name;
    uint32_t failures;  // failing reads at the second block
    bool whole;         // the track is read whole
};

void PrintTo(const RetryCase& c, std::ostream* out) { *out << c.name; }

class AudioStreamCdaRetries : public testing::TestWithParam<RetryCase> {};

TEST_P(AudioStreamCdaRetries, ABlockGetsThreeTriesBeforeTheStreamEnds) {
    CdImage image;
    // The read at frame 26, which starts the second block, fails `failures` times.
    image.failingReads = {{kBlock, GetParam().failures}};
    Disc disc(0, 60, image);
    const std::vector<uint8_t> got = disc.ReadAll(1000);
    // One or two failures are recovered within the three tries.
    if (GetParam().whole) {
        EXPECT_EQ(got, Slice(disc.audio, 0, 60 * kFrame));
    } else {
        // The first block and nothing after the failing one; the stream stays
        // ended until a Seek succeeds.
        EXPECT_EQ(got, Slice(disc.audio, 0, kBlock * kFrame));
        uint8_t byte;
        EXPECT_EQ(disc.stream->Read(&byte, 1), 0u);
        EXPECT_TRUE(disc.stream->Seek(0));
        EXPECT_EQ(disc.stream->Read(&byte, 1), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AudioStreamCdaRetries,
                         testing::Values(RetryCase{"OneFailure", 1, true}, RetryCase{"TwoFailures", 2, true},
                                         RetryCase{"ThreeFailures", 3, false}),
                         [](const auto& info) { return info.param.name; });

TEST(AudioStreamCda, SeekWhoseReadFailsThreeTimesFailsAndCanBeRetried) {
    CdImage image;
    // Frame 10 lies in the first block, so the read done by the seek uses up all three tries.
    image.failingReads = {{10, 3}};
    Disc disc(0, 60, image);
    EXPECT_FALSE(disc.stream->Seek(10 * kFrame + 5));
    uint8_t byte;
    EXPECT_EQ(disc.stream->Read(&byte, 1), 0u);
    // The faults are used up: the same Seek now succeeds.
    EXPECT_TRUE(disc.stream->Seek(10 * kFrame + 5));
    EXPECT_EQ(disc.stream->Read(&byte, 1), 1u);
    EXPECT_EQ(byte, disc.audio[10 * kFrame + 5]);
}

TEST(AudioStreamCda, ShortReadsGoOnWhereTheyStopped) {
    CdImage image;
    // The read at frame 0 yields only 3 frames and the one at frame 3 only 1; the whole track must
    // still arrive.
    image.shortReads = {{0, 3}, {3, 1}};
    Disc disc(0, 60, image);
    EXPECT_EQ(disc.ReadAll(4096), Slice(disc.audio, 0, 60 * kFrame));
}

TEST(AudioStreamCda, ReadWithNoFramesEndsTheStream) {
    CdImage image;
    // The read at the second block reports no frames, so the stream ends after the first block and
    // cannot seek into the second.
    image.shortReads = {{kBlock, 0}};
    Disc disc(0, 60, image);
    EXPECT_EQ(disc.ReadAll(4096), Slice(disc.audio, 0, kBlock * kFrame));
    EXPECT_FALSE(disc.stream->Seek(kBlock * kFrame));
}

TEST(AudioStreamCda, ReadsPastTheAudioFileFail) {
    // The image holds audio up to frame 70 only.
    Disc disc(0, 100, {}, 70);
    // The first two blocks cover frames 0 to 51; the block from frame 52 reaches past frame 70 and
    // fails.
    EXPECT_EQ(disc.ReadAll(50000).size(), 52 * kFrame);
}

// A library that answers reads as told, to feed the stream reports no real
// drive gives.
class ScriptedKit : public ICdKit {
public:
    MOCK_METHOD(void, Load, (), (override));
    MOCK_METHOD(void, Unload, (), (override));
    MOCK_METHOD(void, ListDrives, (CdDriveList&), (override));
    MOCK_METHOD(CdHandle, OpenDrive, (const CdDriveRequest&), (override));
    MOCK_METHOD(void, CloseDrive, (CdHandle), (override));
    MOCK_METHOD(void, SetParam, (CdHandle, uint32_t, uint32_t), (override));
    MOCK_METHOD(int, ReadToc, (CdHandle, CdToc&), (override));
    MOCK_METHOD(int, ReadAudio, (CdHandle, CdReadBuffer&), (override));
};

// Puts `frames` frames of value `fill` at `offset` bytes and reports them.
auto Answer(uint32_t frames, int32_t offset, uint8_t fill = 0x5A) {
    // Fills frames * kFrame bytes at offset, skipping it all for a negative offset and clipping at
    // the buffer end. The 64-bit count keeps a huge frame count from wrapping. It then reports the
    // count and offset and returns 1.
    return [=](CdHandle, CdReadBuffer& b) {
        for (uint64_t i = 0; i < uint64_t{frames} * kFrame && offset >= 0 && offset + i < b.data.size(); ++i)
            b.data[static_cast<size_t>(offset + i)] = fill;
        b.frameCount = frames;
        b.dataOffset = offset;
        return 1;
    };
}

struct ScriptedDrive {
    // The kit serves as the drive library for as long as this object lives.
    ScriptedDrive() { UseCdKit(&kit); }
    ~ScriptedDrive() { UseCdKit(nullptr); }
    // NiceMock lets the calls that are not scripted, such as OpenDrive, pass without warnings.
    testing::NiceMock<ScriptedKit> kit;
};

TEST(AudioStreamCda, TakesTheFramesAtTheLibrarysDataOffset) {
    ScriptedDrive drive;
    testing::InSequence order;
    // The frames sit 20 frames into the read buffer, so the stream has to copy from dataOffset,
    // not from the buffer start.
    EXPECT_CALL(drive.kit, ReadAudio).WillOnce(Answer(2, int32_t{kFrame} * 20, 0x33));
    TAudioStreamCDA stream(0, 2);
    std::vector<uint8_t> got(2 * kFrame + 1, 0);
    // One byte more than the stream holds is asked for; only the two frames come back.
    ASSERT_EQ(stream.Read(got.data(), static_cast<uint32_t>(got.size())), 2 * kFrame);
    EXPECT_EQ(got[0], 0x33);
    EXPECT_EQ(got[2 * kFrame - 1], 0x33);
}

struct BadReportCase {
    const char* name;
    uint32_t frames;
    int32_t offset;
};

void PrintTo(const BadReportCase& c, std::ostream* out) { *out << c.name; }

class AudioStreamCdaBadReport : public testing::TestWithParam<BadReportCase> {};

// Frames the buffer cannot hold, or more than asked, are a failed try; the
// next try that reports sanely is taken.
TEST_P(AudioStreamCdaBadReport, CountsAsAFailedTry) {
    ScriptedDrive drive;
    testing::InSequence order;
    // Two bad answers, then a good one on the third and last try.
    EXPECT_CALL(drive.kit, ReadAudio)
        .WillOnce(Answer(GetParam().frames, GetParam().offset))
        .WillOnce(Answer(GetParam().frames, GetParam().offset))
        .WillOnce(Answer(4, 0, 0x44));
    TAudioStreamCDA stream(100, 4);
    std::vector<uint8_t> got(4 * kFrame);
    EXPECT_EQ(stream.Read(got.data(), static_cast<uint32_t>(got.size())), 4 * kFrame);
    EXPECT_EQ(got.back(), 0x44);
}

INSTANTIATE_TEST_SUITE_P(Cases, AudioStreamCdaBadReport,
                         testing::Values(BadReportCase{"MoreThanAsked", 5, 0},
                                         BadReportCase{"NegativeOffset", 4, -1},
                                         BadReportCase{"PastTheBuffer", 4, int32_t{kFrame} * 23 + 1},
                                         BadReportCase{"HugeCount", 0xFFFFFFFFu, 0}),
                         [](const auto& info) { return info.param.name; });

TEST(AudioStreamCda, ThreeBadReportsEndTheStream) {
    ScriptedDrive drive;
    // 27 frames come back when no more than 26 are asked for, so all three tries fail and the
    // first Read returns 0.
    EXPECT_CALL(drive.kit, ReadAudio).Times(3).WillRepeatedly(Answer(27, 0));
    TAudioStreamCDA stream(0, 30);
    uint8_t byte;
    EXPECT_EQ(stream.Read(&byte, 1), 0u);
}

}  // namespace
