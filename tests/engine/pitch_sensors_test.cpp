/*
 * Tests the pitch analysis's sensors method on signals made in code. Levels are checked against a
 * scalar resonator reference, and block alignment is checked across repeated analyses that share
 * one PitchRun. Peaks are checked for single tones and a chord.
 */
#include "engine/pitch_sensors.h"

#include "engine/pitch_method_signals.h"
#include "engine/pitch_reference.h"
#include "engine/pitch_sensors_bank.h"
#include "support/signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

using pitchtest::analyse;

class PitchSensors : public ::testing::Test {
protected:
    // Holds the sensor bank and block position, which carry over between analyses that are passed
    // this run.
    PitchRun run;
};

testsig::Samples noisy_chord(double seconds) {
    testsig::Samples audio = testsig::chord({55.0, 261.63, 440.0, 2093.0}, seconds, 22050, 20000.0);
    // The fixed seed makes the noise, and so the expected levels, repeatable.
    std::mt19937 random(9);
    std::uniform_int_distribution<int> noise(-3000, 3000);
    for (auto& s : audio) s = static_cast<int16_t>(s + noise(random));
    return audio;
}

TEST_F(PitchSensors, SilenceGivesMinus2302Everywhere) {
    const auto gs = analyse(pmSensors, testsig::silence(0.5));
    // 0.5 s at 22050 Hz is 11025 samples, and 11025 / 440 gives 25 whole frames.
    ASSERT_EQ(gs->count, 25);
    for (int32_t i = 0; i < gs->count; ++i)
        for (int band = 0; band < 84; ++band) ASSERT_EQ(gs->frame(i).level[band], -2302) << i << " " << band;
    EXPECT_EQ(gs->block.pitch_method, pmSensors);
}

TEST_F(PitchSensors, LevelsEqualTheScalarReferenceBitForBit) {
    const testsig::Samples audio = noisy_chord(1.0);
    sensors_clear(run.sensors_bank);
    // Copying the bank after clearing starts the reference from the same state as the analysis.
    pitchref::Bank reference = pitchref::copy_of(run.sensors_bank);
    // Tick 7: frames of 150 samples end inside blocks.
    const auto gs = analyse(run, pmSensors, audio, 7);
    // At 150 samples a frame, 22050 / 150 gives 147 frames.
    ASSERT_EQ(gs->count, 147);
    // This is the share of each neighbouring band's energy subtracted from a band, formed from the
    // semitone ratio 2^(1/12).
    const double c = 0.00152 / (4.0 * std::pow(std::pow(2.0, 1.0 / 12.0) - 1.0, 2.0) + 0.0016);
    for (int32_t i = 0; i < gs->count; ++i) {
        // The reference runs on without a reset, so frame i sees the energies after (i + 1) × 150
        // samples.
        for (int t = 0; t < 150; ++t) pitchref::step(reference, static_cast<float>(audio[i * 150 + t]));
        std::vector<double> e(84);
        for (int k = 0; k < 84; ++k) e[k] = reference.resonators[k].energy;
        for (int k = 0; k < 84; ++k) {
            int16_t expected;
            if (k < 83) {
                // Band 0 has no lower neighbour, so it subtracts only band 1.
                double t = e[k] - ((k > 0 ? e[k - 1] : 0.0) + e[k + 1]) * c;
                if (t < 0.01) t = 0.01;
                expected = static_cast<int16_t>(static_cast<int>(500.0 * std::log(t)));
            } else {
                // The top band subtracts only band 82, floors at 0 and then adds 0.01, which
                // reaches the same -2302 minimum.
                double t = e[83] - e[82] * c;
                if (t < 0.0) t = 0.0;
                expected = static_cast<int16_t>(static_cast<int>(500.0 * std::log(t + 0.01)));
            }
            ASSERT_EQ(gs->frame(i).level[k], expected) << i << " " << k;
            ASSERT_GE(gs->frame(i).level[k], -2302);
        }
    }
}

// An analysis that stopped inside a block must not shift the blocks of the
// next: the same stretch analysed again gives the same levels.
TEST_F(PitchSensors, TheSameStretchTwiceGivesTheSameLevels) {
    const testsig::Samples audio = noisy_chord(0.5);
    const auto first = analyse(run, pmSensors, audio, 7);  // 73 × 150 samples: ends inside a block
    // A position of 11 marks a block boundary, so the first analysis stopped mid-block.
    EXPECT_NE(run.sensors_block_pos, 11);
    sensors_step(run.sensors_bank, run.sensors_block_pos, 1.0f);  // and leave the position elsewhere again
    const auto second = analyse(run, pmSensors, audio, 7);
    ASSERT_EQ(first->count, second->count);
    for (int32_t i = 0; i < first->count; ++i)
        ASSERT_EQ(std::memcmp(first->frame(i).level, second->frame(i).level, sizeof(hguess::level)), 0) << i;
}

// 440 samples are 40 blocks: every frame of the default tick ends on a
// block boundary, so each frame's energies hold all of its samples.
TEST_F(PitchSensors, DefaultTickFramesEndOnBlockBoundaries) {
    for (int frames : {1, 2, 37}) {
        // The 1e-9 keeps rounding of the duration from losing the last frame's final sample.
        analyse(run, pmSensors, testsig::silence(frames * 440 / 22050.0 + 1e-9));
        EXPECT_EQ(run.sensors_block_pos, 11) << frames;
    }
}

class PitchSensorsTone : public ::testing::TestWithParam<pitchtest::Tone> {};

TEST_P(PitchSensorsTone, FullScaleSinePeaksInItsBandAboveItsNeighbours) {
    const auto tone = GetParam();
    const auto gs = analyse(pmSensors, testsig::sine(tone.hz, 1.0));
    // Frame 40, about 0.8 s in, is read after the resonators have settled.
    const hguess& frame = gs->frame(40);
    EXPECT_EQ(pitchtest::peak_band(frame), tone.band);
    // Clearly lower: less than a third of the peak's power (500 × ln 3).
    if (tone.band > 0) {
        EXPECT_LT(frame.level[tone.band - 1], frame.level[tone.band] - 549);
    }
    if (tone.band < 83) {
        EXPECT_LT(frame.level[tone.band + 1], frame.level[tone.band] - 549);
    }
}

// Bands are semitones upward from 32.70 Hz at band 0, so 440 Hz is band 45.
INSTANTIATE_TEST_SUITE_P(Bands, PitchSensorsTone,
                         ::testing::Values(pitchtest::Tone{0, 32.70}, pitchtest::Tone{12, 65.41},
                                           pitchtest::Tone{36, 261.63}, pitchtest::Tone{45, 440.0},
                                           pitchtest::Tone{83, 3951.07}),
                         [](const auto& info) { return "band" + std::to_string(info.param.band); });

TEST_F(PitchSensors, ChordGivesItsThreeBandsAsLocalMaxima) {
    const auto gs = analyse(pmSensors, testsig::chord({261.63, 329.63, 392.00}, 1.0));
    // 261.63, 329.63 and 392.00 Hz fall in bands 36, 40 and 43.
    for (int band : {36, 40, 43}) EXPECT_TRUE(pitchtest::local_maximum(gs->frame(40), band)) << band;
}

}  // namespace
