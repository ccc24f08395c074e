// The detector's per-sample step: the vectorised correlations against a
// band-by-band reference, the tick's decisions on energies set by hand, and
// whole runs on signals made in code.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/rt_ts107.h"
#include "engine/rt_ts107_correlation.h"
#include "support/signals.h"

namespace {

using testsig::Samples;

std::unique_ptr<TRealTimeTS107> detector(int rate = 22050) { return std::make_unique<TRealTimeTS107>(rate, 45); }

void feed(TRealTimeTS107& d, const Samples& samples) {
    for (int16_t s : samples) d.ProcessSample(s);
}

std::vector<int> sounding_bands(const TRealTimeTS107& d) {
    std::vector<int> out;
    for (int j = 0; j < ts107_bands; ++j)
        if (d.sounding[j]) out.push_back(j);
    return out;
}

// ---- The correlation kernel and the resonator update against a scalar reference

TEST(TS107Correlation, MatchesBandByBandWrappingArithmetic) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    for (int round = 0; round < 200; ++round) {
        int32_t acc[ts107_correlation_lanes], kernel[ts107_correlation_lanes], expected[ts107_correlation_lanes];
        for (int l = 0; l < ts107_correlation_lanes; ++l) {
            acc[l] = any(random);
            kernel[l] = l == 0 ? INT32_MIN : l == 1 ? INT32_MAX : any(random);
        }
        const int32_t s = round == 0 ? -32768 : round == 1 ? 32767 : any(random);
        for (int l = 0; l < ts107_correlation_lanes; ++l)
            expected[l] = static_cast<int32_t>(static_cast<uint32_t>(acc[l]) +
                                               static_cast<uint32_t>(kernel[l]) * static_cast<uint32_t>(s));
        ts107_correlate(acc, kernel, s);
        EXPECT_EQ(std::memcmp(acc, expected, sizeof acc), 0) << round;
    }
}

// One band at a time, exactly as the per-sample rule reads, over the
// detector's own coefficients (which the tuning may redesign at any tick).
struct ReferenceBank {
    int32_t countdown;
    int32_t accCos[ts107_bands] = {}, accSin[ts107_bands] = {};
    float x[ts107_bands] = {}, y[ts107_bands] = {}, energy[ts107_bands] = {};

    explicit ReferenceBank(const TRealTimeTS107& d) : countdown(d.blockLength) {}

    void step(const TRealTimeTS107& d, int32_t s) {
        --countdown;
        for (int j = 0; j < ts107_bands; ++j) {
            if (countdown != 0) {
                accCos[j] += s * d.CosKernel(j, countdown - 1);
                accSin[j] += s * d.SinKernel(j, countdown - 1);
                continue;
            }
            accCos[j] += s * d.lagZeroWeight[j];
            const TS107Band& b = d.bands[j];
            const float nx = b.a11 * x[j] + b.a12 * y[j] + b.b11 * accCos[j] + b.b12 * accSin[j];
            const float ny = b.a21 * x[j] + b.a22 * y[j] + b.b21 * accCos[j] + b.b22 * accSin[j];
            x[j] = nx;
            y[j] = ny;
            accCos[j] = accSin[j] = 0;
            energy[j] = nx * nx + ny * ny + d.blockSmoothing * energy[j];
        }
        if (countdown == 0) countdown = d.blockLength;
    }
};

void expect_same_as_reference(int rate, const Samples& signal) {
    auto d = detector(rate);
    ReferenceBank ref(*d);
    for (size_t i = 0; i < signal.size(); ++i) {
        ref.step(*d, signal[i]);
        d->ProcessSample(signal[i]);
        if (d->blockCountdown == d->blockLength || i + 1 == signal.size()) {
            ASSERT_EQ(std::memcmp(ref.energy, d->energy, sizeof ref.energy), 0) << "sample " << i;
            for (int j = 0; j < ts107_bands; ++j) {
                ASSERT_EQ(ref.accCos[j], d->AccCos(j)) << j;
                ASSERT_EQ(ref.accSin[j], d->AccSin(j)) << j;
                ASSERT_EQ(std::memcmp(&ref.x[j], &d->bands[j].x, sizeof(float)), 0) << j;
                ASSERT_EQ(std::memcmp(&ref.y[j], &d->bands[j].y, sizeof(float)), 0) << j;
            }
        }
    }
}

