// The chain builder: which stages it assembles, what the whole chain
// delivers against an independent computation, and exact repositioning.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "audio/wave_converter.h"
#include "chain_reference.h"
#include "chain_test_sources.h"
#include "support/signals.h"

namespace {

using chaintest::ChainFormat;
using chaintest::MemoryAudioStream;
using chaintest::ReferenceConvert;

// Bytes in one output frame, used both to size read buffers and to cut their filled part; for
// example 2 channels at 16 bits give 4 bytes and 1 channel at 8 bits gives 1.
size_t FrameBytes(const ChainFormat& f) { return static_cast<size_t>(f.targetChannels) * (f.targetBits / 8); }

// The result can be null, so every caller asserts on it before reading.
std::unique_ptr<IAudioReader> Build(MemoryAudioStream& stream, const ChainFormat& f) {
    return CreateWaveConverter(stream, f.sourceRate, f.sourceChannels, f.sourceBits, f.targetRate,
                               f.targetChannels, f.targetBits);
}

// Reads to the end in blocks cycling through `blocks`, checking after every
// Read that nothing was written past the frames asked for.
std::vector<uint8_t> ReadInBlocks(IAudioReader& reader, size_t frameBytes,
                                  const std::vector<uint32_t>& blocks) {
    // The buffer is followed by 16 bytes of 0xA5, so a stage that writes past the frames it was
    // asked for changes a byte the caller never requested and the check below sees it.
    constexpr uint8_t kGuard = 0xA5;
    constexpr size_t kGuardBytes = 16;
    std::vector<uint8_t> out;
    std::vector<uint8_t> buffer;
    // Each pass takes the next block size from `blocks`, wrapping around, so the sizes mix and a
    // chain's internal buffers end at different points in the caller's blocks; `blocks` must not
    // be empty.
    for (size_t i = 0;; ++i) {
        const uint32_t block = blocks[i % blocks.size()];
        // Refilling the whole buffer on every pass restores the guard; for example a block of 37
        // frames of 4 bytes gives 148 bytes plus 16 guard bytes, 164 in all.
        buffer.assign(block * frameBytes + kGuardBytes, kGuard);
        const uint32_t got = reader.Read(buffer.data(), block);
        EXPECT_LE(got, block);
        const bool guardIntact = std::all_of(buffer.end() - kGuardBytes, buffer.end(),
                                             [](uint8_t b) { return b == kGuard; });
        EXPECT_TRUE(guardIntact) << "written past block " << block;
        // Reading stops at end of data, and also once the guard is broken so that no further
        // output gets appended after an overrun.
        if (got == 0 || !guardIntact) break;
        // Only the `got` frames actually delivered are kept, so the result is the plain
        // concatenation of the output frames.
        out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(got * frameBytes));
    }
    return out;
}

// PCM of distinct sines per channel, with full-scale extremes sprinkled in.
std::vector<uint8_t> TestPcm(uint32_t rate, uint16_t channels, uint16_t bits, double seconds,
                             uint32_t seed) {
    // Channel c gets a sine at 110·(c+1)+37 Hz, so channel 0 is at 147 Hz and channel 1 at 257 Hz,
    // and the last argument also changes with c; a mixdown that mixed up channels would therefore
    // not match the reference.
    std::vector<testsig::Samples> parts;
    for (uint16_t c = 0; c < channels; ++c)
        parts.push_back(testsig::sine(110.0 * (c + 1) + 37.0, seconds, static_cast<int>(rate),
                                      30000.0, 0.3 * c));
    testsig::Samples samples = testsig::interleave(parts);
    // The seed is fixed by the caller, so each format always gets the same data and a failure can
    // be repeated.
    std::mt19937 random(seed);
    // Steps of 1 to 97 samples put a full-scale 32767 or −32768 every so often, which drives
    // averaging and filtering stages to their limits.
    for (size_t i = 0; i < samples.size(); i += 1 + random() % 97)
        samples[i] = (random() & 1) ? 32767 : -32768;
    std::vector<uint8_t> bytes;
    for (int16_t s : samples) {
        // In 8-bit output the high byte is kept and its sign bit flipped, giving unsigned samples
        // centred on 0x80: 0 becomes 0x80, −32768 (0x8000) becomes 0x00 and 32767 (0x7FFF) becomes
        // 0xFF.
        const auto u = static_cast<uint16_t>(s);
        if (bits == 8) {
            bytes.push_back(static_cast<uint8_t>((u >> 8) ^ 0x80));
        } else {
            // 16-bit samples are stored little-endian, low byte first.
            bytes.push_back(static_cast<uint8_t>(u));
            bytes.push_back(static_cast<uint8_t>(u >> 8));
        }
    }
    return bytes;
}

