/*
 * Constructs and configures TRealTimeTS107. The constructor derives the block and tick lengths and
 * the smoothing factors from the sample rate, allocates the kernel rows, then designs the filters
 * and applies the default settings. DesignFilters turns bandwidth and tuning into each band's
 * integer kernels, lag-zero weight and float block transition. The setters keep derived values
 * (peakFactor, the harmonic coefficients, levelThreshold) in step with their inputs. In the
 * constructor, inputScale and dipFactor are set before DesignFilters reads them, and peakFactor
 * before ResetAverages seeds the tuning sums from it.
 */
#include "engine/rt_ts107.h"

#include <cmath>
#include <cstring>

namespace {

// Below this a block (sampleRate / 1000 samples) would hold fewer than two
// samples and the kernels would be empty.
constexpr int32_t lowest_sample_rate = 2000;

constexpr double two_pi_440 = 2764.601535159024;
constexpr double semitone_log = 0.057762265046662;  // ln 2 / 12
constexpr double dip_constant = 0.00013911663;

// This runs in the initialiser list, so a too-low rate throws a string literal before anything is
// allocated.
int32_t checked_rate(int32_t rate) {
    if (rate < lowest_sample_rate) throw "Sample rate too low for note detection";
    return rate;
}

}  // namespace

// Integer division sets the lengths: at 44100 Hz blockLength is 44 and tickLength and tickReload
// are 441. soundingOut and levelsOut point at the object's own arrays.
TRealTimeTS107::TRealTimeTS107(int32_t rate, int32_t reference)
    : bandCount(ts107_bands),
      sampleRate(checked_rate(rate)),
      tickLength(rate / 100),
      referenceBand(reference),
      soundingOut(sounding),
      levelsOut(levels),
      noteHandler(nullptr),
      dipFactor(0),
      autoTune(true),
      adaptiveLevel(true),
      harmonicFilter(true),
      monophonic(false),
      harmonicWeights{0, 0, 0, 0},
      peakMix(0.5f),
      referenceLevel(1.0f),
      relativeThreshold(0.2f),
      relativeThresholdSq(0.2f * 0.2f),
      tuneLowerSum(0),
      tuneCentreSum(0),
      tuneUpperSum(0),
      tuneSumStart(0),
      tuneUpdatesLeft(0),
      bandwidth(0.02f),
      tuning(0),
      energy{},
      amplitude{},
      levels{},
      sounding{},
      harmonicBound{},
      harmonicProjection{},
      harmonic{},
      blockCountdown(0),
      tickCountdown(0),
      blockLength(rate / 1000),
      tickReload(rate / 100),
      blockSmoothing(0),
      tickSmoothing(0),
      omegaA440(0),
      inputScale(0),
      peakFactor(0),
      levelThreshold(0),
      correlation{},
      lagZeroWeight{} {
    const int32_t N = blockLength;
    const int32_t T = tickReload;
    const double R = sampleRate;
    // At 44100 Hz, blockSmoothing = 0.01 / (0.01 + 44/44100) ≈ 0.909 and tickSmoothing = 0.2 /
    // 0.21 ≈ 0.952: per-step decays with time constants of 0.01 s and 0.2 s.
    blockSmoothing = static_cast<float>(0.01 / (0.01 + N / R));
    tickSmoothing = static_cast<float>(0.2 / (0.2 + T / R));
    // 1 / (1 − beta) is the settled value of a sum s = 1 + beta·s, about 21 at 44100 Hz.
    tuneSumStart = static_cast<float>(1.0 / (1.0 - tickSmoothing));
    omegaA440 = two_pi_440 / R;
    // Squaring sqrt(1 − blockSmoothing) cancels the smoothed energy's settled gain of 1 / (1 −
    // blockSmoothing).
    inputScale = std::sqrt(1.0 - blockSmoothing) / 16383.0;
    dipFactor = static_cast<float>(T * dip_constant * T * omegaA440);

    // There are N − 1 kernel rows of 176 lanes each; the two scratch arrays hold one band's
    // kernels while DesignFilters scales them.
    kernels = std::make_unique<int32_t[]>(static_cast<size_t>(N - 1) * ts107_correlation_lanes);
    scratchCos = std::make_unique<double[]>(N - 1);
    scratchSin = std::make_unique<double[]>(N - 1);

    DesignFilters(bandwidth, tuning);
    SetPeakFactor(bandwidth, peakMix);
    SetHarmonicWeights(1000, 750, 500, 250);
    SetReferenceLevel(1.0f);
    SetRelativeThreshold(0.2f);
    // With adaptive levels on the setters above leave the threshold alone and
    // the first tick replaces it; until then it holds the fixed-level value.
    levelThreshold = relativeThresholdSq * referenceLevel * referenceLevel;
    ClearBands();
    ResetAverages();
    tuneUpdatesLeft = 0;
}