// A sweep over the whole range with a detuned chord on top: every band
// rings, the tuning moves (so the kernels are redesigned between samples).
Samples busy_signal(int rate, double seconds) {
    Samples sweep(static_cast<size_t>(seconds * rate));
    double phase = 0;
    for (size_t i = 0; i < sweep.size(); ++i) {
        const double f = 30.0 * std::pow(170.0, static_cast<double>(i) / sweep.size());
        phase += 2.0 * M_PI * f / rate;
        sweep[i] = static_cast<int16_t>(12000.0 * std::sin(phase));
    }
    const Samples chord = testsig::chord({261.63 * 1.012, 329.63 * 1.012, 392.0 * 1.012}, seconds, rate, 20000.0);
    for (size_t i = 0; i < sweep.size(); ++i) sweep[i] = static_cast<int16_t>(sweep[i] + chord[i]);
    return sweep;
}

TEST(TS107Step, IsBitIdenticalToTheReferenceAt22050) {
    expect_same_as_reference(22050, busy_signal(22050, 2.0));
}

TEST(TS107Step, IsBitIdenticalToTheReferenceWhenTicksFallInsideBlocks) {
    // At 44100 Hz a block is 44 samples and a tick 441: a redesign by the
    // tuning step takes effect in the middle of a block.
    auto probe = detector(44100);
    ASSERT_NE(probe->tickReload % probe->blockLength, 0);
    expect_same_as_reference(44100, busy_signal(44100, 1.0));
}

TEST(TS107Step, ExtremeSamplesStayDefined) {
    // Full negative scale on every sample: the correlations may use the whole
    // int32 range but wrap rather than overflow.
    auto d = detector();
    feed(*d, Samples(22050, -32768));
    for (int j = 0; j < ts107_bands; ++j) EXPECT_TRUE(std::isfinite(d->energy[j])) << j;
}

// ---- Countdowns

TEST(TS107Step, BlocksAndTicksRunFromTheLastClear) {
    auto d = detector();
    struct Counter : INoteHandler {
        int ticks = 0;
        void OnTick() override { ++ticks; }
    } counter;
    d->noteHandler = &counter;
    for (int i = 0; i < 219; ++i) d->ProcessSample(100);
    EXPECT_EQ(counter.ticks, 0);
    EXPECT_EQ(d->tickCountdown, 1);
    EXPECT_EQ(d->blockCountdown, 22 - 219 % 22);
    d->ProcessSample(100);
    EXPECT_EQ(counter.ticks, 1);
    EXPECT_EQ(d->tickCountdown, 220);
    EXPECT_EQ(d->blockCountdown, 22);  // the tick fell on a block end
    for (int i = 0; i < 2200; ++i) d->ProcessSample(100);
    EXPECT_EQ(counter.ticks, 11);
}

TEST(TS107Step, TicksWithoutAHandlerRunInFull) {
    auto d = detector();
    feed(*d, testsig::sine(440.0, 0.2));
    EXPECT_TRUE(d->sounding[45]);
}

// ---- The tick, on energies set by hand

// Runs exactly one tick on the given energies, with no block end before it.
void tick_with(TRealTimeTS107& d, const std::vector<float>& energies) {
    std::memcpy(d.energy, energies.data(), sizeof d.energy);
    d.blockCountdown = 2;  // the next sample is inside a block (a zero adds nothing)
    d.tickCountdown = 1;
    d.ProcessSample(0);
}

