#include "engine/harmonic_filter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>

namespace {

using Bands = std::array<float, harmonic_filter_bands>;

struct Result {
    Bands bound{}, projection{}, levels{};
};

Result filter_energies(const THarmonicCoefficients& c, const Bands& energy) {
    Bands amplitude{};
    for (int i = 0; i < harmonic_filter_bands; ++i) amplitude[i] = std::sqrt(energy[i]);
    Result r;
    harmonic_filter(c, energy.data(), amplitude.data(), r.bound.data(), r.projection.data(), r.levels.data());
    return r;
}

Bands floor_with(std::initializer_list<std::pair<int, float>> tones) {
    Bands e;
    e.fill(0.000001f);
    for (auto [band, value] : tones) e[band] = value;
    return e;
}

const THarmonicCoefficients defaults = harmonic_coefficients(1000, 750, 500, 250);

// Printed coefficients are given to five significant digits.
constexpr float printed = 5e-6f;

TEST(HarmonicCoefficients, DefaultWeightsHaveTheirExactAndPrintedValues) {
    const THarmonicCoefficients& c = defaults;
    // Exact in binary: 0.25, 0.5, 0.75 and their squares.
    EXPECT_EQ(c.boundSlack[0], 0.25f);
    EXPECT_EQ(c.boundSlack[1], 0.5f);
    EXPECT_EQ(c.boundSlack[2], 0.75f);
    EXPECT_EQ(c.harmonicEnergy[0], 0.5625f);
    EXPECT_EQ(c.harmonicEnergy[1], 0.25f);
    EXPECT_EQ(c.harmonicEnergy[2], 0.0625f);

    const float fit4[4] = {0.72316f, 0.40678f, 0.18079f, 0.04520f};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(c.fitWeights4[k], fit4[k], printed) << k;
    EXPECT_NEAR(c.coupling4[0], 0.011299f, 5e-7f);
    EXPECT_NEAR(c.coupling4[1], 0.10169f, printed);
    EXPECT_NEAR(c.coupling4[2], 0.43220f, printed);
}

TEST(HarmonicCoefficients, ShorterTemplatesUseTheirOwnNorms) {
    // G = 0.5625, P = 0.25, Q = 0.0625: l1 = 1 + G^2 = 1.31640625,
    // l2 = l1 + P^2 = 1.37890625; the couplings are (Q P, G P, G + G Q).
    const THarmonicCoefficients& c = defaults;
    const float l1 = 1.31640625f, l2 = 1.37890625f;
    const float members[4] = {1.0f, 0.5625f, 0.25f, 0.0625f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(c.fitWeights2[k], members[k] / l1) << k;
        EXPECT_EQ(c.fitWeights3[k], members[k] / l2) << k;
    }
    EXPECT_EQ(c.coupling2[0], 0.140625f / l1);
    EXPECT_EQ(c.coupling2[1], 0.59765625f / l1);
    EXPECT_EQ(c.coupling3[0], 0.015625f / l2);
    EXPECT_EQ(c.coupling3[1], 0.140625f / l2);
    EXPECT_EQ(c.coupling3[2], 0.59765625f / l2);
    EXPECT_NEAR(c.fitWeights2[0], 0.75964f, printed);
    EXPECT_NEAR(c.fitWeights3[0], 0.72521f, printed);
}

TEST(HarmonicCoefficients, OutOfRangeWeightsAreClamped) {
    // 0, -5, 500, 250 computes as 1, 0, 500, 250.
    const THarmonicCoefficients c = harmonic_coefficients(0, -5, 500, 250);
    EXPECT_EQ(c.boundSlack[0], 1.0f);
    EXPECT_EQ(c.boundSlack[1], -499.0f);
    EXPECT_EQ(c.boundSlack[2], -249.0f);
    EXPECT_EQ(c.harmonicEnergy[0], 0.0f);
    EXPECT_EQ(c.harmonicEnergy[1], 250000.0f);
    EXPECT_EQ(c.harmonicEnergy[2], 62500.0f);
}

TEST(HarmonicFilter, LonePureToneIsLowered) {
    const Result r = filter_energies(defaults, floor_with({{30, 1.0f}}));
    // Capped by its silent 2nd harmonic: (0.25 + 0.001)^2.
    EXPECT_NEAR(r.bound[30], 0.251f * 0.251f, 1e-6f);
    EXPECT_NEAR(r.levels[30], 0.72316f * r.bound[30], 1e-5f);
    EXPECT_NEAR(r.levels[30], 0.046f, 0.0005f);
    for (int i = 0; i < harmonic_filter_bands; ++i) {
        if (i == 30) continue;
        EXPECT_LE(r.levels[i], 0.000001f * 1.0001f) << i;
    }
}

TEST(HarmonicFilter, ToneWithTemplateHarmonicsKeepsOnlyTheFundamental) {
    const Result r = filter_energies(defaults, floor_with({{30, 1.0f}, {42, 0.5625f}, {49, 0.25f}, {54, 0.0625f}}));
    // Bounds from the evidence of each band's own harmonics (the floor's
    // amplitude 0.001 adds to the partial sums).
    EXPECT_NEAR(r.bound[30], 1.0f, 1e-5f);
    EXPECT_NEAR(r.bound[42], 0.141f, 0.001f);
    EXPECT_NEAR(r.bound[49], 0.016f, 0.0005f);
    EXPECT_NEAR(r.bound[54], 0.004f, 0.0002f);
    EXPECT_NEAR(r.levels[30], 0.78f, 0.01f);
    EXPECT_EQ(r.levels[42], 0.0f);
    EXPECT_EQ(r.levels[49], 0.0f);
    EXPECT_EQ(r.levels[54], 0.0f);
}

TEST(HarmonicFilter, BandsWithoutHarmonicsKeepTheirEnergy) {
    const Result r = filter_energies(defaults, floor_with({{80, 1.0f}}));
    EXPECT_EQ(r.bound[80], 1.0f);
    EXPECT_EQ(r.projection[80], 1.0f);
    EXPECT_NEAR(r.levels[80], 1.0f, 1e-5f);
}

TEST(HarmonicFilter, BoundFollowsTheWorkedExample) {
    // 2nd harmonic at half the fundamental's amplitude, the others as the
    // template expects: (0.25 a + 0.5 a)^2 = 0.5625 a^2.
    Bands e{};
    e[10] = 4.0f;                  // a = 2
    e[22] = 1.0f;                  // amplitude 1 = 0.5 a
    e[29] = 1.0f;                  // 0.5 a, as expected for the 3rd harmonic
    e[34] = 0.25f;                 // 0.25 a
    EXPECT_EQ(filter_energies(defaults, e).bound[10], 0.5625f * 4.0f);
    Bands silent{};
    silent[10] = 4.0f;             // harmonics all silent: (0.25 a)^2 = a^2 / 16
    EXPECT_EQ(filter_energies(defaults, silent).bound[10], 0.25f);
}

TEST(HarmonicFilter, NegativeSlackZeroesBandsWithWeakHarmonics) {
    // w2 > w1: 1 - g is negative, so a weak 2nd harmonic leaves nothing.
    const THarmonicCoefficients c = harmonic_coefficients(500, 1000, 250, 100);
    const Result r = filter_energies(c, floor_with({{30, 1.0f}, {70, 1.0f}}));
    EXPECT_EQ(r.bound[30], 0.0f);
    EXPECT_EQ(r.levels[30], 0.0f);
    EXPECT_EQ(r.bound[70], 0.0f);
    EXPECT_EQ(r.levels[70], 0.0f);
}

TEST(HarmonicFilter, NeverRaisesABand) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(0.0f, 4.0f);
    for (int round = 0; round < 50; ++round) {
        Bands e;
        for (float& v : e) v = value(random) * value(random) * value(random) / 16.0f;
        const Result r = filter_energies(defaults, e);
        for (int i = 0; i < harmonic_filter_bands; ++i) {
            // a^2 against E: one rounding of the square root and one of the square.
            EXPECT_LE(r.bound[i], e[i] * (1.0f + 4e-7f)) << i;
            EXPECT_LE(r.levels[i], r.bound[i]) << i;
            EXPECT_GE(r.levels[i], 0.0f) << i;
        }
    }
}

