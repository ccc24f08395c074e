// Rate reductions: Gcd, block averages and decimation by a ratio P : Q.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "audio/average_filter.h"
#include "audio/decimation_filter.h"
#include "chain_test_sources.h"

namespace {

using chaintest::ReadAll;
using chaintest::VectorSampleStream;

// Tests the rate reductions. Gcd reduces two rates to a ratio. CreateAverageFilter averages each
// group of n frames into one. CreateDecimationFilter lowers a rate by a reduced ratio P : Q,
// giving each output the mean of the input frames its span covers, with straddling frames weighted
// by the part covered. Both factories wrap a VectorSampleStream, and Describe shows which kind was
// chosen. Tests also check lengths, seeking, end behaviour after the source grows, channel
// separation and refill sizes.
std::unique_ptr<VectorSampleStream> Frames(std::vector<int32_t> samples, uint32_t channels = 1) {
    return std::make_unique<VectorSampleStream>(std::move(samples), channels);
}

// A zero operand yields the other operand, and argument order does not matter; 4294967295 is 65535
// x 65537, so the last case gives 65537.
TEST(Gcd, GivesTheGreatestCommonDivisorEvenWithAZero) {
    EXPECT_EQ(Gcd(44100, 0), 44100u);
    EXPECT_EQ(Gcd(0, 22050), 22050u);
    EXPECT_EQ(Gcd(48000, 22050), 150u);
    EXPECT_EQ(Gcd(22050, 48000), 150u);
    EXPECT_EQ(Gcd(8000, 22050), 50u);
    EXPECT_EQ(Gcd(7, 7), 7u);
    EXPECT_EQ(Gcd(4294967295u, 65537), 65537u);
}

// Groups of 2, 4 and 8 are shifted and so round toward minus infinity: -1 over 2 gives -1. Groups
// of 3 and 6 are divided toward zero: -1 over 3 gives 0, and 16 over 3 gives 5.
TEST(AverageFilter, EachKindAveragesByShiftOrByDivisionTowardZero) {
    struct Case {
        uint32_t n;
        std::vector<int32_t> input;
        uint32_t channels;
        std::vector<int32_t> expected;
        const char* name;
    };
    const Case cases[] = {
        {2, {-1, 0}, 1, {-1}, "TFilter_Avrg2"},
        {3, {-1, 0, 0, 5, 5, 6}, 1, {0, 5}, "TFilter_Avrg3"},
        {4, {-1, 0, 0, 0}, 1, {-1}, "TFilter_Avrg4"},
        {8, {9, 0, 0, 0, 0, 0, 0, 0}, 1, {1}, "TFilter_Avrg8"},
        {6, {-5, 0, 0, 0, 0, 0}, 1, {0}, "TFilter_AvrgX (6)"},
        // Channels stay apart; a partial trailing group is dropped.
        {2, {1000, -1000, 1001, -1001, 7, 7}, 2, {1000, -1001}, "TFilter_Avrg2"},
    };
    for (const Case& c : cases) {
        auto filter = CreateAverageFilter(Frames(c.input, c.channels), c.n);
        EXPECT_EQ(filter->Describe(), std::string("VectorSampleStream -> ") + c.name);
        // The length counts only whole groups, truncating frames / n.
        EXPECT_EQ(filter->GetLength(), c.input.size() / c.channels / c.n);
        EXPECT_EQ(ReadAll(*filter, 10), c.expected) << c.name;
    }
}

TEST(AverageFilter, SeekMovesByWholeGroups) {
    auto filter = CreateAverageFilter(Frames({1, 3, 5, 7, 9, 11}), 2);
    // Seek counts outputs, so output 2 is the group {9, 11}.
    ASSERT_TRUE(filter->Seek(2));
    EXPECT_EQ(ReadAll(*filter, 5), (std::vector<int32_t>{10}));
    EXPECT_TRUE(ReadAll(*filter, 5).empty());
    ASSERT_TRUE(filter->Seek(0));
    EXPECT_EQ(ReadAll(*filter, 5), (std::vector<int32_t>{2, 6, 10}));
}

TEST(DecimationFilter, ThreeToTwoWeighsTheStraddlingFrame) {
    // 33075 Hz to 22050 Hz: outputs (2a + b) / 3 and (b + 2c) / 3.
    auto filter = CreateDecimationFilter(Frames({300, 600, 1200}), 33075, 22050);
    EXPECT_EQ(filter->Describe(), "VectorSampleStream -> TFilter_DecMonoXX (3 : 2)");
    EXPECT_EQ(filter->GetLength(), 2u);
    EXPECT_EQ(ReadAll(*filter, 5), (std::vector<int32_t>{400, 1000}));
}

TEST(DecimationFilter, NumeratorTruncatesTowardZero) {
    // (2 x -3 + -1) / 3 = -7 / 3.
    auto filter = CreateDecimationFilter(Frames({-3, -1, 0}), 3, 2);
    EXPECT_EQ(ReadAll(*filter, 1), (std::vector<int32_t>{-2}));
}

TEST(DecimationFilter, OnlyWhollyCoveredOutputsAreDelivered) {
    // P = 5, Q = 2: the one output [0, 5) is not covered by [0, 4).
    auto filter = CreateDecimationFilter(Frames({10, 20}), 5, 2);
    // The length counts the partly covered output, but Read delivers only outputs whose whole span
    // is present.
    EXPECT_EQ(filter->GetLength(), 1u);
    EXPECT_TRUE(ReadAll(*filter, 4).empty());
}

// 48000 : 22050 reduce by 150 to 320 : 147, and 44100 : 8000 by 100 to 441 : 80. A numerator of
// 65536 keeps the plain kind, while 65537 selects ext. More than one channel selects Multi.
TEST(DecimationFilter, ChoosesItsKindByRatioAndChannels) {
    struct Case {
        uint32_t source, target, channels;
        const char* name;
    };
    const Case cases[] = {
        {48000, 22050, 1, "TFilter_DecMonoXX (320 : 147)"},
        {44100, 8000, 1, "TFilter_DecMonoXX (441 : 80)"},
        {48000, 22050, 2, "TFilter_DecMultiXX (320 : 147)"},
        {65536, 3, 1, "TFilter_DecMonoXX (65536 : 3)"},
        {65537, 3, 1, "TFilter_DecMonoXXext (65537 : 3)"},
        {65537, 3, 4, "TFilter_DecMultiXXext (65537 : 3)"},
    };
    for (const Case& c : cases) {
        // A single all-zero frame with the case's channel count.
        auto filter = CreateDecimationFilter(Frames(std::vector<int32_t>(c.channels, 0), c.channels),
                                             c.source, c.target);
        EXPECT_EQ(filter->Describe(), std::string("VectorSampleStream -> ") + c.name);
        EXPECT_EQ(filter->Channels, c.channels);
    }
}

TEST(DecimationFilter, WideAndNarrowKindsAgree) {
    // P = 65536 is the largest ratio the 32-bit kind serves; the 64-bit kind
    // must give the same outputs, here at full scale where products are largest.
    std::mt19937 random(5);
    std::vector<int32_t> input(400000);
    // A fixed seed keeps the input the same on every run.
    for (auto& x : input) x = (random() & 1) ? 32767 : -32768;
    // Output 0 spans about 21845 frames, all of them -32768, so its exact value is known.
    for (size_t i = 0; i < 140000; ++i) input[i] = -32768;
    TFilter_DecMonoXX narrow(Frames(input), 65536, 3);
    TFilter_DecMonoXXext wide(Frames(input), 65536, 3);
    const auto a = ReadAll(narrow, 100);
    // 1200000 / 65536 truncates to 18 outputs.
    EXPECT_EQ(a.size(), 400000u * 3 / 65536);
    EXPECT_EQ(a, ReadAll(wide, 100));
    EXPECT_EQ(a[0], -32768);
}

TEST(DecimationFilter, ChannelsStayApart) {
    std::vector<int32_t> input;
    for (int i = 0; i < 1000; ++i) input.insert(input.end(), {1000, -1000});
    auto filter = CreateDecimationFilter(Frames(input, 2), 48000, 22050);
    const auto out = ReadAll(*filter, 1000);
    // 1000 x 147 / 320 truncates to 459 frames of two samples each.
    ASSERT_EQ(out.size(), 2u * (1000 * 147 / 320));
    for (size_t i = 0; i < out.size(); i += 2) {
        ASSERT_EQ(out[i], 1000);
        ASSERT_EQ(out[i + 1], -1000);
    }
}

TEST(DecimationFilter, EndIsStickyUntilASeek) {
    auto source = Frames({300, 600, 1200, 300});
    VectorSampleStream* upstream = source.get();
    auto filter = CreateDecimationFilter(std::move(source), 3, 2);
    EXPECT_EQ(ReadAll(*filter, 5), (std::vector<int32_t>{400, 1000}));
    upstream->Append({600, 1200});
    // The appended frames are not used until a seek restarts the filter.
    EXPECT_TRUE(ReadAll(*filter, 5).empty());
    ASSERT_TRUE(filter->Seek(0));
    // Six frames at 3 : 2 give four outputs: 400, 1000, then 400 and 1000 again over the appended
    // frames.
    EXPECT_EQ(ReadAll(*filter, 5), (std::vector<int32_t>{400, 1000, 400, 1000}));
}

TEST(DecimationFilter, SeekCanStartHalfwayThroughAnInputFrame) {
    // Output 1 of 3 : 2 starts halfway through input frame 1.
    auto filter = CreateDecimationFilter(Frames({300, 600, 1200, 0, 3, 6}), 3, 2);
    ASSERT_TRUE(filter->Seek(1));
    // Output 1 covers half of frame 1 and all of frame 2: (600 + 2 x 1200) / 3 = 1000. Then (2 x 0
    // + 3) / 3 = 1 and (3 + 2 x 6) / 3 = 5.
    EXPECT_EQ(ReadAll(*filter, 9), (std::vector<int32_t>{1000, 1, 5}));
    EXPECT_FALSE(filter->Seek(100));
}

TEST(DecimationFilter, RefillsAskOnlyForWhatTheReadCanUse) {
    uint32_t largest = 0;
    // The third argument makes the source record the largest frame count asked of it in one read.
    auto filter = CreateDecimationFilter(
        std::make_unique<VectorSampleStream>(std::vector<int32_t>(100000, 5), 1, &largest), 48000, 22050);
    std::vector<int32_t> out(10);
    ASSERT_EQ(filter->Read(out.data(), 10), 10u);
    // 9 x 320 / 147 + 1 = 20 frames, which is all ten outputs need.
    EXPECT_EQ(largest, 9u * 320 / 147 + 1);
    std::vector<int32_t> many(30000);
    filter->Read(many.data(), 30000);
    // A large read is served by refills of at most 8192 frames.
    EXPECT_EQ(largest, 8192u);
}

}  // namespace
