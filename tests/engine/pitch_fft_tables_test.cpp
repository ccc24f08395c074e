/*
 * Checks the tables that fft_tables() returns against values recomputed here: powers of two, the
 * sine and cosine step tables, the 12-bit reversal permutation, note frequencies and the per-stage
 * twiddle tables. Every test reads one table object through the fixture's reference.
 */
#include "engine/pitch_fft_tables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class FftTables : public ::testing::Test {
protected:
    // The fixture class is itself named FftTables, so the table type must be written as
    // ::FftTables to reach the global one.
    const ::FftTables& tables = fft_tables();
};

TEST_F(FftTables, PowersOfTwoRunFromOneTo2Pow30) {
    // The loop stops at 30 because 1 << 31 would overflow int32_t.
    for (int i = 0; i < 31; ++i) EXPECT_EQ(tables.fft_pow2[i], int32_t{1} << i) << i;
}

// The step is built on 3.1415, not pi: the last entry is not cos pi = -1,
// and the middle one is not exactly zero.
TEST_F(FftTables, AnglesStepBy3_1415Over8192) {
    // Entry j − 1 holds the angle j × step, so index 0 is already one step. The list covers both
    // ends and the midpoint 4096.
    for (int j : {1, 2, 1000, 4096, 8191, 8192}) {
        const double angle = j * 3.1415 / 8192;
        // Repeated addition drifts from j × step by far less than a float ulp.
        EXPECT_NEAR(tables.fft_sin[j - 1], std::sin(angle), 1e-7) << j;
        EXPECT_NEAR(tables.fft_cos[j - 1], std::cos(angle), 1e-7) << j;
    }
    // Entry 8191 is the angle 3.1415 itself, and its sine is about 9.27e-5 because 3.1415 falls
    // short of pi. In the same way, the cosine at 4096 steps stays about 4.63e-5 above zero.
    EXPECT_GT(tables.fft_sin[8191], 9.26e-5f);
    EXPECT_GT(tables.fft_cos[4095], 4.6e-5f);
}

TEST_F(FftTables, IndexZeroIsTheUnstoredAngleZero) {
    // The accessors take a step count. Step 0 is the angle the arrays do not hold, and step j
    // reads entry j − 1.
    EXPECT_EQ(fft_cos_at(tables, 0), 1.0f);
    EXPECT_EQ(fft_sin_at(tables, 0), 0.0f);
    EXPECT_EQ(fft_cos_at(tables, 1), tables.fft_cos[0]);
    EXPECT_EQ(fft_sin_at(tables, 8192), tables.fft_sin[8191]);
}

TEST_F(FftTables, Rev12ReversesTwelveBits) {
    EXPECT_EQ(tables.fft_rev12[0], 0);
    // Bit 0 maps to bit 11 (2048) and back. 0x0F0 is symmetric, so it maps to itself. Bits 0 and 1
    // become bits 11 and 10, which is 0xC00.
    EXPECT_EQ(tables.fft_rev12[1], 2048);
    EXPECT_EQ(tables.fft_rev12[2048], 1);
    EXPECT_EQ(tables.fft_rev12[0x0F0], 0x0F0);
    EXPECT_EQ(tables.fft_rev12[0x001 | 0x002], 0xC00);
    // For every index, applying the table twice gives the index back. Setting bit 11 of i sets bit
    // 0 of its reversal, so the reversal grows by 1.
    for (int i = 0; i < 4096; ++i) {
        ASSERT_EQ(tables.fft_rev12[tables.fft_rev12[i]], i) << i;
        if (i < 2048) {
            ASSERT_EQ(tables.fft_rev12[i + 2048], tables.fft_rev12[i] + 1) << i;
        }
    }
}

TEST_F(FftTables, NoteFrequenciesAreRoundedToCents) {
    const struct {
        int band;
        double hz;
    } rows[] = {{0, 32.70}, {12, 65.41}, {36, 261.63}, {45, 440.00}, {46, 466.16}, {83, 3951.07}};
    // EXPECT_DOUBLE_EQ allows only four ulps, so the stored values must be these two-decimal
    // figures rather than unrounded frequencies.
    for (const auto& row : rows) EXPECT_DOUBLE_EQ(tables.note_frequency[row.band], row.hz) << row.band;
}

TEST_F(FftTables, TwiddlesAreTheAngleTableEntriesOfEachStage) {
    // Stage a runs from 4 to 2048, and its j-th twiddle (j = 1..a/2) is angle entry j × 8192 / a.
    // For example, a = 4 with j = 1 reads fft_cos[2047]. fft_twiddle_offset(a) gives where stage a
    // starts in the packed arrays.
    for (int a = 4; a <= 2048; a *= 2) {
        for (int j = 1; j <= a / 2; ++j) {
            ASSERT_EQ(tables.fft_twiddle_cos[fft_twiddle_offset(a) + j - 1], tables.fft_cos[j * 8192 / a - 1]) << a << " " << j;
            ASSERT_EQ(tables.fft_twiddle_sin[fft_twiddle_offset(a) + j - 1], tables.fft_sin[j * 8192 / a - 1]) << a << " " << j;
        }
    }
}

}  // namespace