std::vector<float> energies_with(std::initializer_list<std::pair<int, float>> values, float rest = 0.0f) {
    std::vector<float> e(ts107_bands, rest);
    for (auto [band, value] : values) e[band] = value;
    return e;
}

TEST(TS107Tick, EqualNeighbouringMaximaPeakOnlyInTheLowerBand) {
    auto d = detector();
    d->harmonicFilter = false;
    d->SetAutoTune(false);
    d->peakFactor = 3.0f;  // let the neighbour sum pass
    tick_with(*d, energies_with({{30, 1.0f}, {31, 1.0f}}));
    EXPECT_TRUE(d->bands[30].peakHistory[2]);
    EXPECT_FALSE(d->bands[31].peakHistory[2]);
}

TEST(TS107Tick, APeakNeedsItsNeighboursBelowThePeakFactor) {
    auto d = detector();
    d->harmonicFilter = false;
    d->SetAutoTune(false);
    // Neighbours 0.43 + 0.43 = 0.86 against 0.8696 x 1: a peak; 0.44 each: none.
    tick_with(*d, energies_with({{44, 0.43f}, {45, 1.0f}, {46, 0.43f}}));
    EXPECT_TRUE(d->bands[45].peakHistory[2]);
    tick_with(*d, energies_with({{44, 0.44f}, {45, 1.0f}, {46, 0.44f}}));
    EXPECT_FALSE(d->bands[45].peakHistory[2]);
    EXPECT_TRUE(d->bands[45].peakHistory[1]);
}

TEST(TS107Tick, EdgeBandsNeverPeak) {
    auto d = detector();
    d->harmonicFilter = false;
    d->SetAutoTune(false);
    for (int i = 0; i < 5; ++i) tick_with(*d, energies_with({{0, 1.0f}, {87, 1.0f}}));
    EXPECT_TRUE(sounding_bands(*d).empty());
    EXPECT_FALSE(d->bands[0].peakHistory[2]);
    EXPECT_FALSE(d->bands[87].peakHistory[2]);
}

TEST(TS107Tick, SoundingStartsAtTheThirdPeakAndEndsAtTheThirdMiss) {
    auto d = detector();
    d->harmonicFilter = false;
    d->SetAutoTune(false);
    const auto peak = energies_with({{50, 1.0f}});
    const auto none = energies_with({});
    const bool expected_on[] = {false, false, true, true, true, true, false};
    for (int t = 0; t < 7; ++t) {
        tick_with(*d, t < 4 ? peak : none);
        EXPECT_EQ(d->sounding[50], expected_on[t]) << "tick " << t;
    }
}

struct TuningCase {
    float tuning;
    float lower, upper;  // neighbour energies of a single peak of energy 1
    float expected;      // tuning after the tick
    bool redesigned;
};

class TS107TuningStep : public ::testing::TestWithParam<TuningCase> {};

