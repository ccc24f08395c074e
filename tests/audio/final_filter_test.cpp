// Output filters: sample widths and channel copies.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "audio/final_filter.h"
#include "chain_test_sources.h"

namespace {

using chaintest::VectorSampleStream;

std::vector<uint8_t> ReadBytes(IAudioReader& reader, uint32_t frames, size_t frameBytes) {
    // Four 0xA5 guard bytes follow the requested frames, so a write past them is caught.
    std::vector<uint8_t> out(frames * frameBytes + 4, 0xA5);
    const uint32_t got = reader.Read(out.data(), frames);
    for (size_t i = frames * frameBytes; i < out.size(); ++i) EXPECT_EQ(out[i], 0xA5) << "guard " << i;
    // Trims the result to the frames actually read, which can be fewer than asked for.
    out.resize(got * frameBytes);
    return out;
}

TEST(FinalFilter, EightBitOutputIsTheHighByteMadeUnsigned) {
    auto filter = CreateFinalFilter(
        std::make_unique<VectorSampleStream>(std::vector<int32_t>{-32768, 0, 32767, -1, 255, 256}, 1), 1, 8);
    EXPECT_EQ(filter->Describe(), "VectorSampleStream -> TFinalFilterMono__8bits");
    // Each byte is the sample shifted right by 8, plus 128: -1 gives 255 + 128 wrapped to 127, 255
    // gives 128, and 256 gives 129.
    EXPECT_EQ(ReadBytes(*filter, 6, 1), (std::vector<uint8_t>{0, 128, 255, 127, 128, 129}));
}

TEST(FinalFilter, SixteenBitOutputIsLittleEndian) {
    auto filter = CreateFinalFilter(
        std::make_unique<VectorSampleStream>(std::vector<int32_t>{-32768, 1, 32767, -2}, 1), 1, 16);
    EXPECT_EQ(filter->Describe(), "VectorSampleStream -> TFinalFilterMono_16bits");
    // -2 is stored as FE FF: low byte first, in two's complement.
    EXPECT_EQ(ReadBytes(*filter, 4, 2),
              (std::vector<uint8_t>{0x00, 0x80, 0x01, 0x00, 0xFF, 0x7F, 0xFE, 0xFF}));
}

TEST(FinalFilter, ThirtyTwoBitOutputStaysOnTheSixteenBitScale) {
    auto filter = CreateFinalFilter(
        std::make_unique<VectorSampleStream>(std::vector<int32_t>{32767, -32768}, 1), 1, 32);
    EXPECT_EQ(filter->Describe(), "VectorSampleStream -> TFinalFilterMono_32bits");
    // Samples are sign-extended to 32 bits, not scaled: 32767 stays 0x00007FFF.
    EXPECT_EQ(ReadBytes(*filter, 2, 4),
              (std::vector<uint8_t>{0xFF, 0x7F, 0, 0, 0x00, 0x80, 0xFF, 0xFF}));
}

TEST(FinalFilter, MonoIsCopiedOntoEveryChannel) {
    auto filter = CreateFinalFilter(
        std::make_unique<VectorSampleStream>(std::vector<int32_t>{-32768, 256}, 1), 3, 8);
    EXPECT_EQ(filter->Describe(), "VectorSampleStream -> TFinalFilterMonoCopy__8bits");
    // -32768 becomes 0 and 256 becomes 129 on each of the 3 channels.
    EXPECT_EQ(ReadBytes(*filter, 2, 3), (std::vector<uint8_t>{0, 0, 0, 129, 129, 129}));
}

TEST(FinalFilter, ExtraChannelsRepeatTheFirstOnes) {
    auto filter = CreateFinalFilter(
        std::make_unique<VectorSampleStream>(std::vector<int32_t>{1, 2, 3, 4, 5, 6}, 3), 5, 16);
    EXPECT_EQ(filter->Describe(), "VectorSampleStream -> TFinalFilterMultiCopy_16bits");
    const auto bytes = ReadBytes(*filter, 2, 10);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), bytes.size());
    // Going from 3 channels to 5, channels 4 and 5 repeat channels 1 and 2, so the frame {1, 2, 3}
    // becomes {1, 2, 3, 1, 2}.
    EXPECT_EQ(samples, (std::vector<int16_t>{1, 2, 3, 1, 2, 4, 5, 6, 4, 5}));
}

TEST(FinalFilter, ChoosesItsKindByChannelsAndBits) {
    struct Case {
        uint32_t stage, target;
        uint16_t bits;
        const char* name;
    };
    // 24 bits takes the 32-bit kind. Copy kinds are chosen when the target has more channels than
    // the stage.
    const Case cases[] = {
        {1, 1, 8, "TFinalFilterMono__8bits"},       {1, 1, 16, "TFinalFilterMono_16bits"},
        {1, 1, 32, "TFinalFilterMono_32bits"},      {1, 2, 8, "TFinalFilterMonoCopy__8bits"},
        {1, 2, 16, "TFinalFilterMonoCopy_16bits"},  {1, 4, 24, "TFinalFilterMonoCopy_32bits"},
        {2, 2, 8, "TFinalFilterMulti__8bits"},      {2, 2, 16, "TFinalFilterMulti_16bits"},
        {3, 3, 32, "TFinalFilterMulti_32bits"},     {2, 3, 8, "TFinalFilterMultiCopy__8bits"},
        {2, 4, 16, "TFinalFilterMultiCopy_16bits"}, {2, 6, 32, "TFinalFilterMultiCopy_32bits"},
    };
    for (const Case& c : cases) {
        auto filter = CreateFinalFilter(
            std::make_unique<VectorSampleStream>(std::vector<int32_t>(c.stage, 0), c.stage), c.target, c.bits);
        EXPECT_EQ(filter->Describe(), std::string("VectorSampleStream -> ") + c.name);
    }
}

TEST(FinalFilter, SeekAndLengthPassThrough) {
    auto filter = CreateFinalFilter(
        std::make_unique<VectorSampleStream>(std::vector<int32_t>{10, 20, 30, 40, 50, 60}, 2), 2, 32);
    // 6 samples in 2 channels make 3 frames.
    EXPECT_EQ(filter->GetLength(), 3u);
    ASSERT_TRUE(filter->Seek(2));
    // After seeking to frame 2, only one frame is left, so only 8 of the 32 bytes asked for come
    // back.
    EXPECT_EQ(ReadBytes(*filter, 4, 8), (std::vector<uint8_t>{50, 0, 0, 0, 60, 0, 0, 0}));
    // Frame 4 lies beyond the 3 frames, so the seek fails.
    EXPECT_FALSE(filter->Seek(4));
}

}  // namespace
