/*
 * Tests the level stages on a note map: equaliser gains computed from per-band coefficients, their
 * saturating addition to every frame, and the per-method bass shifts that move a band's levels
 * later (FFT) or earlier (both sensors methods) by a number of samples. fill_numbered stores each
 * frame's own number in all its levels, so after a shift a level names the frame it was read from.
 * Frames left without a source are expected to read -6000, and a zero frame step must throw a C
 * string.
 */
#include "engine/notes_levels.h"

#include <gtest/gtest.h>

#include <string>


namespace {

// A note map of count frames at the given step whose every level holds its
// frame number, so that a shifted level names its source frame.
void fill_numbered(hfnmap& nmap, int32_t count, int32_t step, int32_t pitch_method)
{
    // The step is the frame length in samples, so frame i is expected to start at i * step; the
    // shift tests divide sample shifts by it.
    nmap.step = step;
    nmap.alloc_frames(count, true);
    // The pitch method picks the bass-shift rule that notes_bass_shift applies to this map.
    nmap.block.pitch_method = pitch_method;
    for (int32_t i = 0; i < count; ++i)
        for (int k = 0; k < semitone_bands; ++k)
            nmap.frame(i).level[k] = static_cast<int16_t>(i);
}

class NotesLevels : public testing::Test {};

TEST_F(NotesLevels, EqualiserGains)
{
    const struct {
        int32_t coefficient;
        int16_t gain;
    } cases[] = {{1000, 0}, {999, 0}, {500, -693}, {100, -2302}, {10, -4604}, {1, -6897}, {0, -11512}};
    for (const auto& c : cases) {
        AlgorithmData settings;
        int32_t eq[semitone_bands];
        for (int32_t& e : eq)
            e = c.coefficient;
        settings.set_eq(eq);
        // Every band got the same coefficient, so every returned gain must match the case.
        for (int16_t g : notes_equaliser_gains(settings))
            EXPECT_EQ(g, c.gain) << c.coefficient;
    }
}

TEST_F(NotesLevels, EqualiseAddsTheGainOfEachBandToEveryFrame)
{
    hfnmap nmap;
    fill_numbered(nmap, 5, 440, pmFFT);
    // Band 7 will receive the -11512 gain, and -30000 - 11512 = -41512 lies below the int16_t
    // range, so this level checks that the sum saturates.
    nmap.frame(2).level[7] = -30000;
    AlgorithmData settings;
    int32_t eq[semitone_bands];
    for (int32_t& e : eq)
        e = 1000;
    eq[3] = 0;
    eq[7] = 0;
    // Zero coefficients give -11512 and 500 gives -693, as the gain table above shows; all other
    // bands stay at unity.
    eq[40] = 500;
    settings.set_eq(eq);
    notes_equalise(nmap, settings);
    for (int32_t i = 0; i < 5; ++i) {
        for (int k = 0; k < semitone_bands; ++k) {
            int32_t expected = i;
            if (k == 3 || k == 7)
                expected = i - 11512;
            if (k == 40)
                expected = i - 693;
            if (i == 2 && k == 7)
                expected = -32768;  // saturated; a wrapped sum would be +24024
            EXPECT_EQ(nmap.frame(i).level[k], expected) << "frame " << i << " band " << k;
        }
        // Equalising touches levels only: marks stay 0 and each start stays at i * 440.
        EXPECT_EQ(nmap.frame(i).mark[3], 0);
        EXPECT_EQ(nmap.frame(i).start, i * 440);
    }
}

TEST_F(NotesLevels, UnityEqualiserChangesNothing)
{
    hfnmap nmap;
    fill_numbered(nmap, 3, 440, pmFFT);
    AlgorithmData settings;
    int32_t eq[semitone_bands];
    for (int k = 0; k < semitone_bands; ++k)
        eq[k] = k % 2 ? 1000 : 999;
    settings.set_eq(eq);
    notes_equalise(nmap, settings);
    for (int32_t i = 0; i < 3; ++i)
        for (int k = 0; k < semitone_bands; ++k)
            EXPECT_EQ(nmap.frame(i).level[k], i);
}

TEST_F(NotesLevels, FftShiftsHalveOncePerOctave)
{
    const struct {
        int32_t percent;
        // per_octave[j] holds the shift of bands 12j..12j+11. The first entry is percent of 32768
        // truncated, and each next one is the previous halved with truncation: 60 % gives 19660,
        // then 9830, 4915, 2457 and so on.
        int32_t per_octave[7];
    } cases[] = {
        {60, {19660, 9830, 4915, 2457, 1228, 614, 307}},
        {100, {32768, 16384, 8192, 4096, 2048, 1024, 512}},
        {1, {327, 163, 81, 40, 20, 10, 5}},
        {0, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        AlgorithmData settings;
        settings.params[apFftBassShift].set(c.percent);
        const auto shifts = notes_bass_shifts(pmFFT, settings);
        for (int k = 0; k < semitone_bands; ++k)
            EXPECT_EQ(shifts[k], c.per_octave[k / 12]) << c.percent << "% band " << k;
    }
}

TEST_F(NotesLevels, SensorsShiftsFollowTheBandFrequency)
{
    const struct {
        PitchMethod method;
        AlgorithmParamId param;
        int32_t percent;
        // At 50 % each shift is the 100 % shift halved and truncated (5365 gives 2682, 797 gives
        // 398); both sensors methods agree at 100 %, and band 12 is not exactly half of band 0.
        int32_t band0, band12, band45, band83;
    } cases[] = {
        {pmSensors, apSensorsBassShift, 100, 10732, 5365, 797, 88},
        {pmSensors, apSensorsBassShift, 50, 5366, 2682, 398, 44},
        {pmAdvancedSensors, apAdvSensorsBassShift, 100, 10732, 5365, 797, 88},
        {pmAdvancedSensors, apAdvSensorsBassShift, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        AlgorithmData settings;
        settings.params[c.param].set(c.percent);
        const auto shifts = notes_bass_shifts(c.method, settings);
        EXPECT_EQ(shifts[0], c.band0);
        EXPECT_EQ(shifts[12], c.band12);
        EXPECT_EQ(shifts[45], c.band45);
        EXPECT_EQ(shifts[83], c.band83);
    }
    // Each method reads its own percentage only.
    AlgorithmData settings;
    settings.params[apSensorsBassShift].set(100);
    EXPECT_EQ(notes_bass_shifts(pmAdvancedSensors, settings)[0], 0);
}

TEST_F(NotesLevels, OtherMethodsNeverShift)
{
    AlgorithmData settings;
    settings.params[apFftBassShift].set(100);
    settings.params[apSensorsBassShift].set(100);
    settings.params[apAdvSensorsBassShift].set(100);
    // With every percentage at 100, these method numbers must still give a zero shift table and
    // leave a 60-frame map unchanged.
    for (int32_t method : {0, 4, 5, -1}) {
        for (int32_t s : notes_bass_shifts(method, settings))
            EXPECT_EQ(s, 0) << method;
        hfnmap nmap;
        fill_numbered(nmap, 60, 440, method);
        notes_bass_shift(nmap, settings);
        for (int32_t i = 0; i < 60; ++i)
            EXPECT_EQ(nmap.frame(i).level[0], i) << method;
    }
}

TEST_F(NotesLevels, FftDataMovesLaterWithTruncationTowardZero)
{
    hfnmap nmap;
    fill_numbered(nmap, 100, 440, pmFFT);
    notes_bass_shift(nmap, AlgorithmData());  // default 60 %
    for (int32_t n = 0; n < 100; ++n) {
        // Bands 0-11, shift 19660: frames 0..43 have no source, 44 and 45
        // both read frame 0, 46 reads frame 1.
        const int32_t low = n < 44 ? -6000 : n < 45 ? 0 : n - 45;
        EXPECT_EQ(nmap.frame(n).level[0], low) << n;
        EXPECT_EQ(nmap.frame(n).level[11], low) << n;
        // Bands 12-23, shift 9830: frames 0..21 empty, 22 and 23 read frame 0.
        const int32_t second = n < 22 ? -6000 : n < 23 ? 0 : n - 23;
        EXPECT_EQ(nmap.frame(n).level[12], second) << n;
        // Bands 72-83, shift 307: frame 0 reads itself (-307 / 440 is 0).
        EXPECT_EQ(nmap.frame(n).level[83], n == 0 ? 0 : n - 1) << n;
    }
}

TEST_F(NotesLevels, SensorsDataMovesEarlier)
{
    hfnmap nmap;
    fill_numbered(nmap, 30, 441, pmSensors);
    AlgorithmData settings;
    settings.params[apSensorsBassShift].set(100);
    notes_bass_shift(nmap, settings);
    // Band 0 shifts 10732 samples, 24 frames of 441 and a part: frame i
    // reads frame i + 24. Band 45 shifts 797 samples: frame i reads i + 1.
    for (int32_t i = 0; i < 30; ++i) {
        // Sources at or past frame 30 do not exist, so only frames 0..5 keep band-0 data and frame
        // 29 alone lacks band-45 data.
        EXPECT_EQ(nmap.frame(i).level[0], i + 24 < 30 ? i + 24 : -6000) << i;
        EXPECT_EQ(nmap.frame(i).level[45], i + 1 < 30 ? i + 1 : -6000) << i;
    }
    // Spot checks at the edge: frame 5 reads the last frame, frame 6 has none.
    EXPECT_EQ(nmap.frame(0).level[0], 24);
    EXPECT_EQ(nmap.frame(5).level[0], 29);
    EXPECT_EQ(nmap.frame(6).level[0], -6000);
}

TEST_F(NotesLevels, SensorsShiftLongerThanTheMapEmptiesTheBand)
{
    hfnmap nmap;
    fill_numbered(nmap, 10, 441, pmAdvancedSensors);
    AlgorithmData settings;
    settings.params[apAdvSensorsBassShift].set(100);
    // Ten frames of 441 samples span 4410 samples, less than band 0's 10732-sample shift at 100 %,
    // so every frame lacks a source.
    notes_bass_shift(nmap, settings);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(nmap.frame(i).level[0], -6000) << i;
}

TEST_F(NotesLevels, ZeroPercentLeavesTheLevels)
{
    for (int32_t method : {pmFFT, pmSensors, pmAdvancedSensors}) {
        hfnmap nmap;
        fill_numbered(nmap, 20, 440, method);
        AlgorithmData settings;
        // Only the FFT percentage is set to 0; the sensors methods read their own percentages,
        // left at their defaults, which the test expects to shift nothing as well.
        settings.params[apFftBassShift].set(0);
        notes_bass_shift(nmap, settings);
        for (int32_t i = 0; i < 20; ++i)
            for (int k = 0; k < semitone_bands; ++k)
                ASSERT_EQ(nmap.frame(i).level[k], i) << method;
    }
}

TEST_F(NotesLevels, EmptyMapsAndBadSteps)
{
    hfnmap empty;
    empty.block.pitch_method = pmFFT;
    // A map with no frames must pass both stages without throwing, even though its step is never
    // set.
    notes_equalise(empty, AlgorithmData());
    notes_bass_shift(empty, AlgorithmData());

    hfnmap no_step;
    fill_numbered(no_step, 4, 0, pmFFT);
    std::string text;
    try {
        // If nothing is thrown, text stays empty and the expectation below fails.
        notes_bass_shift(no_step, AlgorithmData());
    } catch (const char* t) {
        text = t;
    }
    EXPECT_EQ(text, "Bad frame step in note map");
}

}  // namespace
