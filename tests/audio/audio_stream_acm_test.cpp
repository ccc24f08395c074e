/*
 * Tests TAudioStreamACM as it decodes wave data through a fake ACM codec out of an in-memory file:
 * whole reads, seeks, early stops, failures and release of the conversion. Fixture lays out filler
 * bytes, then the source data at kOffset, then more filler. It installs the fake codec through a
 * ScopedAcmCodec and keeps the codec's shared counters so tests can count conversions, resets and
 * open streams. Expected output comes from Decoded, which mirrors the fake codec. Stream() then
 * builds a stream over that file.
 */
#include "audio/audio_stream_acm.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/doubles/acm_fake_codec.h"
#include "support/doubles/memory_file.h"

namespace {

constexpr uint32_t kRate = 100;  // source blocks of 100 bytes: many blocks in a small file
constexpr uint16_t kChannels = 2;
// The data starts this many bytes into the file image, so a stream that ignored the offset would
// decode the 0xEE filler.
constexpr uint32_t kOffset = 7;

AcmWaveFormat FakeFormat() {
    AcmWaveFormat f;
    f.tag = kFakeAcmTag;
    f.channels = kChannels;
    f.rate = kRate;
    // Two channels at 100 bytes each, so 200 bytes per second.
    f.averageBytes = kRate * kChannels;
    f.blockAlign = 4;
    f.bits = 8;
    return f;
}

std::vector<uint8_t> SourceBytes(uint32_t n) {
    std::vector<uint8_t> bytes(n);
    // Byte i holds (i * 7 + 3) mod 256, so 0 gives 3 and 1 gives 10; a repeated or skipped block
    // changes the output.
    for (uint32_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
}

// What the test codec makes of the bytes: each one a 16-bit sample.
std::vector<uint8_t> Decoded(const std::vector<uint8_t>& source) {
    std::vector<uint8_t> out;
    for (uint8_t b : source) {
        // The subtraction is done in int and then wraps into uint16. For byte 3: (3 - 128) * 256 =
        // -32000, which is 0x8300, pushed low byte first as 0x00, 0x83.
        const auto s = static_cast<uint16_t>((b - 128) * 256);
        out.push_back(static_cast<uint8_t>(s));
        out.push_back(static_cast<uint8_t>(s >> 8));
    }
    return out;
}

struct Fixture {
    // The counters are taken before the codec is moved into ScopedAcmCodec, so the test can still
    // read them once ownership has passed.
    Fixture(uint32_t dataBytes, FakeAcmOptions options) : source(SourceBytes(dataBytes)) {
        auto fake = std::make_unique<FakeAcmCodec>(options);
        counters = fake->Counters();
        codec = std::make_unique<ScopedAcmCodec>(std::move(fake));
        std::vector<uint8_t> image;
        image.reserve(kOffset + source.size() + 9);
        image.assign(kOffset, 0xEE);
        image.insert(image.end(), source.begin(), source.end());
        // Trailing 0xDD filler, so a read beyond the data length would show up as wrong bytes.
        image.insert(image.end(), 9, 0xDD);
        file = std::make_unique<MemoryFile>(image);
    }
    std::unique_ptr<TAudioStreamACM> Stream() {
        // Integer division: 1003 source bytes give 501 frames.
        const uint32_t frames = static_cast<uint32_t>(source.size() / kChannels);
        return std::make_unique<TAudioStreamACM>(*file, FakeFormat(), static_cast<uint32_t>(source.size()),
                                                 kOffset, frames, kRate, kChannels, 16);
    }
    std::vector<uint8_t> source;
    std::shared_ptr<FakeAcmCounters> counters;
    std::unique_ptr<ScopedAcmCodec> codec;
    std::unique_ptr<MemoryFile> file;
};

std::vector<uint8_t> ReadAll(IAudioStream& stream, uint32_t step) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> buffer(step);
    while (uint32_t n = stream.Read(buffer.data(), step)) out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    return out;
}

struct Behaviour {
    const char* name;
    FakeAcmOptions options;
    uint32_t dataBytes;
};

// Lets gtest print a case by its name rather than as raw struct bytes.
void PrintTo(const Behaviour& b, std::ostream* os) { *os << b.name; }

class AcmStreamBehaviour : public testing::TestWithParam<Behaviour> {};

TEST_P(AcmStreamBehaviour, ReadsEverythingTheCodecDecodes) {
    Fixture f(GetParam().dataBytes, GetParam().options);
    auto stream = f.Stream();
    ASSERT_TRUE(stream->IsOpen());
    // The size comes from whole frames at 4 bytes each, while reads deliver all decoded bytes. For
    // 1003 bytes the size is 501 * 4 = 2004, yet 2006 bytes decode.
    EXPECT_EQ(stream->GetSize(), GetParam().dataBytes / kChannels * 4);
    EXPECT_EQ(ReadAll(*stream, 37), Decoded(f.source));
    // Once the data is exhausted, even a zero-length read into null gives 0.
    EXPECT_EQ(stream->Read(nullptr, 0), 0u);
}

TEST_P(AcmStreamBehaviour, SeekThenReadEqualsTheTailOfOneFullRead) {
    Fixture f(GetParam().dataBytes, GetParam().options);
    auto stream = f.Stream();
    const std::vector<uint8_t> all = Decoded(f.source);
    const auto total = static_cast<uint32_t>(all.size());
    // Each 100-byte block decodes to 200 bytes, so 199, 200 and 201 straddle the first block
    // boundary. The later 3 and half-total values seek backwards. Offsets past a short stream are
    // skipped: six bytes give only 12.
    for (uint32_t k : {0u, 1u, total - 1, 199u, 200u, 201u, 555u, 3u, total / 2}) {
        if (k >= total) continue;
        SCOPED_TRACE(k);
        ASSERT_TRUE(stream->Seek(k));
        EXPECT_EQ(ReadAll(*stream, 64), std::vector<uint8_t>(all.begin() + k, all.end()));
    }
}

TEST_P(AcmStreamBehaviour, AFailedSeekPastTheEndLeavesLaterSeeksWorking) {
    Fixture f(GetParam().dataBytes, GetParam().options);
    auto stream = f.Stream();
    const std::vector<uint8_t> all = Decoded(f.source);
    const auto total = static_cast<uint32_t>(all.size());
    // Seeking to exactly the decoded length fails, and the read after it gets nothing.
    EXPECT_FALSE(stream->Seek(total));
    uint8_t b;
    EXPECT_EQ(stream->Read(&b, 1), 0u);
    EXPECT_FALSE(stream->Seek(total + 1000));
    ASSERT_TRUE(stream->Seek(total - 10));  // forward of where the failed decode began
    EXPECT_EQ(ReadAll(*stream, 3), std::vector<uint8_t>(all.end() - 10, all.end()));
    // A backward seek after the failures must still restart cleanly.
    ASSERT_TRUE(stream->Seek(5));
    EXPECT_EQ(ReadAll(*stream, 1000), std::vector<uint8_t>(all.begin() + 5, all.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, AcmStreamBehaviour,
    testing::Values(Behaviour{"whole", {}, 1000}, Behaviour{"partialTail", {}, 1003},
                    Behaviour{"oneBlockAtATime", {.consumeOneBlock = true}, 1001},
                    Behaviour{"delayed", {.delayed = true}, 1002},
                    Behaviour{"delayedOneBlock", {.consumeOneBlock = true, .delayed = true}, 999},
                    Behaviour{"shorterThanABlock", {}, 6}),
    [](const testing::TestParamInfo<Behaviour>& info) { return info.param.name; });

TEST(AcmStream, SeekInsideTheDecodedBlockOnlyMovesTheReadPointer) {
    Fixture f(1000, {});
    auto stream = f.Stream();
    const std::vector<uint8_t> all = Decoded(f.source);
    // Counted after construction, so only conversions caused by the seeks would change it.
    const int conversions = f.counters->conversions;
    // Both 150 and 20 lie inside the first decoded block of 200 bytes.
    ASSERT_TRUE(stream->Seek(150));
    ASSERT_TRUE(stream->Seek(20));
    EXPECT_EQ(f.counters->conversions, conversions);
    uint8_t b[4];
    ASSERT_EQ(stream->Read(b, 4), 4u);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 4), std::vector<uint8_t>(all.begin() + 20, all.begin() + 24));
    EXPECT_EQ(f.counters->resets, 0);
}

TEST(AcmStream, SeekBackwardsRestartsTheDecodeFromTheStart) {
    Fixture f(1000, {});
    auto stream = f.Stream();
    // A forward seek keeps decoding without a reset; only the backward one resets, and it does not
    // open a second conversion.
    ASSERT_TRUE(stream->Seek(1500));
    EXPECT_EQ(f.counters->resets, 0);
    ASSERT_TRUE(stream->Seek(100));
    EXPECT_EQ(f.counters->resets, 1);
    EXPECT_EQ(f.counters->starts, 1);
}

TEST(AcmStream, ACodecThatStopsEarlyEndsTheDataButNotTheSize) {
    // The codec stops after 450 source bytes, which is 900 decoded, while GetSize still reports
    // 1000 / 2 * 4 = 2000 from the frame count.
    Fixture f(1000, {.stopAfter = 450});
    auto stream = f.Stream();
    EXPECT_EQ(stream->GetSize(), 2000u);
    const std::vector<uint8_t> all = Decoded(f.source);
    EXPECT_EQ(ReadAll(*stream, 128), std::vector<uint8_t>(all.begin(), all.begin() + 900));
    EXPECT_FALSE(stream->Seek(1000));
    ASSERT_TRUE(stream->Seek(899));
    EXPECT_EQ(ReadAll(*stream, 128).size(), 1u);
}

TEST(AcmStream, WithoutAConversionStreamNothingIsRead) {
    Fixture f(1000, {.openFails = true});
    auto stream = f.Stream();
    EXPECT_FALSE(stream->IsOpen());
    EXPECT_FALSE(stream->OutOfMemory());
    // The size is still computed from the frame count even though the conversion never opened.
    EXPECT_EQ(stream->GetSize(), 2000u);
    uint8_t b;
    EXPECT_EQ(stream->Read(&b, 1), 0u);
    EXPECT_FALSE(stream->Seek(0));
}

TEST(AcmStream, ACodecWithoutADestinationSizeIsNotOpened) {
    Fixture f(1000, {.noSize = true});
    auto stream = f.Stream();
    EXPECT_FALSE(stream->IsOpen());
    // No conversion stream was ever opened for a codec that reports no destination size.
    EXPECT_EQ(f.counters->openStreams, 0);
}

// The source block is the sample rate in bytes; a rate from a hostile
// header must not size it beyond 1 MiB.
TEST(AcmStream, AHugeSampleRateDoesNotSizeTheSourceBlock) {
    auto fake = std::make_unique<FakeAcmCodec>();
    const auto counters = fake->Counters();
    ScopedAcmCodec codec(std::move(fake));
    AcmWaveFormat format = FakeFormat();
    format.rate = 0xFFFFFFF0;
    // Three MiB of data; with the block limited to 1 MiB this needs at least three conversions.
    const std::vector<uint8_t> source = SourceBytes(3u << 20);
    MemoryFile file(source);
    TAudioStreamACM stream(file, format, static_cast<uint32_t>(source.size()), 0,
                           static_cast<uint32_t>(source.size() / kChannels), format.rate, kChannels, 16);
    ASSERT_TRUE(stream.IsOpen());
    EXPECT_EQ(ReadAll(stream, 1u << 20), Decoded(source));
    EXPECT_GE(counters->conversions, 3);
}

TEST(AcmStream, DestroyingTheStreamClosesTheConversion) {
    Fixture f(1000, {});
    {
        auto stream = f.Stream();
        EXPECT_EQ(f.counters->openStreams, 1);
    }
    EXPECT_EQ(f.counters->openStreams, 0);
    // Closing the conversion on destruction is counted as a reset.
    EXPECT_GE(f.counters->resets, 1);
}

TEST(AcmStream, AFailingFileReadEndsTheDecode) {
    Fixture f(1000, {});
    // File reads fail from data byte 300, so three 100-byte blocks decode to 600 bytes.
    f.file->FailReadsFrom(kOffset + 300);
    auto stream = f.Stream();
    EXPECT_EQ(ReadAll(*stream, 77).size(), 600u);
}

}  // namespace
