// The front of the conversion chain: PCM bytes to samples, samples to frames,
// averaging readers and the channel folder.
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <vector>

#include "audio/sample_average_reader.h"
#include "audio/sample_channel_reader.h"
#include "audio/sample_compress_reader.h"
#include "audio/sample_long_stream.h"
#include "chain_test_sources.h"

namespace {

using chaintest::MemoryAudioStream;
using chaintest::ReadAll;
using chaintest::VectorLongStream;
using chaintest::VectorSampleStream;

// Tests the front of the conversion chain. CreateLongStream turns PCM bytes from an audio stream
// into samples on a 16-bit scale. CreateChannelReader groups samples into frames,
// CreateAverageReader averages groups of samples into one mono sample each, and TCompressReader
// folds each frame's channels into fewer. Each stage owns the stream it reads through a
// unique_ptr, and Describe joins the stage names with " -> ". ReadSamples asks for n samples and
// keeps only as many as Read returned.
std::vector<int32_t> ReadSamples(ILongStream& stream, uint32_t n) {
    std::vector<int32_t> out(n);
    out.resize(stream.Read(out.data(), n));
    return out;
}

TEST(LongStream, EightBitBytesWidenToTheSixteenBitScale) {
    MemoryAudioStream bytes({0, 127, 128, 255});
    auto stream = CreateLongStream(bytes, 8);
    EXPECT_EQ(stream->Describe(), "TLongStream__8bits");
    EXPECT_EQ(stream->GetLength(), 4u);
    // Unsigned bytes are centred and shifted up 8 bits: 0 gives -32768, 127 gives -256, 128 gives
    // 0 and 255 gives 32512.
    EXPECT_EQ(ReadSamples(*stream, 10), (std::vector<int32_t>{-32768, -256, 0, 32512}));
}

TEST(LongStream, SixteenBitOddByteIsNeverDelivered) {
    MemoryAudioStream bytes({0x00, 0x80, 0xFF, 0x7F, 0xFF, 0xFF, 0x42});
    auto stream = CreateLongStream(bytes, 16);
    EXPECT_EQ(stream->Describe(), "TLongStream_16bits");
    EXPECT_EQ(stream->GetLength(), 3u);
    // Little-endian pairs: 0x8000 is -32768, 0x7FFF is 32767 and 0xFFFF is -1; the seventh byte
    // never forms a sample.
    EXPECT_EQ(ReadSamples(*stream, 4), (std::vector<int32_t>{-32768, 32767, -1}));
    EXPECT_TRUE(stream->Seek(1));
    EXPECT_EQ(ReadSamples(*stream, 1), (std::vector<int32_t>{32767}));
    // Position 4 lies beyond the three samples, so the seek is refused.
    EXPECT_FALSE(stream->Seek(4));
}

// Every stage deletes the long stream it reads through the interface, so
// the stream's own destructor must run.
TEST(LongStream, IsDeletedThroughItsInterface) {
    // Checked at compile time, so a non-virtual destructor fails the build rather than the run.
    static_assert(std::has_virtual_destructor_v<ILongStream>);
    struct Counted final : ILongStream {
        explicit Counted(bool& gone) : gone_(gone) {}
        // Records destruction through the reference, so the test can observe it after the object
        // is gone.
        ~Counted() override { gone_ = true; }
        uint32_t GetLength() override { return 0; }
        bool Seek(uint32_t) override { return false; }
        uint32_t Read(int32_t*, uint32_t) override { return 0; }
        std::string Describe() const override { return "Counted"; }
        bool& gone_;
    };
    bool gone = false;
    std::unique_ptr<ILongStream> stream = std::make_unique<Counted>(gone);
    stream.reset();
    EXPECT_TRUE(gone);
}

TEST(ChannelReader, ChoosesItsKindByChannelCount) {
    // Twelve bytes of 128 are twelve zero samples at 8 bits.
    MemoryAudioStream bytes(std::vector<uint8_t>(12, 128));
    EXPECT_EQ(CreateChannelReader(CreateLongStream(bytes, 8), 1)->Describe(),
              "TLongStream__8bits -> TMonoReader");
    EXPECT_EQ(CreateChannelReader(CreateLongStream(bytes, 8), 2)->Describe(),
              "TLongStream__8bits -> TStereoReader");
    EXPECT_EQ(CreateChannelReader(CreateLongStream(bytes, 8), 5)->Describe(),
              "TLongStream__8bits -> TMultiChannelReader (5)");
}

TEST(ChannelReader, PartialTrailingFrameIsConsumedButNotCounted) {
    std::vector<int32_t> samples{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    auto reader = CreateChannelReader(std::make_unique<VectorLongStream>(samples), 3);
    EXPECT_EQ(reader->GetLength(), 3u);
    std::vector<int32_t> frames(12, -7);
    // Asking for 4 frames of 3 channels gets 3; the tenth sample is read but cannot complete a
    // frame. The -7 fill shows which slots were written.
    EXPECT_EQ(reader->Read(frames.data(), 4), 3u);
    EXPECT_EQ(std::vector<int32_t>(frames.begin(), frames.begin() + 9),
              (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_TRUE(reader->Seek(2));
    // Seek counts frames, so frame 2 starts at sample 6.
    EXPECT_EQ(ReadAll(*reader, 5), (std::vector<int32_t>{6, 7, 8}));
}

TEST(ChannelReader, StereoCountsAndSeeksWholeFrames) {
    auto reader = CreateChannelReader(std::make_unique<VectorLongStream>(std::vector<int32_t>{1, 2, 3, 4, 5}), 2);
    // Five samples make two whole stereo frames.
    EXPECT_EQ(reader->GetLength(), 2u);
    ASSERT_TRUE(reader->Seek(1));
    EXPECT_EQ(ReadAll(*reader, 4), (std::vector<int32_t>{3, 4}));
}

struct AverageCase {
    uint32_t n;
    std::vector<int32_t> input;
    std::vector<int32_t> expected;
    const char* name;
};

class AverageReaderTest : public ::testing::TestWithParam<AverageCase> {};

TEST_P(AverageReaderTest, EachKindGivesTheGroupMeanWithItsRounding) {
    const AverageCase& c = GetParam();
    auto reader = CreateAverageReader(std::make_unique<VectorLongStream>(c.input), c.n);
    EXPECT_EQ(reader->Describe(), std::string("VectorLongStream -> ") + c.name);
    // Averaging readers always produce one channel.
    EXPECT_EQ(reader->Channels, 1u);
    EXPECT_EQ(reader->GetLength(), c.input.size() / c.n);
    EXPECT_EQ(ReadAll(*reader, 100), c.expected);
}

// Worked rows: -1 over 4 shifted is -1, and 27 over 4 shifted is 6. In the five-sample row, -1 / 5
// = 0 and -10 / 5 = -2.
INSTANTIATE_TEST_SUITE_P(
    Kinds, AverageReaderTest,
    ::testing::Values(
        // Shifts round toward minus infinity, divisions toward zero.
        AverageCase{2, {-1, 0}, {-1}, "TAverageReader_Avrg2"},
        AverageCase{3, {-1, 0, 0}, {0}, "TAverageReader_Avrg3"},
        AverageCase{4, {-1, 0, 0, 0, 5, 6, 7, 9}, {-1, 6}, "TAverageReader_Avrg4"},
        AverageCase{8, {-1, 0, 0, 0, 0, 0, 0, 0}, {-1}, "TAverageReader_Avrg8"},
        AverageCase{5, {-1, 0, 0, 0, 0, -9, -1, 0, 0, 0}, {0, -2}, "TAverageReader_AvrgX (5)"},
        // A trailing partial group is consumed and dropped.
        AverageCase{4, {4, 4, 4, 4, 8, 8, 8, 8, 1, 1}, {4, 8}, "TAverageReader_Avrg4"},
        AverageCase{2, {-32768, -32768, 32767, 32767}, {-32768, 32767}, "TAverageReader_Avrg2"}));

TEST(AverageReader, ReadAfterEndStaysEmptyAndSeekRestarts) {
    auto reader = CreateAverageReader(std::make_unique<VectorLongStream>(std::vector<int32_t>{2, 4, 6, 8}), 2);
    EXPECT_EQ(ReadAll(*reader, 5), (std::vector<int32_t>{3, 7}));
    EXPECT_TRUE(ReadAll(*reader, 5).empty());
    EXPECT_TRUE(ReadAll(*reader, 5).empty());
    // Seek counts outputs: output 1 averages 6 and 8, giving 7.
    ASSERT_TRUE(reader->Seek(1));
    EXPECT_EQ(ReadAll(*reader, 5), (std::vector<int32_t>{7}));
    ASSERT_TRUE(reader->Seek(0));
    EXPECT_EQ(ReadAll(*reader, 1), (std::vector<int32_t>{3}));
}

TEST(AverageReader, RefillsNeverAskForMoreThanABuffer) {
    std::vector<uint8_t> bytes(2 * 50000);
    // 100000 bytes make 50000 16-bit samples, so 20000 outputs of two samples can be filled.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    MemoryAudioStream stream(bytes);
    auto reader = CreateAverageReader(CreateLongStream(stream, 16), 2);
    std::vector<int32_t> out(20000);
    EXPECT_EQ(reader->Read(out.data(), 20000), 20000u);
    // 8192 samples of 2 bytes.
    EXPECT_EQ(stream.largestRead, 16384u);
}

// Output 1 has one 0 among -3s: -3 x (2^20 - 1) / 2^20 truncates toward zero to -2.
TEST(AverageReader, HugeGroupTimesCountDoesNotWrap) {
    // 4096 outputs of 2^20 samples ask for 2^32 samples: the request must be
    // a full buffer, not a wrapped 0 that would read as the end.
    const uint32_t n = 1u << 20;
    std::vector<int32_t> samples(2 * n, -3);
    samples[n] = 0;
    auto source = std::make_unique<VectorLongStream>(samples);
    // Kept before the move so the test can read the largest request the reader made.
    VectorLongStream* spy = source.get();
    auto reader = CreateAverageReader(std::move(source), n);
    EXPECT_EQ(ReadAll(*reader, 4096), (std::vector<int32_t>{-3, -2}));
    EXPECT_EQ(spy->largestRead, 8192u);
}

// As the rows show, source channel i is added into output channel i mod to. 3 to 2 folds channels
// 0 and 2 into 0. 5 to 2 folds 0, 2 and 4 into 0, and 1 and 3 into 1. In the second 6 to 4 row,
// (-1 + 0) shifted gives -1.
TEST(CompressReader, FoldsExactly) {
    struct Case {
        uint32_t from, to;
        std::vector<int32_t> frame, expected;
    };
    const Case cases[] = {
        // A pair is halved by a shift (toward minus infinity).
        {3, 2, {-1, 7, 0}, {-1, 7}},
        {3, 2, {100, 7, 201}, {150, 7}},
        // Three and two sources are divided (toward zero).
        {5, 2, {1, -1, 2, 0, 4}, {2, 0}},
        {5, 2, {-1, -3, -1, 0, 0}, {0, -1}},
        {6, 4, {1, 2, 3, 4, 6, 9}, {3, 5, 3, 4}},
        {6, 4, {-1, 2, 3, 4, 0, 9}, {-1, 5, 3, 4}},
        {7, 2, {1, 2, 3, 4, 5, 6, 7}, {4, 4}},
    };
    for (const Case& c : cases) {
        // Built directly rather than through a factory, so the folding kind is fixed.
        auto reader = std::make_unique<TCompressReader>(
            std::make_unique<VectorSampleStream>(c.frame, c.from), c.to);
        EXPECT_EQ(reader->Channels, c.to);
        EXPECT_EQ(ReadAll(*reader, 2), c.expected) << c.from << " -> " << c.to;
    }
}

TEST(CompressReader, KeepsTheSourcesLengthAndSeeksByFrame) {
    std::vector<int32_t> frames{0, 1, 2, 10, 11, 12, 20, 21, 22};
    TCompressReader reader(std::make_unique<VectorSampleStream>(frames, 3), 2);
    EXPECT_EQ(reader.Describe(), "VectorSampleStream -> TCompressReader (3 -> 2)");
    // Folding keeps the source's frame count; here 9 samples of 3 channels make 3 frames.
    EXPECT_EQ(reader.GetLength(), 3u);
    ASSERT_TRUE(reader.Seek(2));
    // Frame 2 is {20, 21, 22}: (20 + 22) >> 1 = 21, and channel 1 stays 21.
    EXPECT_EQ(ReadAll(reader, 9), (std::vector<int32_t>{21, 21}));
    EXPECT_FALSE(reader.Seek(4));
}

}  // namespace
