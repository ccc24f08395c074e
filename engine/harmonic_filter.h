// Harmonic filter of the resonator note detector: splits the 88 band
// energies of one tick into the energies of notes whose fundamental lies in
// each band, so that the 2nd, 3rd and 4th harmonics of a note (12, 19 and 24
// semitones up) are not reported as notes of their own.
//
// A note of energy x in band i is taken to add G*x to band i + 12, P*x to
// band i + 19 and Q*x to band i + 24, where G, P, Q are the squared amplitude
// ratios of the harmonics to the fundamental. The filter first caps every band
// by the evidence of its own harmonics, then fits the capped energies with
// that template by ten sweeps of projected Gauss-Seidel. All values are in the
// detector's energy scale; all arithmetic is single precision.
#pragma once

#include <cstdint>

constexpr int harmonic_filter_bands = 88;

// Coefficients derived from the four harmonic weights. Arrays ending in 4
// serve bands whose fundamental and three harmonics all lie inside the bands
// (0..63), those ending in 3 bands with two harmonics inside (64..68), those
// ending in 2 bands with one (69..75); bands 76..87 use `harmonicEnergy`.
struct THarmonicCoefficients {
    float fitWeights4[4];
    float fitWeights3[4];
    float fitWeights2[4];
    float harmonicEnergy[3];  // G, P, Q
    float coupling4[3];
    float coupling3[3];
    float coupling2[2];
    float boundSlack[3];  // 1 - g, 1 - p, 1 - q
};

// Derives the coefficients from the relative amplitudes of the fundamental
// and the 2nd, 3rd and 4th harmonics. A fundamental weight below 1 is taken
// as 1, harmonic weights below 0 as 0.
THarmonicCoefficients harmonic_coefficients(int32_t w1, int32_t w2, int32_t w3, int32_t w4);

// One tick of the filter. `energy` and `amplitude` (its square root) are the
// band values; `bound` and `projection` are working arrays; `levels` receives
// the note energies. Every array holds harmonic_filter_bands floats; the
// outputs may not overlap the inputs.
void harmonic_filter(const THarmonicCoefficients& c, const float* energy, const float* amplitude,
                     float* bound, float* projection, float* levels);
