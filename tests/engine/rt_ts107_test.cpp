// Construction, design and settings of the resonator note detector.
#include "engine/rt_ts107.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

std::unique_ptr<TRealTimeTS107> detector_at_22050() { return std::make_unique<TRealTimeTS107>(22050, 45); }

TEST(RealTimeTS107, TimingAt22050TruncatesToWholeSamples) {
    auto d = detector_at_22050();
    EXPECT_EQ(d->bandCount, 88);
    EXPECT_EQ(d->sampleRate, 22050);
    EXPECT_EQ(d->referenceBand, 45);
    EXPECT_EQ(d->blockLength, 22);
    EXPECT_EQ(d->tickLength, 220);  // 220, not 220.5
    EXPECT_EQ(d->tickReload, 220);
    EXPECT_EQ(d->blockCountdown, 22);
    EXPECT_EQ(d->tickCountdown, 220);
}

TEST(RealTimeTS107, DerivedConstantsAt22050MatchThePrintedValues) {
    auto d = detector_at_22050();
    // The printed constants carry seven or more significant digits; each
    // field is compared to within one unit of its last printed digit.
    EXPECT_NEAR(d->blockSmoothing, 0.9092783f, 1e-7f);
    EXPECT_NEAR(d->tickSmoothing, 0.9524838f, 1e-7f);
    EXPECT_NEAR(d->tuneSumStart, 21.04544f, 1e-5f);
    EXPECT_NEAR(d->omegaA440, 0.1253787544, 1e-10);
    EXPECT_NEAR(d->dipFactor, 0.8442059f, 1e-7f);
    EXPECT_DOUBLE_EQ(d->inputScale, std::sqrt(1.0 - d->blockSmoothing) / 16383.0);
    // The start value of the centre sum is formed from the float smoothing:
    // from the exact quotient it would be 21.045454.
    EXPECT_EQ(d->tuneSumStart, static_cast<float>(1.0 / (1.0 - d->tickSmoothing)));
}

TEST(RealTimeTS107, BandCentresRunFromC1ToDSharp8) {
    auto d = detector_at_22050();
    EXPECT_EQ(d->blockLength - 1, 21);  // kernel entries
    // The centre in Hz, from the band's angular frequency (dipRatio / dipFactor).
    auto centre = [&](int band) { return d->bands[band].dipRatio / d->dipFactor / d->omegaA440 * 440.0; };
    EXPECT_NEAR(centre(0), 32.70, 0.005);
    EXPECT_NEAR(centre(45), 440.0, 0.0001);
    EXPECT_NEAR(centre(87), 4978.03, 0.01);
}

TEST(RealTimeTS107, ResonanceOfABandIsAtItsCentre) {
    // Steady sines around 440 Hz: band 45's settled energy is largest for the
    // one on its centre, and about 4 there.
    float best = 0;
    double bestFrequency = 0;
    for (int cents = -20; cents <= 20; cents += 2) {
        const double f = 440.0 * std::pow(2.0, cents / 1200.0);
        auto d = detector_at_22050();
        d->SetAutoTune(false);
        for (int i = 0; i < 6615; ++i) d->ProcessSample(static_cast<int32_t>(std::lround(32767.0 * std::sin(2 * M_PI * f * i / 22050))));
        if (d->energy[45] > best) {
            best = d->energy[45];
            bestFrequency = f;
        }
    }
    EXPECT_NEAR(bestFrequency, 440.0, 0.6);  // within 2 cents
    EXPECT_NEAR(best, 4.0f, 0.05f);
}

