/*
 * Runs the FFT pitch method end to end through pitchtest::analyse and checks the band levels
 * stored per frame. reference_levels rebuilds each frame from the scalar pitchref window and power
 * routines plus a fixed table of bins per band. One test requires bit-for-bit equality with that
 * reference, and the others check silence floors, single tones and a chord.
 */
#include "engine/pitch_fft.h"

#include "engine/pitch_method_signals.h"
#include "engine/pitch_reference.h"
#include "support/signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using pitchtest::analyse;

class PitchFft : public ::testing::Test {};

TEST_F(PitchFft, SilenceGivesTheFloorOfEachOctave) {
    const auto gs = analyse(pmFFT, testsig::silence(0.5));
    // At 22050 Hz, 0.5 s is 11025 samples, and with a 440-sample step that gives 25 whole frames.
    ASSERT_EQ(gs->count, 25);
    // Octave 0 keeps −5000. Octave k's floor is 500 × ln(0.001 / d²) with d = 2^(15−k). For k = 1
    // that is 500 × (−26.3159), truncated to −13157, and each higher octave adds 500 × ln 4, about
    // 693.
    const int16_t floor[7] = {-5000, -13157, -12464, -11771, -11078, -10385, -9692};
    for (int32_t i = 0; i < gs->count; ++i)
        for (int band = 0; band < 84; ++band) ASSERT_EQ(gs->frame(i).level[band], floor[band / 12]) << i << " " << band;
    EXPECT_EQ(gs->block.pitch_method, pmFFT);
}

// Levels of frame i by the plain scalar reference: windows, transforms and
// band sums one at a time, bins from the table of the bands' positions.
std::vector<int16_t> reference_levels(const std::vector<int16_t>& audio, int64_t first) {
    // Lowest and highest bin for each of the 12 band positions, the same in every octave.
    static const int bins[12][2] = {{48, 49}, {51, 52}, {54, 55}, {57, 58}, {61, 62}, {64, 66},
                                    {68, 70}, {72, 74}, {76, 78}, {81, 83}, {85, 88}, {90, 93}};
    std::vector<int32_t> samples(16384, 0);
    // Samples past the end of the audio stay zero, so late frames are padded rather than read out
    // of range.
    for (int64_t t = 0; t < 16384 && first + t < static_cast<int64_t>(audio.size()); ++t)
        samples[t] = audio[first + t];
    // Octave 0 is never computed and keeps this value.
    std::vector<int16_t> levels(84, -5000);
    for (int octave = 1; octave <= 6; ++octave) {
        // Octave k consumes 2^c samples, from 16384 down to 512. Transforms are capped at 12 bits
        // (4096 points), and pitchref::window groups the two longest spans to fit.
        const int c = 15 - octave;
        const int bits = std::min(c, 12);
        std::vector<float> x = pitchref::window(samples.data(), 1 << bits, c);
        pitchref::power(x, bits);
        const int32_t d = 1 << c;
        for (int p = 0; p < 12; ++p) {
            // The 0.001 keeps the log finite on silence. Dividing by d² normalises for the span
            // length.
            float e = 0.001f;
            for (int b = bins[p][0]; b <= bins[p][1]; ++b) e += x[b];
            e = e / static_cast<float>(d * d);
            // Casting through int truncates toward zero.
            levels[octave * 12 + p] = static_cast<int16_t>(static_cast<int>(500.0 * std::log(static_cast<double>(e))));
        }
    }
    return levels;
}

TEST_F(PitchFft, LevelsEqualTheScalarReferenceBitForBit) {
    // A chord over noise, 0.9 s: every frame's longest transform runs past
    // the end of the audio into zeros.
    testsig::Samples audio = testsig::chord({98.0, 440.0, 1318.5, 3000.0}, 0.9, 22050, 20000.0);
    // A fixed seed keeps the noise, and so the expected levels, the same on every run.
    std::mt19937 random(5);
    std::uniform_int_distribution<int> noise(-2000, 2000);
    for (auto& s : audio) s = static_cast<int16_t>(s + noise(random));
    const auto gs = analyse(pmFFT, audio);
    // 0.9 s is 19845 samples, which gives 45 frames of 440. The last frame starts at 19360, and
    // its 16384-sample span runs far past the end.
    ASSERT_EQ(gs->count, 45);
    for (int32_t i = 0; i < gs->count; ++i) {
        // Frame i starts at i × 440 samples into the audio.
        const std::vector<int16_t> expected = reference_levels(audio, int64_t{i} * 440);
        for (int band = 0; band < 84; ++band) ASSERT_EQ(gs->frame(i).level[band], expected[band]) << i << " " << band;
    }
}

class PitchFftTone : public ::testing::TestWithParam<pitchtest::Tone> {};

// The peak search starts at band 12 because octave 0 holds a constant level.
TEST_P(PitchFftTone, FullScaleSinePeaksInItsBand) {
    const auto tone = GetParam();
    // Frame 20 covers samples 8800 to 25183, inside the 44100 samples of a 2 s tone.
    const auto gs = analyse(pmFFT, testsig::sine(tone.hz, 2.0));
    // A frame whose longest transform lies wholly inside the tone.
    EXPECT_EQ(pitchtest::peak_band(gs->frame(20), 12), tone.band);
}

// Each test name ends with the expected band, for example band45.
INSTANTIATE_TEST_SUITE_P(Bands, PitchFftTone,
                         ::testing::Values(pitchtest::Tone{12, 65.41}, pitchtest::Tone{24, 130.81},
                                           pitchtest::Tone{36, 261.63}, pitchtest::Tone{45, 440.0},
                                           pitchtest::Tone{69, 1760.0}, pitchtest::Tone{83, 3951.07}),
                         [](const auto& info) { return "band" + std::to_string(info.param.band); });

TEST_F(PitchFft, ChordGivesItsThreeBandsAsLocalMaxima) {
    const auto gs = analyse(pmFFT, testsig::chord({261.63, 329.63, 392.00}, 2.0));
    // The three frequencies sit at bands 36, 40 and 43 (band 45 is 440 Hz). Each must beat both
    // its neighbours.
    for (int band : {36, 40, 43}) EXPECT_TRUE(pitchtest::local_maximum(gs->frame(20), band)) << band;
}

}  // namespace
