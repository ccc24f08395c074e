// Conversion of band powers and resonator energies to stored band levels:
// 500 × the natural logarithm of the power, the logarithm in double
// precision, truncated toward zero.
#pragma once

#include <cstdint>

// Spectrum bins lo..hi (inclusive) that the FFT method sums for band k
// (12..83): 0.98 to 1.02 times the band frequency over the octave's bin width.
struct FftBandBins {
    int lo;
    int hi;
};
FftBandBins fft_band_bins(int band);

// Level of the transform bins lo..hi of `power` for a transform normalised by
// d: e = 0.001 + the bins in ascending order (float), e / (d × d) (float).
int16_t fft_band_level(const float* power, FftBandBins bins, int32_t d);

// The level every band of the lowest octave gets from the FFT method.
inline constexpr int16_t fft_unanalysed_level = -5000;

// Levels of the Sensors method from the 84 resonator energies: each energy
// less `neighbour` times its two neighbours' energies, floored at 0.01.
void sensors_levels(const double* energy, double neighbour, int16_t* levels);

// The neighbour factor 0.00152 / (4 × (2^(1/12) − 1)² + 0.0016).
double sensors_neighbour_factor();