TEST(RealTimeTS107, StartsWithTheDefaultSettings) {
    auto d = detector_at_22050();
    EXPECT_EQ(d->noteHandler, nullptr);
    EXPECT_TRUE(d->autoTune);
    EXPECT_TRUE(d->adaptiveLevel);
    EXPECT_TRUE(d->harmonicFilter);
    EXPECT_FALSE(d->monophonic);
    EXPECT_EQ(d->soundingOut, d->sounding);
    EXPECT_EQ(d->levelsOut, d->levels);
    const int32_t weights[4] = {1000, 750, 500, 250};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(d->harmonicWeights[k], weights[k]);
    EXPECT_EQ(d->peakMix, 0.5f);
    EXPECT_EQ(d->referenceLevel, 1.0f);
    EXPECT_EQ(d->relativeThreshold, 0.2f);
    EXPECT_EQ(d->relativeThresholdSq, 0.2f * 0.2f);
    EXPECT_EQ(d->bandwidth, 0.02f);
    EXPECT_EQ(d->tuning, 0.0f);
    EXPECT_EQ(d->tuneUpdatesLeft, 0);
    EXPECT_NEAR(d->peakFactor, 0.8696095f, 1e-7f);
    // Set even though the first tick replaces it while adaptive levels are on.
    EXPECT_EQ(d->levelThreshold, 0.2f * 0.2f * 1.0f * 1.0f);
    EXPECT_EQ(d->tuneCentreSum, d->tuneSumStart);
    EXPECT_EQ(d->tuneLowerSum, d->tuneSumStart * 0.5f * d->peakFactor);
    EXPECT_EQ(d->tuneUpperSum, d->tuneLowerSum);
    for (int j = 0; j < ts107_bands; ++j) {
        EXPECT_EQ(d->energy[j], 0.0f);
        EXPECT_FALSE(d->sounding[j]);
        EXPECT_FALSE(d->bands[j].rising);
        EXPECT_EQ(d->AccCos(j), 0);
        EXPECT_EQ(d->AccSin(j), 0);
    }
}

TEST(RealTimeTS107, EveryFieldIsSetByTheConstructor) {
    // Two detectors built over storage filled with different garbage must be
    // identical byte for byte in every value field.
    alignas(TRealTimeTS107) unsigned char a[sizeof(TRealTimeTS107)];
    alignas(TRealTimeTS107) unsigned char b[sizeof(TRealTimeTS107)];
    std::memset(a, 0x00, sizeof a);
    std::memset(b, 0xA5, sizeof b);
    auto* da = new (a) TRealTimeTS107(22050, 45);
    auto* db = new (b) TRealTimeTS107(22050, 45);
    auto same = [&](const void* fa, const void* fb, size_t n) {
        return std::memcmp(fa, fb, n) == 0;
    };
    EXPECT_TRUE(same(&da->levelThreshold, &db->levelThreshold, sizeof(float)));
    EXPECT_TRUE(same(&da->peakFactor, &db->peakFactor, sizeof(float)));
    EXPECT_TRUE(same(&da->dipFactor, &db->dipFactor, sizeof(float)));
    EXPECT_TRUE(same(da->harmonicBound, db->harmonicBound, sizeof da->harmonicBound));
    EXPECT_TRUE(same(da->harmonicProjection, db->harmonicProjection, sizeof da->harmonicProjection));
    EXPECT_TRUE(same(da->amplitude, db->amplitude, sizeof da->amplitude));
    EXPECT_TRUE(same(da->levels, db->levels, sizeof da->levels));
    EXPECT_TRUE(same(da->correlation, db->correlation, sizeof da->correlation));
    EXPECT_TRUE(same(da->lagZeroWeight, db->lagZeroWeight, sizeof da->lagZeroWeight));
    for (int j = 0; j < ts107_bands; ++j) {
        const TS107Band& x = da->bands[j];
        const TS107Band& y = db->bands[j];
        EXPECT_EQ(x.rising, y.rising);
        EXPECT_TRUE(same(&x.x, &y.x, sizeof(float) * 10)) << j;
        EXPECT_TRUE(same(&x.dipRatio, &y.dipRatio, sizeof(float))) << j;
        EXPECT_TRUE(same(x.peakHistory, y.peakHistory, sizeof x.peakHistory)) << j;
    }
    da->~TRealTimeTS107();
    db->~TRealTimeTS107();
}

