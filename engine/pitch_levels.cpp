/*
 * Turns FFT bin powers and Sensors resonator energies into band levels, each through level_of's
 * 500 × ln truncation.
 */
#include "engine/pitch_levels.h"

#include "engine/pitch_fft_tables.h"

#include <cmath>

namespace {
// Truncated to int first, then narrowed to int16.
int16_t level_of(double power) { return static_cast<int16_t>(static_cast<int>(500.0 * std::log(power))); }
}  // namespace

FftBandBins fft_band_bins(int band) {
    // The bin width doubles per octave from a float, in single precision.
    float width = 0.3364563f;
    // Band 45 doubles four times: width ≈ 5.3833, so bins are ceil(431.2 / 5.3833) = 81 to
    // floor(448.8 / 5.3833) = 83.
    for (int o = 0; o <= band / 12; ++o) width *= 2.0f;
    const double f = fft_tables().note_frequency[band];
    return {static_cast<int>(std::ceil(0.98 * f / width)), static_cast<int>(std::floor(1.02 * f / width))};
}

int16_t fft_band_level(const float* power, FftBandBins bins, int32_t d) {
    // Starting at 0.001 keeps the logarithm finite when every bin is 0.
    float e = 0.001f;
    for (int b = bins.lo; b <= bins.hi; ++b) e += power[b];
    e = e / static_cast<float>(d * d);
    return level_of(e);
}

double sensors_neighbour_factor() {
    const double semitone = std::pow(2.0, 1.0 / 12.0) - 1.0;
    return 0.00152 / (4.0 * semitone * semitone + 0.0016);
}

void sensors_levels(const double* energy, double neighbour, int16_t* levels) {
    for (int k = 0; k < 83; ++k) {
        const double below = k > 0 ? energy[k - 1] : 0.0;
        double t = energy[k] - (below + energy[k + 1]) * neighbour;
        if (t < 0.01) t = 0.01;
        levels[k] = level_of(t);
    }
    // Band 83 has no upper neighbour; it is floored at 0, then 0.01 is added.
    double t = energy[83] - energy[82] * neighbour;
    if (t < 0.0) t = 0.0;
    levels[83] = level_of(t + 0.01);
}
