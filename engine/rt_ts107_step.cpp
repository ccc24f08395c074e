// The detector's per-sample step: the correlation of every sample, the
// resonator update at every block end and the decisions of every tick.
#include <cmath>
#include <cstring>

#include "engine/rt_ts107.h"

namespace {

// Bands 0 and 87 take part in the resonator work but never in the peak,
// sounding and monophonic decisions.
constexpr int first_decided = 1;
constexpr int last_decided = ts107_bands - 2;

int32_t wrapping_multiply_add(int32_t acc, int32_t s, int32_t weight) {
    return static_cast<int32_t>(static_cast<uint32_t>(acc) +
                                static_cast<uint32_t>(s) * static_cast<uint32_t>(weight));
}

}  // namespace

void TRealTimeTS107::ProcessSample(int32_t s) {
    if (--blockCountdown != 0) {
        // Each sample is weighted by the kernel entry for its distance from
        // the block's last sample.
        ts107_correlate(correlation, &kernels[(blockCountdown - 1) * ts107_correlation_lanes], s);
    } else {
        EndBlock(s);
        blockCountdown = blockLength;
    }
    // A tick on a block's last sample sees the new energies.
    if (--tickCountdown == 0) Tick();
}

void TRealTimeTS107::EndBlock(int32_t s) {
    int32_t* const accCos = correlation;
    int32_t* const accSin = correlation + ts107_bands;
    for (int j = 0; j < ts107_bands; ++j) {
        TS107Band& band = bands[j];
        accCos[j] = wrapping_multiply_add(accCos[j], s, lagZeroWeight[j]);
        const float c = static_cast<float>(accCos[j]);
        const float si = static_cast<float>(accSin[j]);
        const float x = band.a11 * band.x + band.a12 * band.y + band.b11 * c + band.b12 * si;
        const float y = band.a21 * band.x + band.a22 * band.y + band.b21 * c + band.b22 * si;
        band.x = x;
        band.y = y;
        accCos[j] = accSin[j] = 0;
        energy[j] = x * x + y * y + blockSmoothing * energy[j];
    }
}

void TRealTimeTS107::Tick() {
    FindPeaks();
    if (autoTune) FollowTuning();
    UpdateLevels();
    for (int j = first_decided; j <= last_decided; ++j) {
        bool* history = bands[j].peakHistory;
        if (sounding[j] && !history[0] && !history[1] && !history[2])
            sounding[j] = false;
        else if (!sounding[j] && history[0] && history[1] && history[2])
            sounding[j] = true;
    }
    if (monophonic) ApplyMonophonicRule();
    if (noteHandler) noteHandler->OnTick();
    tickCountdown = tickReload;
}

// A band is a peak when its energy is above the band below, not below the
// band above, and its two neighbours together hold less than `peakFactor`
// times its own; of two equal neighbouring maxima only the lower can peak.
void TRealTimeTS107::FindPeaks() {
    const float* E = energy;
    bands[1].rising = E[1] > E[0];
    for (int j = first_decided; j <= last_decided; ++j) {
        bool* history = bands[j].peakHistory;
        history[0] = history[1];
        history[1] = history[2];
        bands[j + 1].rising = E[j + 1] > E[j];
        history[2] = !bands[j + 1].rising && bands[j].rising && E[j - 1] + E[j + 1] < peakFactor * E[j];
    }
}

// Peaks that lean towards their upper neighbours mean the input is sharp of
// the band centres; the tuning follows slowly and wraps by a whole semitone
// when it would leave -0.75 .. 0.75.
void TRealTimeTS107::FollowTuning() {
    const float* E = energy;
    float lower = 0, centre = 0, upper = 0;
    for (int j = first_decided; j <= last_decided; ++j) {
        if (!bands[j].peakHistory[2]) continue;
        lower += E[j - 1];
        centre += E[j];
        upper += E[j + 1];
    }
    if (centre == 0) return;
    const float beta = tickSmoothing;
    tuneLowerSum = lower + beta * tuneLowerSum;
    tuneCentreSum = centre + beta * tuneCentreSum;
    tuneUpperSum = upper + beta * tuneUpperSum;
    const float d = std::sqrt(tuneUpperSum / tuneCentreSum) - std::sqrt(tuneLowerSum / tuneCentreSum);
    if (d < -0.01 || d > 0.01) {
        float t = static_cast<float>(tuning + 0.02 * d);
        if (t < -0.75f) t = t + 1.0f;
        if (t > 0.75f) t = t - 1.0f;
        tuning = t;
        DesignFilters(bandwidth, t);
    }
    if (tuneUpdatesLeft != 0) --tuneUpdatesLeft;
}

void TRealTimeTS107::UpdateLevels() {
    for (int j = 0; j < ts107_bands; ++j) amplitude[j] = std::sqrt(energy[j]);
    if (harmonicFilter)
        harmonic_filter(harmonic, energy, amplitude, harmonicBound, harmonicProjection, levels);
    else
        std::memcpy(levels, energy, sizeof levels);

    if (adaptiveLevel) {
        float loudest = 0.00001f;
        for (int j = 0; j < ts107_bands; ++j)
            if (amplitude[j] > loudest) loudest = amplitude[j];
        referenceLevel = loudest;
        levelThreshold = referenceLevel * relativeThresholdSq * referenceLevel;
    }
    // The cleared decision is what moves into the history at the next ticks.
    for (int j = first_decided; j <= last_decided; ++j) {
        bool& newest = bands[j].peakHistory[2];
        if (newest && levels[j] < levelThreshold) newest = false;
    }
}

// Only the lowest sounding band may sound; a dip deep enough between two
// louder ticks ends its note, so a repeated note is heard as two.
void TRealTimeTS107::ApplyMonophonicRule() {
    int lowest = 0;
    while (lowest < ts107_bands && !sounding[lowest]) ++lowest;
    if (lowest < ts107_bands) {
        const TS107Band& band = bands[lowest];
        const float p = band.prevEnergy, q = band.lastEnergy, e = energy[lowest];
        if (q < p && q < e && (p + e - 2 * q) > band.dipRatio * (p + e + 2 * q)) sounding[lowest] = false;
        for (int j = lowest + 1; j < ts107_bands; ++j) sounding[j] = false;
    }
    for (int j = first_decided; j <= last_decided; ++j) {
        bands[j].prevEnergy = bands[j].lastEnergy;
        bands[j].lastEnergy = energy[j];
    }
}