// One table row: the format requested and the stage description DescribeWaveConverter is expected
// to return for it.
struct BuilderCase {
    ChainFormat format;
    const char* chain;
};

class ChainBuilderTable : public ::testing::TestWithParam<BuilderCase> {};

TEST_P(ChainBuilderTable, AssemblesTheStages) {
    const BuilderCase& c = GetParam();
    // Only the shape of the chain is checked, so 64 bytes of 0x80 are enough input for every row.
    MemoryAudioStream stream(std::vector<uint8_t>(64, 0x80));
    auto reader = Build(stream, c.format);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(DescribeWaveConverter(*reader), c.chain);
}

// The expected strings carry the arithmetic. 44100 stereo to 22050 mono averages 4 values (2
// channels × 2 rate). 48000 to 22050 is 320 : 147, after dividing both by 150. 8000 to 22050 is
// 160 : 441. 88200 with 3 channels to 22050 mono gives AvrgX (12) = 4 × 3. In the last row,
// 4294967295 × 2 does not fit in 32 bits, so the channels are averaged first and the rate after.
INSTANTIATE_TEST_SUITE_P(
    TypicalRequests, ChainBuilderTable,
    ::testing::Values(
        BuilderCase{{44100, 2, 16, 22050, 1, 16},
                    "TLongStream_16bits -> TAverageReader_Avrg4 -> TFinalFilterMono_16bits"},
        BuilderCase{{44100, 1, 16, 22050, 1, 16},
                    "TLongStream_16bits -> TAverageReader_Avrg2 -> TFinalFilterMono_16bits"},
        BuilderCase{{22050, 1, 8, 22050, 1, 16},
                    "TLongStream__8bits -> TMonoReader -> TFinalFilterMono_16bits"},
        BuilderCase{{22050, 2, 16, 22050, 1, 16},
                    "TLongStream_16bits -> TAverageReader_Avrg2 -> TFinalFilterMono_16bits"},
        BuilderCase{{48000, 2, 16, 22050, 1, 16},
                    "TLongStream_16bits -> TAverageReader_Avrg2 -> TFilter_DecMonoXX (320 : 147) -> "
                    "TFinalFilterMono_16bits"},
        BuilderCase{{8000, 1, 8, 22050, 1, 16},
                    "TLongStream__8bits -> TMonoReader -> TFilter_IncMonoXX (160 : 441) -> "
                    "TFinalFilterMono_16bits"},
        BuilderCase{{44100, 2, 16, 44100, 2, 16},
                    "TLongStream_16bits -> TStereoReader -> TFinalFilterMulti_16bits"},
        BuilderCase{{44100, 2, 16, 22050, 2, 8},
                    "TLongStream_16bits -> TStereoReader -> TFilter_Avrg2 -> TFinalFilterMulti__8bits"},
        BuilderCase{{11025, 1, 16, 44100, 2, 16},
                    "TLongStream_16bits -> TMonoReader -> TFilter_IncMonoX (4) -> "
                    "TFinalFilterMonoCopy_16bits"},
        BuilderCase{{22050, 1, 16, 44100, 1, 32},
                    "TLongStream_16bits -> TMonoReader -> TFilter_IncMono2 -> TFinalFilterMono_32bits"},
        BuilderCase{{44100, 6, 16, 22050, 2, 16},
                    "TLongStream_16bits -> TMultiChannelReader (6) -> TCompressReader (6 -> 2) -> "
                    "TFilter_Avrg2 -> TFinalFilterMulti_16bits"},
        BuilderCase{{44100, 2, 16, 44100, 4, 16},
                    "TLongStream_16bits -> TStereoReader -> TFinalFilterMultiCopy_16bits"},
        BuilderCase{{96000, 1, 16, 22050, 1, 16},
                    "TLongStream_16bits -> TMonoReader -> TFilter_DecMonoXX (640 : 147) -> "
                    "TFinalFilterMono_16bits"},
        BuilderCase{{88200, 3, 8, 22050, 1, 16},
                    "TLongStream__8bits -> TAverageReader_AvrgX (12) -> TFinalFilterMono_16bits"},
        BuilderCase{{22050, 1, 16, 22050, 3, 8},
                    "TLongStream_16bits -> TMonoReader -> TFinalFilterMonoCopy__8bits"},
        BuilderCase{{66150, 1, 16, 22050, 2, 16},
                    "TLongStream_16bits -> TAverageReader_Avrg3 -> TFinalFilterMonoCopy_16bits"},
        BuilderCase{{48000, 6, 16, 44100, 4, 16},
                    "TLongStream_16bits -> TMultiChannelReader (6) -> TCompressReader (6 -> 4) -> "
                    "TFilter_DecMultiXX (160 : 147) -> TFinalFilterMulti_16bits"},
        BuilderCase{{44100, 2, 16, 48000, 3, 32},
                    "TLongStream_16bits -> TStereoReader -> TFilter_IncMultiXX (147 : 160) -> "
                    "TFinalFilterMultiCopy_32bits"},
        // A mono group too large for a 32-bit count: mixdown, then the rate.
        BuilderCase{{4294967295u, 2, 16, 1, 1, 16},
                    "TLongStream_16bits -> TAverageReader_Avrg2 -> TFilter_AvrgX (4294967295) -> "
                    "TFinalFilterMono_16bits"}));

