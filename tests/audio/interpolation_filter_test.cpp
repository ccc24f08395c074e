// Rate increases by linear interpolation.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "audio/interpolation_filter.h"
#include "chain_test_sources.h"

namespace {

using chaintest::ReadAll;
using chaintest::VectorSampleStream;

// Tests the filters that raise a sample rate by linear interpolation between neighbouring frames.
// CreateInterpolationFilter reduces the source and target rates by their greatest common divisor.
// It then picks a kind by the reduced ratio and the channel count, which Describe reports after
// the source's name. Each test wraps a VectorSampleStream, then checks GetLength, the samples
// ReadAll returns and how Seek behaves. Frames builds that source from interleaved samples, one
// channel by default.
std::unique_ptr<VectorSampleStream> Frames(std::vector<int32_t> samples, uint32_t channels = 1) {
    return std::make_unique<VectorSampleStream>(std::move(samples), channels);
}

// One table row: the two rates, the input frames, the exact output, and the kind name expected
// after "VectorSampleStream -> ".
struct Case {
    uint32_t source, target;
    std::vector<int32_t> input;
    std::vector<int32_t> expected;
    const char* name;
};

class InterpolationTable : public ::testing::TestWithParam<Case> {};

TEST_P(InterpolationTable, EachKindGivesItsSamplesAndLengthThenEnds) {
    const Case& c = GetParam();
    auto filter = CreateInterpolationFilter(Frames(c.input), c.source, c.target);
    EXPECT_EQ(filter->Describe(), std::string("VectorSampleStream -> ") + c.name);
    // As the rows show, n frames give (n - 1) x target / source + 1 outputs, truncated, and none
    // for no frames; for 2 : 5 with 3 frames that is 2 x 5 / 2 + 1 = 6.
    EXPECT_EQ(filter->GetLength(), c.expected.size());
    EXPECT_EQ(ReadAll(*filter, 1000), c.expected);
    // Once the filter has delivered everything, further reads stay empty.
    EXPECT_TRUE(ReadAll(*filter, 1000).empty());
}

// Worked row 2 : 5 over {-5, 5, 10}: output 1 lies 0.4 of the way from -5 to 5, giving -1, and
// output 3 lies 0.2 past 5 toward 10, giving 6. The ext kind is reported for 22050 : 22051, while
// 160 : 441 keeps the plain kind.
INSTANTIATE_TEST_SUITE_P(
    Kinds, InterpolationTable,
    ::testing::Values(
        // Doubling takes midpoints by a shift (toward minus infinity).
        Case{22050, 44100, {100, 201}, {100, 150, 201}, "TFilter_IncMono2"},
        Case{22050, 44100, {-1, 0}, {-1, -1, 0}, "TFilter_IncMono2"},
        // Other ratios divide toward zero: (-4 + k) / 4.
        Case{11025, 44100, {-1, 0}, {-1, 0, 0, 0, 0}, "TFilter_IncMonoX (4)"},
        Case{1, 3, {0, 300, -300}, {0, 100, 200, 300, 100, -100, -300}, "TFilter_IncMonoX (3)"},
        Case{2, 3, {0, 300, 600}, {0, 200, 400, 600}, "TFilter_IncMonoXX (2 : 3)"},
        Case{2, 5, {-5, 5, 10}, {-5, -1, 3, 6, 8, 10}, "TFilter_IncMonoXX (2 : 5)"},
        Case{22050, 22051, {7, 9}, {7, 8}, "TFilter_IncMonoXXext (22050 : 22051)"},
        // A single frame gives exactly one output, equal to it.
        Case{8000, 22050, {1234}, {1234}, "TFilter_IncMonoXX (160 : 441)"},
        Case{22050, 44100, {-77}, {-77}, "TFilter_IncMono2"},
        Case{11025, 44100, {-77}, {-77}, "TFilter_IncMonoX (4)"},
        Case{8000, 22050, {}, {}, "TFilter_IncMonoXX (160 : 441)"}));

// 44100 : 48000 share 300, giving 147 : 160. 2 : 43690 reduces to 1 : 21845, a whole factor, so
// the factor kind is used. 2 : 43691 has no common divisor, and 3 : 65536 is already reduced; both
// get the ext kind. Two-channel sources get the Multi kinds.
TEST(InterpolationFilter, RatiosReduceByGcd) {
    EXPECT_EQ(CreateInterpolationFilter(Frames({0}), 44100, 48000)->Describe(),
              "VectorSampleStream -> TFilter_IncMonoXX (147 : 160)");
    EXPECT_EQ(CreateInterpolationFilter(Frames({0, 0}, 2), 44100, 48000)->Describe(),
              "VectorSampleStream -> TFilter_IncMultiXX (147 : 160)");
    EXPECT_EQ(CreateInterpolationFilter(Frames({0, 0}, 2), 22050, 44100)->Describe(),
              "VectorSampleStream -> TFilter_IncMulti2");
    EXPECT_EQ(CreateInterpolationFilter(Frames({0, 0}, 2), 11025, 44100)->Describe(),
              "VectorSampleStream -> TFilter_IncMultiX (4)");
    EXPECT_EQ(CreateInterpolationFilter(Frames({0, 0}, 2), 22050, 22051)->Describe(),
              "VectorSampleStream -> TFilter_IncMultiXXext (22050 : 22051)");
    EXPECT_EQ(CreateInterpolationFilter(Frames({0}), 2, 43690)->Describe(),
              "VectorSampleStream -> TFilter_IncMonoX (21845)");
    EXPECT_EQ(CreateInterpolationFilter(Frames({0}), 3, 65536)->Describe(),
              "VectorSampleStream -> TFilter_IncMonoXXext (3 : 65536)");
    EXPECT_EQ(CreateInterpolationFilter(Frames({0}), 2, 43691)->Describe(),
              "VectorSampleStream -> TFilter_IncMonoXXext (2 : 43691)");
}

// At 1 : 2 the outputs are 10, 15, 21, 30, 40, 20, 0, so odd indices are midpoints, for example
// (21 + 40) >> 1 = 30. Seek(3) must therefore start on a computed value, not on an input frame.
TEST(InterpolationFilter, OddSeekOfDoublingStartsWithAMidpoint) {
    auto filter = CreateInterpolationFilter(Frames({10, 21, 40, 0}), 1, 2);
    ASSERT_TRUE(filter->Seek(3));
    EXPECT_EQ(ReadAll(*filter, 10), (std::vector<int32_t>{30, 40, 20, 0}));
    ASSERT_TRUE(filter->Seek(2));
    EXPECT_EQ(ReadAll(*filter, 2), (std::vector<int32_t>{21, 30}));
}

// The targets 4, 8 and 7 against source 2 give the ratios 1 : 2, 1 : 4 and 2 : 7.
TEST(InterpolationFilter, EndIsStickyUntilASeek) {
    // Doubling, factor 4 and the ratio 2 : 7.
    for (uint32_t target : {4u, 8u, 7u}) {
        auto source = Frames({0, 600});
        // Kept before ownership moves into the filter so the test can still grow the source
        // afterwards.
        VectorSampleStream* upstream = source.get();
        auto filter = CreateInterpolationFilter(std::move(source), 2, target);
        const auto first = ReadAll(*filter, 100);
        upstream->Append({1200});
        EXPECT_TRUE(ReadAll(*filter, 100).empty()) << target;
        ASSERT_TRUE(filter->Seek(0));
        const auto again = ReadAll(*filter, 100);
        ASSERT_GT(again.size(), first.size());
        EXPECT_TRUE(std::equal(first.begin(), first.end(), again.begin())) << target;
    }
}

TEST(InterpolationFilter, SeekPastTheLastFrameIsRefused) {
    auto filter = CreateInterpolationFilter(Frames({0, 300, 600}), 2, 3);
    // Output 4 would lie between frame 2 and a frame that is not there.
    EXPECT_FALSE(filter->Seek(4));
    // After a refused seek, reads yield nothing until a seek succeeds.
    EXPECT_TRUE(ReadAll(*filter, 5).empty());
    ASSERT_TRUE(filter->Seek(3));
    EXPECT_EQ(ReadAll(*filter, 5), (std::vector<int32_t>{600}));
    ASSERT_TRUE(filter->Seek(1));
    // Output 1 lies 2/3 of the way from 0 to 300, giving 200.
    EXPECT_EQ(ReadAll(*filter, 5), (std::vector<int32_t>{200, 400, 600}));
}

TEST(InterpolationFilter, MultiChannelKeepsChannelsApart) {
    auto filter = CreateInterpolationFilter(Frames({0, 1000, 300, -1000}, 2), 2, 3);
    // Frame 1 is 2/3 of the way from (0, 1000) to (300, -1000). Channel 0 gives 200, and channel 1
    // gives 1000 - 1333.3, truncated toward zero to -333.
    EXPECT_EQ(ReadAll(*filter, 10), (std::vector<int32_t>{0, 1000, 200, -333}));
}

TEST(InterpolationFilter, LargeIntegerFactorDoesNotOverflow) {
    // Factor 100000: difference x step reaches 65535 x 99999, beyond 32 bits.
    auto filter = CreateInterpolationFilter(Frames({-32768, 32767}), 1, 100000);
    EXPECT_EQ(filter->GetLength(), 100001u);
    const auto out = ReadAll(*filter, 200000);
    ASSERT_EQ(out.size(), 100001u);
    for (uint32_t k : {0u, 1u, 50000u, 99999u, 100000u}) {
        // Computed in 64 bits; C++ integer division truncates toward zero, matching the filter.
        const int64_t expected = (-32768LL * 100000 + 65535LL * k) / 100000;
        EXPECT_EQ(out[k], expected) << k;
    }
    ASSERT_TRUE(filter->Seek(99999));
    // Seeking near the end must reproduce the values the full read produced.
    EXPECT_EQ(ReadAll(*filter, 5), (std::vector<int32_t>{out[99999], out[100000]}));
}

TEST(InterpolationFilter, LengthSaturatesInsteadOfWrapping) {
    std::vector<int32_t> frames(70000, 0);
    auto filter = CreateInterpolationFilter(Frames(frames), 1, 100000);
    // 69999 x 100000 + 1 exceeds 2^32 - 1, so the length is pinned at the largest 32-bit value.
    EXPECT_EQ(filter->GetLength(), 0xFFFFFFFFu);
}

}  // namespace