TEST(RealTimeTS107, RefusesSampleRatesTooLowForABlock) {
    for (int32_t rate : {1999, 1000, 1, 0, -22050}) {
        try {
            TRealTimeTS107 d(rate, 45);
            ADD_FAILURE() << rate;
        } catch (const char* text) {
            EXPECT_STREQ(text, "Sample rate too low for note detection");
        }
    }
    TRealTimeTS107 lowest(2000, 45);
    EXPECT_EQ(lowest.blockLength, 2);
    EXPECT_EQ(lowest.tickLength, 20);
    EXPECT_NE(lowest.SinKernel(45, 0), 0);
}

TEST(RealTimeTS107, SetPeakFactorFollowsTheBandwidth) {
    auto d = detector_at_22050();
    d->SetPeakFactor(0.06f, 0.5f);
    EXPECT_NEAR(d->peakFactor, 1.4625255f, 1e-7f);
    d->SetPeakFactor(0.02f, 0.5f);
    EXPECT_NEAR(d->peakFactor, 0.8696095f, 1e-7f);
}

TEST(RealTimeTS107, SetBandwidthRedesignsAndSetsThePeakFactor) {
    auto d = detector_at_22050();
    d->SetBandwidth(0.06f);
    EXPECT_EQ(d->bandwidth, 0.06f);
    EXPECT_NEAR(d->peakFactor, 1.4625255f, 1e-7f);
    auto e = detector_at_22050();
    e->DesignFilters(0.06f, 0);
    for (int j = 0; j < ts107_bands; ++j) {
        EXPECT_EQ(d->bands[j].a11, e->bands[j].a11);
        EXPECT_EQ(d->CosKernel(j, 3), e->CosKernel(j, 3));
    }
}

// The kernels are scaled so that a block of full-scale samples (32767) fits
// in int32: the sum of the magnitudes of a band's block weights, times 32767,
// stays at or below 2^31 - 1.
TEST(RealTimeTS107, KernelsCannotOverflowTheCorrelations) {
    for (float tuning : {0.0f, 0.75f, -0.75f}) {
        auto d = detector_at_22050();
        d->DesignFilters(0.02f, tuning);
        for (int j = 0; j < ts107_bands; ++j) {
            int64_t sumC = d->lagZeroWeight[j], sumS = 0;
            for (int k = 0; k < d->blockLength - 1; ++k) {
                sumC += std::llabs(d->CosKernel(j, k));
                sumS += std::llabs(d->SinKernel(j, k));
            }
            EXPECT_LE(sumC * 32767, INT32_MAX) << j;
            EXPECT_LE(sumS * 32767, INT32_MAX) << j;
            // ...and use most of the range (truncation loses at most one per entry).
            EXPECT_GT((sumC + 22) * 32767, INT32_MAX) << j;
            EXPECT_GT((sumS + 22) * 32767, INT32_MAX) << j;
        }
    }
}