// The sweep written on levels padded with zeros below band 0 (adding a zero
// is exact, so the padding stands for the terms left out): for each band the
// neighbour terms are summed from left to right as its range lists them, and
// the sum is subtracted from the projection once.
Bands reference_sweeps(const THarmonicCoefficients& c, const Bands& bound, const Bands& projection) {
    float padded[24 + harmonic_filter_bands] = {};
    float* L = padded + 24;
    for (int i = 0; i < harmonic_filter_bands; ++i) L[i] = bound[i];
    for (int sweep = 0; sweep < 10; ++sweep) {
        for (int i = 0; i < harmonic_filter_bands; ++i) {
            float terms;
            if (i < 64) {
                terms = c.coupling4[0] * (L[i + 5] + L[i - 5]) + c.coupling4[1] * (L[i + 7] + L[i - 7]) +
                        c.coupling4[2] * (L[i + 12] + L[i - 12]) + c.fitWeights4[2] * (L[i + 19] + L[i - 19]) +
                        c.fitWeights4[3] * (L[i + 24] + L[i - 24]);
            } else if (i < 69) {
                terms = c.coupling3[0] * L[i - 5] + c.coupling3[1] * (L[i + 7] + L[i - 7]) + c.fitWeights3[1] * L[i + 12] +
                        c.coupling3[2] * L[i - 12] + c.fitWeights3[2] * (L[i + 19] + L[i - 19]) +
                        c.fitWeights3[3] * L[i - 24];
            } else if (i < 76) {
                terms = c.coupling2[0] * L[i - 7] + c.fitWeights2[1] * L[i + 12] + c.coupling2[1] * L[i - 12] +
                        c.fitWeights2[2] * L[i - 19] + c.fitWeights2[3] * L[i - 24];
            } else {
                terms = c.harmonicEnergy[0] * L[i - 12] + c.harmonicEnergy[1] * L[i - 19] + c.harmonicEnergy[2] * L[i - 24];
            }
            const float v = projection[i] - terms;
            L[i] = v < 0 ? 0 : v > bound[i] ? bound[i] : v;
        }
    }
    Bands out;
    for (int i = 0; i < harmonic_filter_bands; ++i) out[i] = L[i];
    return out;
}

TEST(HarmonicFilter, SweepsSumTheNeighbourTermsBeforeSubtracting) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    for (int round = 0; round < 50; ++round) {
        Bands e;
        for (float& v : e) v = value(random) * value(random);
        const Result r = filter_energies(defaults, e);
        const Bands expected = reference_sweeps(defaults, r.bound, r.projection);
        for (int i = 0; i < harmonic_filter_bands; ++i)
            ASSERT_EQ(std::memcmp(&r.levels[i], &expected[i], sizeof(float)), 0) << round << " " << i;
    }
}

TEST(HarmonicFilter, UpperBandsAreBoundByTheirEnergyAndLowerOnesBySquaredAmplitude) {
    // Bands 69..75 fall back to E itself when uncapped; bands 0..68 to a^2.
    Bands e{};
    e[5] = 2.0f;
    e[17] = 2.0f;
    e[24] = 2.0f;
    e[29] = 2.0f;
    e[70] = 2.0f;
    e[82] = 2.0f;
    const Result r = filter_energies(defaults, e);
    const float a = std::sqrt(2.0f);
    EXPECT_EQ(r.bound[5], a * a);
    EXPECT_EQ(r.bound[70], 2.0f);
}

}  // namespace