// The nested loops give 7 × 4 × 2 × 2 × 3 = 336 formats down to 22050 Hz; the second loop adds 4 ×
// 3 = 12, for 348 in all.
std::vector<ChainFormat> ReferenceFormats() {
    std::vector<ChainFormat> formats;
    for (uint32_t rate : {44100u, 48000u, 8000u, 96000u, 11025u, 22050u, 33075u})
        for (uint16_t sourceChannels : {1, 2, 3, 6})
            for (uint16_t sourceBits : {8, 16})
                for (uint16_t targetChannels : {1, 2})
                    for (uint16_t targetBits : {8, 16, 32})
                        formats.push_back(
                            {rate, sourceChannels, sourceBits, 22050, targetChannels, targetBits});
    // The other way round and to more channels.
    for (uint32_t target : {44100u, 48000u, 8000u, 96000u})
        for (uint16_t targetChannels : {1, 2, 4}) formats.push_back({22050, 2, 16, target, targetChannels, 16});
    return formats;
}

TEST(ChainAgainstReference, WholeReadEqualsTheIndependentComputation) {
    for (const ChainFormat& f : ReferenceFormats()) {
        SCOPED_TRACE(::testing::Message() << f.sourceRate << "/" << f.sourceChannels << "/" << f.sourceBits
                                          << " -> " << f.targetRate << "/" << f.targetChannels << "/"
                                          << f.targetBits);
        // Each format gets 0.2 seconds of its own data, seeded from its rate plus its channel
        // count.
        const auto pcm = TestPcm(f.sourceRate, f.sourceChannels, f.sourceBits, 0.2,
                                 f.sourceRate + f.sourceChannels);
        MemoryAudioStream stream(pcm);
        auto reader = Build(stream, f);
        ASSERT_NE(reader, nullptr);
        const auto expected = ReferenceConvert(pcm, f);
        // An empty reference would let an empty read pass, so it is ruled out first.
        ASSERT_FALSE(expected.empty());
        // The block pattern includes single frames and odd sizes so that chain boundaries fall
        // inside reads; sizes are compared first so a length mismatch shows on its own.
        const auto got = ReadInBlocks(*reader, FrameBytes(f), {4099, 1, 8191, 37});
        EXPECT_EQ(got.size(), expected.size()) << DescribeWaveConverter(*reader);
        EXPECT_TRUE(got == expected) << DescribeWaveConverter(*reader);
    }
}