TEST_P(TS107TuningStep, MovesByTwoPercentOfTheLeanAndWraps) {
    const TuningCase& c = GetParam();
    auto d = detector();
    d->harmonicFilter = false;
    d->peakFactor = 3.0f;
    d->tuning = c.tuning;
    d->tuneLowerSum = d->tuneCentreSum = d->tuneUpperSum = 0;
    d->tuneUpdatesLeft = 5;
    const float coefficientBefore = d->bands[10].a12;
    tick_with(*d, energies_with({{29, c.lower}, {30, 1.0f}, {31, c.upper}}));
    // The sums are formed from this tick alone, so d = sqrt(U) - sqrt(L).
    EXPECT_EQ(d->tuneCentreSum, 1.0f);
    EXPECT_NEAR(d->tuning, c.expected, 2e-7f);
    // Exactly: the step is formed in double precision from the float lean,
    // rounded to a float, then wrapped in float.
    const float lean = std::sqrt(c.upper) - std::sqrt(c.lower);
    float t = static_cast<float>(c.tuning + 0.02 * lean);
    if (t > 0.75f) t -= 1.0f;
    if (t < -0.75f) t += 1.0f;
    if (c.redesigned) {
        EXPECT_EQ(d->tuning, t);
    }
    EXPECT_EQ(d->tuneUpdatesLeft, 4);
    auto fresh = detector();
    // Unless the step redesigned them, the bands keep the design made at construction.
    fresh->DesignFilters(0.02f, c.redesigned ? d->tuning : 0.0f);
    if (c.redesigned) {
        EXPECT_NE(d->bands[10].a12, coefficientBefore);
    } else {
        EXPECT_EQ(d->bands[10].a12, coefficientBefore);
    }
    // All bands are designed for the tuning now in force.
    for (int j = 0; j < ts107_bands; ++j) {
        EXPECT_EQ(d->bands[j].a12, fresh->bands[j].a12) << j;
        EXPECT_EQ(d->CosKernel(j, 5), fresh->CosKernel(j, 5)) << j;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TS107TuningStep,
                         ::testing::Values(
                             // d = 1 from 0.74: 0.76 wraps to -0.24
                             TuningCase{0.74f, 0.0f, 1.0f, -0.24f, true},
                             // d = -sqrt(0.999) from -0.74 (a lower neighbour of 1 would
                             // take the peak itself): -0.75999 wraps to 0.24001
                             TuningCase{-0.74f, 0.999f, 0.0f, 0.2400100f, true},
                             // d = 0.05 (0.3 - 0.25): up by 0.001
                             TuningCase{0.0f, 0.0625f, 0.09f, 0.001f, true},
                             // d = -0.05: down by 0.001
                             TuningCase{0.0f, 0.09f, 0.0625f, -0.001f, true},
                             // d = 0.005 is inside the dead zone
                             TuningCase{0.2f, 0.0625f, 0.065025f, 0.2f, false}));

TEST(TS107Tick, TicksWithoutPeaksLeaveTheTuningMeasurementAlone) {
    for (float level : {0.0f, 0.5f}) {
        auto d = detector();
        d->tuneUpdatesLeft = 3;
        const float lower = d->tuneLowerSum, centre = d->tuneCentreSum, upper = d->tuneUpperSum;
        tick_with(*d, std::vector<float>(ts107_bands, level));  // equal energies: nothing rises
        EXPECT_EQ(d->tuneLowerSum, lower);
        EXPECT_EQ(d->tuneCentreSum, centre);
        EXPECT_EQ(d->tuneUpperSum, upper);
        EXPECT_EQ(d->tuneUpdatesLeft, 3);
        EXPECT_EQ(d->tuning, 0.0f);
    }
}

TEST(TS107Tick, UpdatesLeftNeverGoesBelowZero) {
    auto d = detector();
    d->harmonicFilter = false;
    tick_with(*d, energies_with({{30, 1.0f}}));
    EXPECT_EQ(d->tuneUpdatesLeft, 0);
}

TEST(TS107Tick, AdaptiveLevelOnSilenceFallsToTheFloor) {
    auto d = detector();
    d->SetRelativeThreshold(0.3f);
    tick_with(*d, std::vector<float>(ts107_bands, 0.0f));
    EXPECT_EQ(d->referenceLevel, 0.00001f);
    EXPECT_EQ(d->levelThreshold, 0.00001f * (0.3f * 0.3f) * 0.00001f);
}

TEST(TS107Tick, LevelThresholdClearsQuietPeaks) {
    auto d = detector();
    d->harmonicFilter = false;
    d->SetAutoTune(false);
    // Loudest amplitude 1: threshold (0.2 x 1)^2 = 0.04 on the levels.
    const auto e = energies_with({{20, 1.0f}, {40, 0.039f}, {60, 0.041f}});
    tick_with(*d, e);
    EXPECT_TRUE(d->bands[20].peakHistory[2]);
    EXPECT_FALSE(d->bands[40].peakHistory[2]);
    EXPECT_TRUE(d->bands[60].peakHistory[2]);

    // With fixed levels the threshold is what the setters made.
    d->SetAdaptiveLevel(false);
    d->SetReferenceLevel(0.1f);  // threshold 0.0004
    tick_with(*d, e);
    EXPECT_TRUE(d->bands[40].peakHistory[2]);
    EXPECT_EQ(d->referenceLevel, 0.1f);
}

TEST(TS107Tick, MonophonicKeepsOnlyTheLowestSoundingBand) {
    auto d = detector();
    d->harmonicFilter = false;
    d->SetAutoTune(false);
    d->SetMonophonic(true);
    const auto e = energies_with({{20, 1.0f}, {40, 1.0f}});
    for (int t = 0; t < 3; ++t) tick_with(*d, e);
    EXPECT_EQ(sounding_bands(*d), std::vector<int>{20});
    // Band 40 is set again by the hysteresis and cleared again.
    tick_with(*d, e);
    EXPECT_EQ(sounding_bands(*d), std::vector<int>{20});
    EXPECT_EQ(d->bands[40].lastEnergy, 1.0f);
}

TEST(TS107Tick, MonophonicDipEndsTheNote) {
    auto d = detector();
    d->harmonicFilter = false;
    d->SetAutoTune(false);
    d->SetMonophonic(true);
    for (int t = 0; t < 4; ++t) tick_with(*d, energies_with({{20, 1.0f}}));
    ASSERT_TRUE(d->sounding[20]);
    tick_with(*d, energies_with({{20, 0.2f}}));  // still a peak, but a dip
    EXPECT_TRUE(d->sounding[20]);
    // p = 1, q = 0.2, e = 1: (p + e - 2q) = 1.6 > dipRatio x 2.4
    tick_with(*d, energies_with({{20, 1.0f}}));
    EXPECT_FALSE(d->sounding[20]);
}

TEST(TS107Tick, MonophonicHistoryStartsAfterSwitchingOn) {
    auto d = detector();
    d->harmonicFilter = false;
    d->SetAutoTune(false);
    for (int t = 0; t < 4; ++t) tick_with(*d, energies_with({{20, 1.0f}}));
    // Off: the history does not advance.
    EXPECT_EQ(d->bands[20].lastEnergy, 0.0f);
    d->SetMonophonic(true);
    // The first two ticks after switching on have a zero in the history, so
    // q < p cannot hold and no dip fires.
    tick_with(*d, energies_with({{20, 0.2f}}));
    EXPECT_TRUE(d->sounding[20]);
    tick_with(*d, energies_with({{20, 1.0f}}));
    EXPECT_TRUE(d->sounding[20]);
}

// ---- Whole runs on signals

TEST(TS107Signals, FullScaleSineOnBand45Settles) {
    auto d = detector();
    d->SetAutoTune(false);
    struct Watch : INoteHandler {
        TRealTimeTS107* d = nullptr;
        int tick = 0, firstPeak = -1, firstSounding = -1;
        bool neighbourPeaked = false, peakLost = false;
        void OnTick() override {
            neighbourPeaked |= d->bands[44].peakHistory[2] || d->bands[46].peakHistory[2];
            if (firstPeak < 0 && d->bands[45].peakHistory[2]) firstPeak = tick;
            if (firstPeak >= 0 && !d->bands[45].peakHistory[2]) peakLost = true;
            if (firstSounding < 0 && d->sounding[45]) firstSounding = tick;
            ++tick;
        }
    } watch;
    watch.d = d.get();
    d->noteHandler = &watch;
    feed(*d, testsig::sine(440.0, 0.5));
    // Settled energies: about 4 on the band, about 0.43 on each neighbour,
    // within a few hundredths of a second.
    EXPECT_NEAR(d->energy[45], 4.0f, 0.03f);
    EXPECT_NEAR(d->energy[44], 0.43f, 0.01f);
    EXPECT_NEAR(d->energy[46], 0.43f, 0.01f);
    EXPECT_GE(watch.firstPeak, 0);
    EXPECT_LE(watch.firstPeak, 3);
    EXPECT_FALSE(watch.peakLost);
    EXPECT_FALSE(watch.neighbourPeaked);
    // Sounding from the third consecutive peak tick on.
    EXPECT_EQ(watch.firstSounding, watch.firstPeak + 2);
}

struct SineCase {
    const char* name;
    bool filter;
    bool monophonic;
    float level;  // level of band 45 at the end, within 2 %
};

class TS107Sine440 : public ::testing::TestWithParam<SineCase> {};

TEST_P(TS107Sine440, LightsBand45Only) {
    const SineCase& c = GetParam();
    auto d = detector();
    d->harmonicFilter = c.filter;
    d->SetMonophonic(c.monophonic);
    // A whole number of ticks, so that the energies are those of the last tick.
    feed(*d, testsig::sine(440.0, 22000.0 / 22050.0));
    ASSERT_EQ(d->tickCountdown, d->tickReload);
    EXPECT_EQ(sounding_bands(*d), std::vector<int>{45});
    // Without the filter the level is the band's energy; the filter caps a
    // tone without harmonics by its silent 2nd harmonic and lowers it further
    // in the fit (here to about 6 % of the energy).
    EXPECT_NEAR(d->levels[45], c.level, 0.02f * c.level);
    if (!c.filter) {
        EXPECT_EQ(d->levels[45], d->energy[45]);
    }
    EXPECT_NEAR(d->tuning, 0.0f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Modes, TS107Sine440,
                         ::testing::Values(SineCase{"FilterOn", true, false, 0.247f},
                                           SineCase{"FilterOff", false, false, 3.99f},
                                           SineCase{"Monophonic", false, true, 3.99f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Keys 44 and 47 with harmonics in the template's proportions are bands 20
// and 23, their harmonics bands 32, 39, 44 and 35, 42, 47.
TEST(TS107Signals, HarmonicFilterLeavesOnlyTheFundamentals) {
    auto d = detector();
    feed(*d, testsig::notes_with_harmonics({44, 47}, 1.0));
    EXPECT_EQ(sounding_bands(*d), (std::vector<int>{20, 23}));
}

TEST(TS107Signals, WithoutTheFilterTheHarmonicsSoundToo) {
    auto d = detector();
    d->harmonicFilter = false;
    feed(*d, testsig::notes_with_harmonics({44, 47}, 1.0));
    EXPECT_EQ(sounding_bands(*d), (std::vector<int>{20, 23, 32, 35, 39, 42, 44, 47}));
}

TEST(TS107Signals, SilenceGivesNothing) {
    auto d = detector();
    feed(*d, testsig::silence(1.0));
    EXPECT_TRUE(sounding_bands(*d).empty());
    for (int j = 0; j < ts107_bands; ++j) {
        EXPECT_EQ(d->energy[j], 0.0f);
        EXPECT_EQ(d->levels[j], 0.0f);
    }
    EXPECT_EQ(d->referenceLevel, 0.00001f);
    EXPECT_EQ(d->tuning, 0.0f);
}

TEST(TS107Signals, DetunedSineSettlesTheTuning) {
    const Samples sharp = testsig::sine(440.0 * std::pow(2.0, 0.3 / 12.0), 3.0);
    auto on = detector();
    feed(*on, sharp);
    // The tuning moves by 2 % of the measured lean per tick and settles
    // within the dead zone of the measurement.
    EXPECT_NEAR(on->tuning, 0.3f, 0.05f);
    EXPECT_EQ(sounding_bands(*on), std::vector<int>{45});

    auto off = detector();
    off->SetAutoTune(false);
    feed(*off, sharp);
    EXPECT_EQ(off->tuning, 0.0f);
}

}  // namespace