TEST(RealTimeTS107, KernelOfBand45IsTheDampedResponseAt440Hz) {
    auto d = detector_at_22050();
    // Band 45 at tuning 0 is centred on 440 Hz: entry k is the resonator's
    // response k + 1 samples after an impulse, rho^(k+1) (cos, sin)((k+1) theta)
    // with rho = exp(-b omega) and theta = h omega, scaled to int32. The cosine
    // scale is the last sample's weight, so the ratio shows the response; the
    // sine kernel is compared with its own entry 0.
    const double b = 0.02f;
    const double e = 2.0 * std::sqrt(b * b + 1.0033401916124) - (b * b + 1.0);
    const double omega = d->omegaA440;
    const double rho = std::exp(-b * omega);
    const double theta = std::sqrt(e) * omega;
    for (int k = 0; k < d->blockLength - 1; ++k) {
        const double cosine = std::pow(rho, k + 1) * std::cos((k + 1) * theta);
        const double sine = std::pow(rho, k) * std::sin((k + 1) * theta) / std::sin(theta);
        // Truncation to integers costs less than one unit in each entry, and
        // in the divisor (the cosine scale is about 5000, sine entry 0 about 550).
        const double unitC = 1.0 / d->lagZeroWeight[45];
        const double unitS = 1.0 / d->SinKernel(45, 0);
        EXPECT_NEAR(static_cast<double>(d->CosKernel(45, k)) * unitC, cosine, unitC * (1 + std::fabs(cosine))) << k;
        EXPECT_NEAR(static_cast<double>(d->SinKernel(45, k)) * unitS, sine, unitS * (1 + std::fabs(sine))) << k;
    }
    EXPECT_NEAR(d->bands[45].dipRatio, d->dipFactor * d->omegaA440, 1e-7);
    // One semitone up the centre is 2^(1/12) higher.
    EXPECT_NEAR(d->bands[46].dipRatio / d->bands[45].dipRatio, std::pow(2.0, 1.0 / 12.0), 1e-6);
}

TEST(RealTimeTS107, TuningShiftsEveryBandCentre) {
    auto up = detector_at_22050();
    up->DesignFilters(0.02f, 1.0f);
    auto plain = detector_at_22050();
    // A whole semitone of tuning puts band j where band j + 1 stood.
    for (int j = 0; j + 1 < ts107_bands; ++j)
        EXPECT_NEAR(up->bands[j].dipRatio, plain->bands[j + 1].dipRatio, 1e-6f * plain->bands[j + 1].dipRatio);

    // The band offset and the tuning are added in double precision, not as
    // floats: (i - 45) + 0.3f exactly.
    auto sharp = detector_at_22050();
    sharp->DesignFilters(0.02f, 0.3f);
    for (int j = 0; j < ts107_bands; ++j) {
        const double omega = std::exp((static_cast<double>(j - 45) + static_cast<double>(0.3f)) * 0.057762265046662) *
                             sharp->omegaA440;
        EXPECT_EQ(sharp->bands[j].dipRatio, static_cast<float>(sharp->dipFactor * omega)) << j;
    }
}

TEST(RealTimeTS107, HarmonicWeightsAreStoredRawAndComputedClamped) {
    auto d = detector_at_22050();
    d->SetHarmonicWeights(0, -5, 500, 250);
    EXPECT_EQ(d->harmonicWeights[0], 0);
    EXPECT_EQ(d->harmonicWeights[1], -5);
    EXPECT_EQ(d->harmonicWeights[2], 500);
    EXPECT_EQ(d->harmonicWeights[3], 250);
    EXPECT_EQ(d->harmonic.boundSlack[0], 1.0f);    // g = 0
    EXPECT_EQ(d->harmonic.boundSlack[1], -499.0f);  // p = 500
    EXPECT_EQ(d->harmonic.boundSlack[2], -249.0f);  // q = 250
}

TEST(RealTimeTS107, ThresholdSettersMoveTheLevelOnlyWithoutAdaptiveLevel) {
    auto d = detector_at_22050();
    const float before = d->levelThreshold;
    d->SetRelativeThreshold(0.3f);  // adaptive: the next tick sets the threshold
    EXPECT_EQ(d->levelThreshold, before);
    EXPECT_EQ(d->relativeThresholdSq, 0.3f * 0.3f);
    d->SetReferenceLevel(2.0f);
    EXPECT_EQ(d->levelThreshold, before);

    d->SetAdaptiveLevel(false);
    EXPECT_EQ(d->levelThreshold, 0.3f * 0.3f * 2.0f * 2.0f);
    d->SetReferenceLevel(0.5f);
    EXPECT_EQ(d->levelThreshold, 0.5f * (0.3f * 0.3f * 0.5f));
    d->SetRelativeThreshold(0.1f);
    EXPECT_EQ(d->levelThreshold, 0.5f * ((0.1f * 0.1f) * 0.5f));
}

