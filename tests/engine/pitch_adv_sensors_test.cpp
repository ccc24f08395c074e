// The Advanced Sensors pitch method through the pitch frame, on signals made
// in code.
#include "engine/pitch_adv_sensors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/algorithm_data.h"
#include "engine/hfguess.h"
#include "engine/hooks.h"
#include "engine/pitch_frame.h"
#include "engine/pitch_test_audio.h"
#include "engine/rt_ts107.h"
#include "support/signals.h"

namespace {

using testsig::Samples;

std::string info_text;
int tick_calls = 0;
int throw_at_tick = 0;

void collect_info(const char* text) { info_text += text; }
void count_tick() {
    if (++tick_calls == throw_at_tick) throw "The operation was canceled by user.";
}

struct Switches {
    int autoTune = 1, harmFilter = 1, monophonic = 0;
    int tick = 20;
};

class AdvSensors : public ::testing::Test {
protected:
    void SetUp() override {
        info_text.clear();
        tick_calls = 0;
        throw_at_tick = 0;
        process_info_hook = collect_info;
        process_tick_hook = count_tick;
    }
    void TearDown() override {
        process_info_hook = nullptr;
        process_tick_hook = nullptr;
    }

    static std::unique_ptr<hfguess> analyse(const Samples& samples, Switches s = {}) {
        AlgorithmData settings;
        EXPECT_EQ(settings.get(apPitchMethod), pmAdvancedSensors);  // the default method
        settings.params[apAdvSensorsAutoTune].value = s.autoTune;
        settings.params[apAdvSensorsHarmFilter].value = s.harmFilter;
        settings.params[apAdvSensorsMonophonic].value = s.monophonic;
        settings.params[apTimeTick].value = s.tick;
        auto audio = pitchtest::audio_of(samples);
        auto gs = std::make_unique<hfguess>();
        PitchRun run;
        EXPECT_EQ(pitch_process(run, *gs, *audio, settings, 0, -1), 0);
        return gs;
    }
};

// Bands above the floor in frame i.
std::vector<int> held_bands(const hfguess& gs, int32_t i) {
    std::vector<int> out;
    for (int b = 0; b < semitone_bands; ++b)
        if (gs.frame(i).level[b] != adv_sensors_floor_level) out.push_back(b);
    return out;
}

TEST(AdvSensorsLevels, FloorIsTheLevelOfTheSmallestFloat) {
    // 1e-10 as a float is 1.0000000133514320e-10; 500 ln of it is -11512.9.
    EXPECT_EQ(static_cast<double>(adv_sensors_least_level), 1.0000000133514320e-10);
    EXPECT_EQ(adv_sensors_floor_level, static_cast<int32_t>(500.0 * std::log(static_cast<double>(1e-10f))));
    EXPECT_EQ(adv_sensors_floor_level, -11512);
}

TEST(AdvSensorsLevels, TuningPassMeasuresTwoSecondsOfTicks) {
    EXPECT_EQ(adv_sensors_tuning_ticks(22050, 220), 200);  // 44100 / 220 = 200.45
    EXPECT_EQ(adv_sensors_tuning_ticks(44100, 441), 200);
    EXPECT_EQ(adv_sensors_tuning_ticks(8000, 80), 200);
}

TEST(AdvSensorsLevels, FrameLevelsFromTheDecisions) {
    // Band: 0 sounding at 4.0; 1 sounding at exactly 1.0; 2 sounding at 0.5;
    // 3 sounding but removed by the harmonic filter (0); 4 sounding at the
    // smallest level itself; 5 sounding but not at every tick of the frame;
    // 6 loud but not sounding.
    const bool sounding[7] = {true, true, true, true, true, true, false};
    const float levels[7] = {4.0f, 1.0f, 0.5f, 0.0f, 1e-10f, 4.0f, 4.0f};
    bool allowed[7] = {true, true, true, true, true, false, true};
    int16_t level[8];
    level[7] = 12345;  // guard past the count
    adv_sensors_frame_levels(sounding, levels, allowed, 7, level);
    const int16_t expected[7] = {693, 0, -346, -11512, -11512, -11512, -11512};  // 500 ln 4 = 693.1, 500 ln 0.5 = -346.6
    for (int b = 0; b < 7; ++b) {
        EXPECT_EQ(level[b], expected[b]) << b;
        EXPECT_TRUE(allowed[b]) << b;  // the floor allows the band again
    }
    EXPECT_EQ(level[7], 12345);
}

TEST(AdvSensorsHandler, ClearsTheBandsThatAreNotSounding) {
    bool sounding[88] = {};
    bool allowed[84];
    std::fill(allowed, allowed + 84, true);
    sounding[10] = sounding[83] = sounding[84] = true;
    TprocRtTS107NoteHandler handler(sounding, allowed, 84);
    INoteHandler& asHandler = handler;
    EXPECT_TRUE(allowed[0]);
    asHandler.OnTick();
    for (int b = 0; b < 84; ++b) EXPECT_EQ(allowed[b], b == 10 || b == 83) << b;
    sounding[10] = false;
    sounding[20] = true;
    asHandler.OnTick();  // clears, never sets
    EXPECT_FALSE(allowed[10]);
    EXPECT_FALSE(allowed[20]);
    EXPECT_TRUE(allowed[83]);
}

TEST_F(AdvSensors, SilenceGivesTheFloorEverywhere) {
    const auto gs = analyse(testsig::silence(1.0));
    ASSERT_EQ(gs->count, 50);
    for (int32_t i = 0; i < gs->count; ++i)
        for (int b = 0; b < semitone_bands; ++b) ASSERT_EQ(gs->frame(i).level[b], -11512) << i << " " << b;
    EXPECT_EQ(gs->block.pitch_method, pmAdvancedSensors);
    EXPECT_EQ(info_text, "+\n");
    EXPECT_EQ(tick_calls, 1);
}

struct SineCase {
    const char* name;
    Switches switches;
    int level;      // band 45's level once settled
    int tolerance;  // 5 is 1 % of the level's energy
};

class AdvSensorsSine440 : public AdvSensors, public ::testing::WithParamInterface<SineCase> {};

TEST_P(AdvSensorsSine440, HoldsBand45Only) {
    const SineCase& c = GetParam();
    const auto gs = analyse(testsig::sine(440.0, 2.0), c.switches);
    for (int32_t i = 5; i < gs->count; ++i) {
        ASSERT_EQ(held_bands(*gs, i), std::vector<int>{45}) << "frame " << i;
        EXPECT_NEAR(gs->frame(i).level[45], c.level, c.tolerance) << "frame " << i;
    }
    // The note starts at the third tick with a peak: not in the first frame.
    EXPECT_TRUE(held_bands(*gs, 0).empty());
}

// Without the harmonic filter the level is the band's energy, about 4
// (500 ln 4 = 693); the filter lowers a tone without harmonics to about 6 %
// of it, by a bound that rests on the small leak of the tone into the silent
// 2nd-harmonic band, which ripples from tick to tick (+-12 is +-2.5 % in
// energy). The monophonic mode runs without the filter, on wider resonators.
INSTANTIATE_TEST_SUITE_P(Modes, AdvSensorsSine440,
                         ::testing::Values(SineCase{"FilterOn", {}, -693, 12},
                                           SineCase{"FilterOff", {1, 0, 0}, 692, 5},
                                           SineCase{"Monophonic", {1, 0, 1}, 692, 5},
                                           SineCase{"MonophonicIgnoresTheFilter", {1, 1, 1}, 692, 5},
                                           SineCase{"NoAutoTune", {0, 1, 0}, -693, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

struct HandRunCase {
    const char* name;
    Switches switches;
    float threshold, bandwidth;
    bool filter;
};

class AdvSensorsHandRun : public AdvSensors, public ::testing::WithParamInterface<HandRunCase> {};

TEST_P(AdvSensorsHandRun, LevelsAreThoseOfTheDetectorAtEachFrameEnd) {
    // The same detector run by hand with the settings the method gives it:
    // every frame's level is 500 ln of the band level at the frame's end.
    const HandRunCase& c = GetParam();
    const Samples sine = testsig::sine(523.25, 1.0, 22050, 20000.0);
    const auto gs = analyse(sine, c.switches);
    TRealTimeTS107 d(22050, 45);
    d.SetAutoTune(false);
    d.SetMonophonic(c.switches.monophonic != 0);
    d.harmonicFilter = c.filter;
    d.SetRelativeThreshold(c.threshold);
    d.SetBandwidth(c.bandwidth);
    int compared = 0;
    for (int32_t i = 0; i < gs->count; ++i) {
        for (int k = 0; k < 440; ++k) d.ProcessSample(sine[i * 440 + k]);
        if (!d.sounding[48] || i < 5) continue;  // C5
        ++compared;
        EXPECT_EQ(gs->frame(i).level[48], static_cast<int16_t>(static_cast<int32_t>(500.0 * std::log(double{d.levels[48]}))))
            << i;
    }
    EXPECT_GT(compared, 40);
}

INSTANTIATE_TEST_SUITE_P(Modes, AdvSensorsHandRun,
                         ::testing::Values(HandRunCase{"Polyphonic", {0, 1, 0}, 0.1f, 0.02f, true},
                                           HandRunCase{"PolyphonicWithoutFilter", {0, 0, 0}, 0.1f, 0.02f, false},
                                           HandRunCase{"Monophonic", {0, 1, 1}, 0.3f, 0.06f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The level threshold of each mode, seen through a quiet low tone (band 33)
// under a loud one (band 50): the quiet one is held only while its amplitude
// is above the mode's share of the loudest band's, 0.1 in polyphonic and 0.3
// in monophonic mode; in monophonic mode it then takes the place of the loud
// one, being the lower.
struct ThresholdCase {
    const char* name;
    Switches switches;
    double share;  // amplitude of the quiet tone relative to the loud one
    std::vector<int> held;
};

class AdvSensorsThreshold : public AdvSensors, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(AdvSensorsThreshold, QuietToneIsHeldOnlyAboveTheModesShare) {
    const ThresholdCase& c = GetParam();
    Samples s = testsig::sine(testsig::key_frequency(74), 1.0, 22050, 20000.0);
    const Samples quiet = testsig::sine(testsig::key_frequency(57), 1.0, 22050, 20000.0 * c.share);
    for (size_t k = 0; k < s.size(); ++k) s[k] = static_cast<int16_t>(s[k] + quiet[k]);
    const auto gs = analyse(s, c.switches);
    for (int32_t i = 10; i < gs->count; ++i) ASSERT_EQ(held_bands(*gs, i), c.held) << "frame " << i;
}

INSTANTIATE_TEST_SUITE_P(Modes, AdvSensorsThreshold,
                         ::testing::Values(ThresholdCase{"PolyphonicBelow", {0, 0, 0}, 0.08, {50}},
                                           ThresholdCase{"PolyphonicAbove", {0, 0, 0}, 0.12, {33, 50}},
                                           ThresholdCase{"MonophonicBelow", {0, 0, 1}, 0.25, {50}},
                                           ThresholdCase{"MonophonicAbove", {0, 0, 1}, 0.35, {33}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Keys 44 and 47 are bands 20 and 23, their harmonics (in the template's
// proportions) bands 32, 39, 44 and 35, 42, 47.
TEST_F(AdvSensors, HarmonicFilterShowsOnlyTheFundamentals) {
    const auto gs = analyse(testsig::notes_with_harmonics({44, 47}, 2.0));
    for (int32_t i = 10; i < gs->count; ++i) ASSERT_EQ(held_bands(*gs, i), (std::vector<int>{20, 23})) << i;
}

TEST_F(AdvSensors, WithoutTheFilterTheHarmonicsShowToo) {
    const auto gs = analyse(testsig::notes_with_harmonics({44, 47}, 2.0), {1, 0, 0});
    for (int32_t i = 10; i < gs->count; ++i)
        ASSERT_EQ(held_bands(*gs, i), (std::vector<int>{20, 23, 32, 35, 39, 42, 44, 47})) << i;
}

TEST_F(AdvSensors, MonophonicHoldsTheFundamentalOfANoteWithHarmonics) {
    // The harmonics are above the fundamental, so the monophonic rule clears
    // them although the harmonic filter is off.
    const auto gs = analyse(testsig::notes_with_harmonics({44}, 2.0), {1, 1, 1});
    for (int32_t i = 10; i < gs->count; ++i) ASSERT_EQ(held_bands(*gs, i), std::vector<int>{20}) << i;
}

TEST_F(AdvSensors, AutoTuneCentresADetunedTone) {
    // 0.3 semitone sharp: with the tuning learnt first the tone sits on the
    // band's redesigned centre from the start and keeps the in-tune level;
    // without, it stays off centre and loses energy.
    const Samples sharp = testsig::sine(440.0 * std::pow(2.0, 0.3 / 12.0), 2.0);
    const auto tuned = analyse(sharp, {1, 0, 0});
    const auto fixed = analyse(sharp, {0, 0, 0});
    for (int32_t i = 5; i < tuned->count; ++i) {
        ASSERT_EQ(held_bands(*tuned, i), std::vector<int>{45}) << i;
        EXPECT_NEAR(tuned->frame(i).level[45], 692, 15) << i;
    }
    const int32_t last = fixed->count - 1;
    ASSERT_EQ(held_bands(*fixed, last), std::vector<int>{45});
    EXPECT_LT(fixed->frame(last).level[45], 692 - 100);
}

TEST_F(AdvSensors, ABlockShorterThanTheTuningPassIsAnalysedTwice) {
    // Half a second: the tuning pass ends with the block, and the main pass
    // still covers every frame from the first.
    const auto gs = analyse(testsig::sine(440.0, 0.5));
    ASSERT_EQ(gs->count, 25);
    for (int32_t i = 5; i < gs->count; ++i) ASSERT_EQ(held_bands(*gs, i), std::vector<int>{45}) << i;
    EXPECT_EQ(info_text, "+\n");
}

TEST_F(AdvSensors, ANoteRestartedWithinAFrameShowsAGap) {
    // Frames of 200 ms hold 20 detector ticks. From 0.42 s to 0.54 s a louder
    // C6 replaces the A4, which fades below the level threshold, ends, and
    // starts again inside frame 2 (0.4 .. 0.6 s): that frame gets the floor
    // although the band sounds at its end.
    Samples s = testsig::sine(440.0, 1.2);
    const Samples c6 = testsig::sine(testsig::key_frequency(84), 1.2);
    for (size_t k = 9261; k < 11907; ++k) s[k] = c6[k];
    const auto gs = analyse(s, {0, 0, 0, 200});
    ASSERT_EQ(gs->count, 6);
    EXPECT_NE(gs->frame(1).level[45], adv_sensors_floor_level);
    EXPECT_EQ(gs->frame(2).level[45], adv_sensors_floor_level);
    EXPECT_NE(gs->frame(3).level[45], adv_sensors_floor_level);
}

TEST_F(AdvSensors, FramesWithoutATickRepeatTheLastDecision) {
    // Step 150 at a 7 ms tick: a frame holds a detector tick (the 220th
    // sample of every 220) or none; one without keeps the previous levels.
    const auto gs = analyse(testsig::sine(440.0, 1.0), {0, 1, 0, 7});
    ASSERT_EQ(gs->step, 150);
    int repeated = 0;
    for (int32_t i = 20; i < gs->count; ++i) {
        const int64_t first = int64_t{i} * 150, last = first + 149;
        const bool hasTick = (last + 1) / 220 > first / 220;
        if (hasTick) continue;
        ++repeated;
        EXPECT_EQ(gs->frame(i).level[45], gs->frame(i - 1).level[45]) << i;
        EXPECT_NE(gs->frame(i).level[45], adv_sensors_floor_level) << i;
    }
    EXPECT_GT(repeated, 10);
}

TEST_F(AdvSensors, BandZeroNeverSounds) {
    // A full-scale tone on band 0's centre (C1): the band is at the edge of
    // the detector, which never decides there.
    const auto gs = analyse(testsig::sine(testsig::key_frequency(24), 1.0));
    for (int32_t i = 0; i < gs->count; ++i) ASSERT_EQ(gs->frame(i).level[0], adv_sensors_floor_level) << i;
}

TEST_F(AdvSensors, ACancelFromTheTickHookStopsTheRunAndKeepsTheFramesWritten) {
    throw_at_tick = 2;  // after frame 50
    AlgorithmData settings;
    settings.params[apAdvSensorsHarmFilter].value = 0;
    auto audio = pitchtest::audio_of(testsig::sine(440.0, 3.0));
    hfguess gs;
    PitchRun run;
    try {
        pitch_process(run, gs, *audio, settings, 0, -1);
        FAIL();
    } catch (const char* text) {
        EXPECT_STREQ(text, "The operation was canceled by user.");
    }
    EXPECT_EQ(held_bands(gs, 50), std::vector<int>{45});
    EXPECT_EQ(gs.frame(51).level[45], 0);  // not written
    EXPECT_EQ(info_text, "++");
}

}  // namespace