TRealTimeTS107::~TRealTimeTS107() = default;

// An odd final byte is ignored; memcpy reads each pair in host byte order, without needing
// alignment.
void TRealTimeTS107::Process(const void* data, uint32_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (uint32_t i = 0; i < bytes / 2; ++i) {
        int16_t s;
        std::memcpy(&s, p + 2 * i, sizeof s);
        ProcessSample(s);
    }
}

void TRealTimeTS107::Reset() {
    ClearBands();
    ResetAverages();
}

// Resetting both countdowns makes the next sample start a fresh block and a fresh tick.
// Coefficients, tuning and settings are left as they are.
void TRealTimeTS107::ClearBands() {
    blockCountdown = blockLength;
    tickCountdown = tickReload;
    for (int j = 0; j < ts107_bands; ++j) {
        TS107Band& band = bands[j];
        band.x = band.y = 0;
        band.prevEnergy = band.lastEnergy = 0;
        band.peakHistory[0] = band.peakHistory[1] = band.peakHistory[2] = false;
        energy[j] = amplitude[j] = levels[j] = 0;
        sounding[j] = false;
    }
    std::memset(correlation, 0, sizeof correlation);
}

// A neutral start: the settled centre sum for a centre energy of 1 per tick, and side sums of half
// of peakFactor each. Equal side sums make d in FollowTuning start at 0.
void TRealTimeTS107::ResetAverages() {
    tuneCentreSum = tuneSumStart;
    tuneLowerSum = tuneUpperSum = tuneSumStart * 0.5f * peakFactor;
}

void TRealTimeTS107::SetAutoTune(bool on) {
    // Only a change from off to on re-seeds the sums; switching on while already on keeps them.
    if (!autoTune && on) ResetAverages();
    autoTune = on;
}

// While adaptive, UpdateLevels overwrites referenceLevel at every tick, so the fixed threshold
// here uses the last loudest amplitude.
void TRealTimeTS107::SetAdaptiveLevel(bool on) {
    adaptiveLevel = on;
    if (!on) levelThreshold = relativeThresholdSq * referenceLevel * referenceLevel;
}

void TRealTimeTS107::SetMonophonic(bool on) {
    // Clears the dip history so the first monophonic ticks do not compare with energies that are
    // out of date.
    if (on)
        for (TS107Band& band : bands) band.prevEnergy = band.lastEnergy = 0;
    monophonic = on;
}

void TRealTimeTS107::SetBandwidth(float b) {
    bandwidth = b;
    // peakFactor is updated with the current mix before the redesign; band states are kept.
    SetPeakFactor(b, peakMix);
    DesignFilters(b, tuning);
}

void TRealTimeTS107::SetReferenceLevel(float v) {
    referenceLevel = v;
    if (!adaptiveLevel) levelThreshold = v * (relativeThresholdSq * v);
}

void TRealTimeTS107::SetRelativeThreshold(float v) {
    relativeThreshold = v;
    relativeThresholdSq = v * v;
    if (!adaptiveLevel) levelThreshold = referenceLevel * (relativeThresholdSq * referenceLevel);
}

void TRealTimeTS107::SetHarmonicWeights(int32_t w1, int32_t w2, int32_t w3, int32_t w4) {
    harmonicWeights[0] = w1;
    harmonicWeights[1] = w2;
    harmonicWeights[2] = w3;
    harmonicWeights[3] = w4;
    // The coefficients are derived once here rather than at every tick.
    harmonic = harmonic_coefficients(w1, w2, w3, w4);
}