// Sixty random formats from a fixed seed, so any failure can be repeated. Each is read once in
// full and checked against the reference; then every accepted seek followed by a read must give
// exactly that read's remaining frames.
TEST(ChainProperty, SeekThenReadEqualsTheTailOfOneFullRead) {
    const uint32_t commonRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 96000};
    std::mt19937 random(20261215);
    auto pick = [&](uint32_t lo, uint32_t hi) {
        return std::uniform_int_distribution<uint32_t>(lo, hi)(random);
    };
    for (int round = 0; round < 60; ++round) {
        ChainFormat f;
        // pick(0, 2) is nonzero two times in three, so most rates are common ones and the rest are
        // any value from 1 to 200000.
        f.sourceRate = pick(0, 2) ? commonRates[pick(0, 7)] : pick(1, 200000);
        f.targetRate = pick(0, 2) ? commonRates[pick(0, 7)] : pick(1, 200000);
        f.sourceChannels = static_cast<uint16_t>(pick(1, 7));
        f.targetChannels = static_cast<uint16_t>(pick(1, 7));
        f.sourceBits = pick(0, 1) ? 16 : 8;
        f.targetBits = static_cast<uint16_t>(8 << pick(0, 2));
        // Enough input to cross several 8192-unit refills, bounded output.
        const uint64_t frames = std::clamp<uint64_t>(uint64_t(60000) * f.sourceRate / f.targetRate, 1, 30000);
        // The source frame count is 60000·source/target, clamped to 1..30000; 8000 to 96000 gives
        // 5000 and 96000 to 8000 gives 30000. Up to 3 extra bytes leave a partial frame at the
        // end.
        std::vector<uint8_t> pcm(frames * f.sourceChannels * (f.sourceBits / 8) + pick(0, 3));
        for (auto& b : pcm) b = static_cast<uint8_t>(random());
        SCOPED_TRACE(::testing::Message() << f.sourceRate << "/" << f.sourceChannels << "/" << f.sourceBits
                                          << " -> " << f.targetRate << "/" << f.targetChannels << "/"
                                          << f.targetBits);

        MemoryAudioStream stream(pcm);
        auto reader = Build(stream, f);
        ASSERT_NE(reader, nullptr);
        const size_t frameBytes = FrameBytes(f);
        const auto full = ReadInBlocks(*reader, frameBytes, {pick(1, 9000), 1, 13, pick(1, 9000)});
        // The full read has to be right before it can serve as the reference for the seeks below.
        ASSERT_TRUE(full == ReferenceConvert(pcm, f)) << DescribeWaveConverter(*reader);
        const uint32_t delivered = static_cast<uint32_t>(full.size() / frameBytes);
        const uint32_t length = reader->GetLength();
        // The reported length may be at most one frame more than what a full read delivers.
        EXPECT_LE(delivered, length);
        EXPECT_LE(length, delivered + 1);

        // Seeks cover the start, the reported length, the end of the delivered frames and the
        // frame before it; the `delivered > 0` test keeps that last one from wrapping to
        // 4294967295.
        std::vector<uint32_t> seeks{0, length, delivered, delivered > 0 ? delivered - 1 : 0};
        for (int i = 0; i < 4; ++i) seeks.push_back(pick(0, length));
        for (uint32_t k : seeks) {
            // A seek may be refused only at or beyond the delivered end, never inside the data.
            if (!reader->Seek(k)) {
                EXPECT_GE(k, delivered) << "refused seek to " << k;
                continue;
            }
            const auto tail = ReadInBlocks(*reader, frameBytes, {pick(1, 5000), 7, 3});
            // Targets beyond the delivered frames are compared from the end of `full`, so an
            // accepted seek there has to read nothing; the four-iterator std::equal also requires
            // the tail to have exactly the remaining length.
            const auto from = full.begin() + static_cast<ptrdiff_t>(std::min<size_t>(k, delivered) * frameBytes);
            EXPECT_TRUE(std::equal(tail.begin(), tail.end(), from, full.end())) << "seek to " << k;
        }
    }
}

// With no input, the formats (averaging, decimating, interpolating, and 3 channels to stereo
// 8-bit) report length 0, read 0 frames and refuse a seek to frame 1.
TEST(WaveConverter, EmptyStreamDeliversNothing) {
    for (const ChainFormat& f : {ChainFormat{44100, 2, 16, 22050, 1, 16}, ChainFormat{48000, 2, 16, 22050, 1, 16},
                                 ChainFormat{8000, 1, 8, 22050, 1, 16}, ChainFormat{22050, 3, 16, 44100, 2, 8}}) {
        MemoryAudioStream stream({});
        auto reader = Build(stream, f);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->GetLength(), 0u);
        uint8_t buffer[64];
        EXPECT_EQ(reader->Read(buffer, 4), 0u);
        EXPECT_FALSE(reader->Seek(1));
    }
}

// A reader that CreateWaveConverter did not build gets an empty description rather than a failure.
TEST(WaveConverter, OtherReadersHaveNoDescription) {
    struct Other final : IAudioReader {
        uint32_t GetLength() override { return 0; }
        bool Seek(uint32_t) override { return false; }
        uint32_t Read(void*, uint32_t) override { return 0; }
    } other;
    EXPECT_EQ(DescribeWaveConverter(other), "");
}

}  // namespace