TEST(RealTimeTS107, AutoTuneResetsTheSumsOnlyWhenSwitchedOn) {
    auto d = detector_at_22050();
    d->tuneCentreSum = 3.0f;
    d->SetAutoTune(true);  // already on
    EXPECT_EQ(d->tuneCentreSum, 3.0f);
    d->SetAutoTune(false);
    EXPECT_FALSE(d->autoTune);
    EXPECT_EQ(d->tuneCentreSum, 3.0f);
    d->SetAutoTune(true);
    EXPECT_EQ(d->tuneCentreSum, d->tuneSumStart);
}

TEST(RealTimeTS107, MonophonicClearsTheEnergyHistory) {
    auto d = detector_at_22050();
    d->bands[20].prevEnergy = 1.0f;
    d->bands[20].lastEnergy = 2.0f;
    d->SetMonophonic(false);
    EXPECT_EQ(d->bands[20].lastEnergy, 2.0f);
    d->SetMonophonic(true);
    EXPECT_TRUE(d->monophonic);
    EXPECT_EQ(d->bands[20].prevEnergy, 0.0f);
    EXPECT_EQ(d->bands[20].lastEnergy, 0.0f);
}

TEST(RealTimeTS107, ClearBandsKeepsTuningAndSumsResetAlsoRestartsTheSums) {
    auto d = detector_at_22050();
    for (int i = 0; i < 500; ++i) d->ProcessSample(i % 7 == 0 ? 20000 : -3000);
    d->tuning = 0.3f;
    d->tuneLowerSum = 1.0f;
    d->tuneCentreSum = 2.0f;
    d->tuneUpperSum = 3.0f;
    d->sounding[10] = true;
    d->bands[10].peakHistory[1] = true;
    d->ClearBands();
    EXPECT_EQ(d->tuning, 0.3f);
    EXPECT_EQ(d->tuneLowerSum, 1.0f);
    EXPECT_EQ(d->tuneCentreSum, 2.0f);
    EXPECT_EQ(d->tuneUpperSum, 3.0f);
    EXPECT_EQ(d->blockCountdown, 22);
    EXPECT_EQ(d->tickCountdown, 220);
    for (int j = 0; j < ts107_bands; ++j) {
        EXPECT_EQ(d->energy[j], 0.0f);
        EXPECT_EQ(d->bands[j].x, 0.0f);
        EXPECT_EQ(d->AccCos(j), 0);
        EXPECT_FALSE(d->sounding[j]);
        EXPECT_FALSE(d->bands[j].peakHistory[1]);
    }
    d->Reset();
    EXPECT_EQ(d->tuning, 0.3f);
    EXPECT_EQ(d->tuneCentreSum, d->tuneSumStart);
}

TEST(RealTimeTS107, ProcessTakesLittleEndianSamplesAndIgnoresAnOddByte) {
    const int16_t samples[5] = {1000, -2000, 32767, -32768, 5};
    auto direct = detector_at_22050();
    for (int16_t s : samples) direct->ProcessSample(s);
    auto buffered = detector_at_22050();
    unsigned char bytes[11];
    std::memcpy(bytes, samples, sizeof samples);
    bytes[10] = 0x7F;
    buffered->Process(bytes, sizeof bytes);
    EXPECT_EQ(buffered->blockCountdown, direct->blockCountdown);
    for (int j = 0; j < ts107_bands; ++j) {
        EXPECT_EQ(buffered->AccCos(j), direct->AccCos(j));
        EXPECT_EQ(buffered->AccSin(j), direct->AccSin(j));
    }
    // Through the interface too.
    INoteDetector& asDetector = *buffered;
    asDetector.Process(bytes, 1);  // half a sample: nothing
    EXPECT_EQ(buffered->blockCountdown, direct->blockCountdown);
}

}  // namespace