void TRealTimeTS107::SetPeakFactor(float b, float mix) {
    // 0.059463 is 2^(1/12) - 1: the relative distance of neighbouring
    // semitones. Every value here, the constant too, is a float.
    float c = 0.059463f / b;
    c = 1.0f / std::sqrt(c * c + 1.0f);
    c = c + (1.0f - c) * mix;
    peakFactor = 2.0f * (c * c);
}

// The same pole design as the Sensors bank, with the bandwidth as damping and inputScale in place
// of the gain.
void TRealTimeTS107::DesignFilters(float bandwidthArg, float tuningArg) {
    const double b = bandwidthArg;
    const double d = b * b;
    const double e = 2.0 * std::sqrt(d + 1.0033401916124) - (d + 1.0);
    const double h = std::sqrt(e);
    const double l = e + d;
    const double m = l + 1.0;
    const double r = std::sqrt((m - 2.0 * h) * (m + 2.0 * h)) * inputScale / h;
    const double u = r * h / l;
    const double t = r * b / l;
    const int kernelLength = blockLength - 1;

    for (int i = 0; i < ts107_bands; ++i) {
        TS107Band& band = bands[i];
        // The band's frequency is 2^((i − referenceBand + tuning)/12) times the frequency of 440
        // Hz.
        const double omega =
            std::exp((static_cast<double>(i - referenceBand) + static_cast<double>(tuningArg)) * semitone_log) *
            omegaA440;
        band.dipRatio = static_cast<float>(dipFactor * omega);
        const double rho = std::exp(-b * omega);
        const double theta = h * omega;
        const double c1 = rho * std::cos(theta);
        const double s1 = rho * std::sin(theta);

        // Entry k: the resonator's response k + 1 samples after an impulse.
        double c = c1, s = s1;
        // The sums start with the lag-zero entries: cos 0 = 1 and sin 0 = 0.
        double sumC = 1.0, sumS = 0.0;
        for (int k = 0; k < kernelLength; ++k) {
            scratchCos[k] = c;
            scratchSin[k] = s;
            sumC += std::fabs(c);
            sumS += std::fabs(s);
            const double nc = c * c1 - s * s1;
            const double ns = c * s1 + s * c1;
            c = nc;
            s = ns;
        }
        // A block of samples of magnitude 32767 or less cannot overflow the
        // int32 correlations.
        const double scaleC = 2147483647.0 / (sumC * 32767.0);
        const double scaleS = 2147483647.0 / (sumS * 32767.0);
        // The cosine kernel's lag-zero entry is 1·scaleC. The sine kernel's lag-zero entry is 0,
        // so only the cosine one is kept.
        lagZeroWeight[i] = static_cast<int32_t>(scaleC);
        for (int k = 0; k < kernelLength; ++k) {
            // static_cast truncates toward zero. Row k holds the cosine lanes 0..87 and then the
            // sine lanes 88..175.
            kernels[k * ts107_correlation_lanes + i] = static_cast<int32_t>(scratchCos[k] * scaleC);
            kernels[k * ts107_correlation_lanes + ts107_bands + i] = static_cast<int32_t>(scratchSin[k] * scaleS);
        }

        // Over one block the state turns by N theta and shrinks by rho^N;
        // dividing by the scales undoes the integer scaling of the kernels.
        const double sp = s / h;
        const double q = b * sp;
        band.a11 = static_cast<float>(c - q);
        band.a12 = static_cast<float>(-l * sp);
        band.a21 = static_cast<float>(sp);
        band.a22 = static_cast<float>(c + q);
        // The b coefficients use the single-sample pole (c1, s1).
        band.b11 = static_cast<float>(r * s1 / scaleC);
        band.b12 = static_cast<float>(-(r * (1.0 - c1) / scaleS));
        band.b21 = static_cast<float>((u * (1.0 - c1) - t * s1) / scaleC);
        band.b22 = static_cast<float>((u * s1 + t * (1.0 - c1)) / scaleS);
    }
}
