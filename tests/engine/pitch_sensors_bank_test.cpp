/*
 * Tests the Sensors resonator bank: its constants, the coefficients sensors_init sets,
 * sensors_step against the scalar pitchref bank, and sensors_clear. The fixture initialises a
 * fresh bank and block position before each test and wraps sensors_step, so tests pass only the
 * sample. The bank has sensors_lanes lanes; the first sensors_count are resonators and the rest
 * are padding that must stay zero.
 */
#include "engine/pitch_sensors_bank.h"

#include "engine/pitch_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <utility>

namespace {

class SensorsBankTest : public ::testing::Test {
protected:
    // sensors_init sets the coefficients and the block position, which the countdown test shows
    // starting at 11.
    void SetUp() override { sensors_init(sensors_bank, sensors_block_pos); }
    // This member hides the free function of the same name, so the call is qualified with ::.
    void sensors_step(float x) { ::sensors_step(sensors_bank, sensors_block_pos, x); }

    SensorsBank sensors_bank;
    int32_t sensors_block_pos = 0;
};

TEST(SensorsConstants, DecayAndGainAreSetBeforeStartUp) {
    // Exact float equality means the decay must be the single-precision quotient of these two
    // constants.
    EXPECT_EQ(sensors_decay, 0.007f / (0.007f + 0.0004988662f));
    EXPECT_NEAR(sensors_decay, 0.93347448, 1e-7);
    // The gain is the square root of 1 − decay, taken in double.
    EXPECT_DOUBLE_EQ(sensors_gain, std::sqrt(1.0 - static_cast<double>(sensors_decay)));
    EXPECT_NEAR(sensors_gain, 0.2579254, 1e-7);
}

// Resonator k's one-sample pole is p = exp(−a ω) (cos eω + i sin eω) with
// e = 1.0016670 and ω = 0.00931883, 0.12537875 and 1.12586315 rad per sample
// for bands 0, 45 and 83; the ten stored powers are p^1 .. p^10.
TEST_F(SensorsBankTest, PolePowersFollowTheBandFrequencies) {
    const struct {
        int band;
        double omega;
    } rows[] = {{0, 0.00931883}, {45, 0.12537875}, {83, 1.12586315}};
    for (const auto& row : rows) {
        // Here a = 0.02. The tolerance 2e-6 × q grows with the power because error in the quoted ω
        // and e compounds, reaching 2e-5 for the tenth power.
        const double radius = std::exp(-0.02 * row.omega);
        const double angle = 1.0016670 * row.omega;
        for (int q = 1; q <= 10; ++q) {
            // The quoted digits of ω and e bound the agreement.
            EXPECT_NEAR(sensors_bank.B[q - 1][row.band], std::pow(radius, q) * std::cos(q * angle), 2e-6 * q);
            EXPECT_NEAR(sensors_bank.A[q - 1][row.band], std::pow(radius, q) * std::sin(q * angle), 2e-6 * q);
        }
    }
}

// The block transition and input weights from the design's quoted
// intermediate values: f = 1.0037367, l = 0.0103447, o = 0.0103234,
// m = 0.000206124 (their digits bound the agreement, 1e-5 relative).
TEST_F(SensorsBankTest, BlockCoefficientsFollowTheDesignValues) {
    const double a = 0.02, e = 1.0016670, f = 1.0037367, l = 0.0103447, o = 0.0103234, m = 0.000206124;
    for (const auto& [band, omega] : {std::pair{0, 0.00931883}, std::pair{45, 0.12537875}, std::pair{83, 1.12586315}}) {
        // u, v and w are the radius and the real and imaginary parts of p. b11 and big_e come from
        // p^11, the pole over a whole 11-sample block, with big_e being the imaginary part divided
        // by e.
        const double u = std::exp(-a * omega);
        const double v = u * std::cos(e * omega), w = u * std::sin(e * omega);
        const double b11 = std::pow(u, 11) * std::cos(11 * e * omega);
        const double big_e = std::pow(u, 11) * std::sin(11 * e * omega) / e;
        const auto near = [](double actual, double expected) {
            // The 1e-9 term keeps expected values near zero from demanding exact equality.
            EXPECT_NEAR(actual, expected, 1e-5 * std::fabs(expected) + 1e-9);
        };
        near(sensors_bank.phi00[band], b11 - a * big_e);
        near(sensors_bank.phi01[band], -f * big_e);
        near(sensors_bank.phi10[band], big_e);
        near(sensors_bank.phi11[band], b11 + a * big_e);
        near(sensors_bank.mu00[band], l * w);
        near(sensors_bank.mu01[band], -l * (1 - v));
        near(sensors_bank.mu10[band], o * (1 - v) - m * w);
        near(sensors_bank.mu11[band], o * w + m * (1 - v));
    }
}

TEST_F(SensorsBankTest, PaddingResonatorsStaySilent) {
    // 1000 samples is 90 whole blocks plus 10, so the block transition runs many times on the
    // padding lanes too.
    for (int i = 0; i < 1000; ++i) sensors_step(30000.0f);
    for (int k = sensors_count; k < sensors_lanes; ++k) {
        EXPECT_EQ(sensors_bank.energy[k], 0.0f);
        EXPECT_EQ(sensors_bank.s0[k], 0.0f);
    }
}

TEST_F(SensorsBankTest, StepEqualsTheScalarReferenceBitForBit) {
    // The reference starts from the freshly initialised coefficients and state at position 11, so
    // both follow one sample stream from the same point.
    pitchref::Bank reference = pitchref::copy_of(sensors_bank);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    // Not a whole number of blocks, so the last block is left in progress.
    for (int i = 0; i < 22050 + 7; ++i) {
        const float x = static_cast<float>(sample(random));
        sensors_step(x);
        pitchref::step(reference, x);
    }
    // 22057 samples is 2005 blocks plus 2, so both positions should read 9, with c0 and c1 holding
    // a partial block.
    EXPECT_EQ(sensors_block_pos, reference.position);
    for (int k = 0; k < sensors_count; ++k) {
        const pitchref::Resonator& z = reference.resonators[k];
        // The five values are packed together so that one memcmp compares them bit for bit. This
        // tells −0 from 0 and distinguishes NaN patterns.
        const float engine[] = {sensors_bank.s0[k], sensors_bank.s1[k], sensors_bank.c0[k], sensors_bank.c1[k],
                                sensors_bank.energy[k]};
        const float expected[] = {z.s0, z.s1, z.c0, z.c1, z.energy};
        ASSERT_EQ(std::memcmp(engine, expected, sizeof engine), 0) << "resonator " << k;
    }
}

TEST_F(SensorsBankTest, BlockPositionCountsDownElevenSamples) {
    EXPECT_EQ(sensors_block_pos, 11);
    for (int i = 1; i <= 10; ++i) {
        sensors_step(1.0f);
        EXPECT_EQ(sensors_block_pos, 11 - i);
    }
    // During the first ten samples only the accumulators move; energy changes on the eleventh,
    // when the transition runs.
    EXPECT_EQ(sensors_bank.energy[45], 0.0f);  // the block is still open
    sensors_step(1.0f);
    EXPECT_EQ(sensors_block_pos, 11);
    EXPECT_GT(sensors_bank.energy[45], 0.0f);
    // The transition resets the accumulators.
    EXPECT_EQ(sensors_bank.c0[45], 0.0f);
}

TEST_F(SensorsBankTest, ClearZeroesTheStateButKeepsCoefficientsAndPosition) {
    const float phi = sensors_bank.phi00[10];
    for (int i = 0; i < 100; ++i) sensors_step(1000.0f);
    // Clearing mid-block keeps the countdown, so the next transition still comes after the samples
    // remaining in the block.
    const int32_t position = sensors_block_pos;
    sensors_clear(sensors_bank);
    EXPECT_EQ(sensors_block_pos, position);
    EXPECT_EQ(sensors_bank.phi00[10], phi);
    // Every lane, padding included, must be zeroed.
    for (int k = 0; k < sensors_lanes; ++k) {
        ASSERT_EQ(sensors_bank.s0[k], 0.0f);
        ASSERT_EQ(sensors_bank.s1[k], 0.0f);
        ASSERT_EQ(sensors_bank.c0[k], 0.0f);
        ASSERT_EQ(sensors_bank.c1[k], 0.0f);
        ASSERT_EQ(sensors_bank.energy[k], 0.0f);
    }
}

}  // namespace
