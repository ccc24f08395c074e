/*
 * Checks the helpers that turn spectra into band levels: fft_band_bins and fft_band_level for the
 * FFT method, and sensors_neighbour_factor and sensors_levels for the Sensors method. Expected
 * results are worked by hand as 500 × ln of a normalised band power, truncated toward zero.
 */
#include "engine/pitch_levels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class PitchLevels : public ::testing::Test {};

TEST_F(PitchLevels, BandBinsRepeatInEveryOctave) {
    // Only bands 12..83 are checked. Their bin range depends only on band % 12.
    const FftBandBins by_position[12] = {{48, 49}, {51, 52}, {54, 55}, {57, 58}, {61, 62}, {64, 66},
                                         {68, 70}, {72, 74}, {76, 78}, {81, 83}, {85, 88}, {90, 93}};
    for (int band = 12; band < 84; ++band) {
        const FftBandBins bins = fft_band_bins(band);
        EXPECT_EQ(bins.lo, by_position[band % 12].lo) << band;
        EXPECT_EQ(bins.hi, by_position[band % 12].hi) << band;
    }
}

TEST_F(PitchLevels, SilenceGivesTheNormalisedFloorOfEachOctave) {
    const std::vector<float> silence(4096, 0.0f);
    const struct {
        int32_t d;
        int16_t level;
    } rows[] = {{16384, -13157}, {8192, -12464}, {4096, -11771}, {2048, -11078}, {1024, -10385}, {512, -9692}};
    for (const auto& row : rows) EXPECT_EQ(fft_band_level(silence.data(), {81, 83}, row.d), row.level) << row.d;
}

TEST_F(PitchLevels, BandPowerSumsItsBinsOnly) {
    std::vector<float> power(4096, 0.0f);
    power[80] = 1e30f;  // outside the band
    power[81] = 512.0f * 512.0f;
    power[84] = 1e30f;  // outside the band
    // (0.001 + 262144) / 262144 = 1.0000000038 → 500 × ln ≈ 0 → 0.
    EXPECT_EQ(fft_band_level(power.data(), {81, 83}, 512), 0);
    power[83] = 512.0f * 512.0f * 6.0f;
    // ln 7 × 500 = 972.955 → 972 (truncated).
    EXPECT_EQ(fft_band_level(power.data(), {81, 83}, 512), 972);
}

TEST_F(PitchLevels, TruncationGoesTowardZero) {
    std::vector<float> power(4096, 0.0f);
    // Normalised by 512², the power is 1/7; the added 0.001 / 512² is too small to move the
    // result.
    power[81] = 512.0f * 512.0f / 7.0f;
    // 500 × ln(1/7) = −972.955 → −972, not −973.
    EXPECT_EQ(fft_band_level(power.data(), {81, 81}, 512), -972);
}

// The 1e-10 bound pins the factor to ten decimals.
TEST(SensorsLevels, NeighbourFactor) { EXPECT_NEAR(sensors_neighbour_factor(), 0.0965481596, 1e-10); }

TEST(SensorsLevels, SilenceGivesMinus2302EverywhereBand83Included) {
    const std::vector<double> energy(84, 0.0);
    int16_t levels[84];
    sensors_levels(energy.data(), sensors_neighbour_factor(), levels);
    // −2302 is 500 × ln 0.01 = −2302.585 truncated, so silent bands sit at the 0.01 floor.
    for (int k = 0; k < 84; ++k) EXPECT_EQ(levels[k], -2302) << k;
}

TEST(SensorsLevels, NeighboursAreSubtractedAndTheResultFloored) {
    std::vector<double> energy(84, 0.0);
    energy[40] = 1000.0;
    energy[41] = 100.0;
    int16_t levels[84];
    sensors_levels(energy.data(), 0.1, levels);
    // Band 40 loses factor × band 41's energy (its other neighbour, band 39, is zero), so 1000 −
    // 10 = 990.
    EXPECT_EQ(levels[40], static_cast<int16_t>(static_cast<int>(500.0 * std::log(1000.0 - 100.0 * 0.1))));
    EXPECT_EQ(levels[41], -2302);  // 100 − 1000 × 0.1 = 0, floored at 0.01
    EXPECT_EQ(levels[39], -2302);  // 0 − 100 floored at 0.01
    // Band 83 has no upper neighbour, so only band 82 is subtracted from it.
    energy[83] = 50.0;
    energy[82] = 1000.0;
    sensors_levels(energy.data(), 0.1, levels);
    EXPECT_EQ(levels[83], -2302);  // 50 − 100 floored at 0, then + 0.01
    energy[82] = 0.0;
    sensors_levels(energy.data(), 0.1, levels);
    EXPECT_EQ(levels[83], static_cast<int16_t>(static_cast<int>(500.0 * std::log(50.01))));
}

}  // namespace
