// Kernels of the FFT pitch method: the analysis window with decimation, the
// bit-reversal permutation and the fast Hartley transform with its power
// spectrum. Single precision throughout; every float operation happens in
// the one order that defines the stored levels, so results are bit-exact
// between builds. They read the shared tables of pitch_fft_tables.h and are
// otherwise pure: safe on any number of threads at once.
#pragma once

#include <cstdint>

// Windows `1 << c` int32 samples into the n transform points of `out`, each
// point the sum of 1, 2 or 4 consecutive samples (c <= 12, 13, 14), with a
// Hann window of peak 2, and leaves them in bit-reversed order ready for
// fft_power(). n is 4096 for c >= 12, otherwise 1 << c.
void fft_window(const int32_t* samples, float* out, int n, int c);

// In-place bit-reversal permutation of n = 1 << bits floats (bits <= 12).
void fft_bit_reverse(float* values, int n, int bits);

// Radix-2 decimation-in-time Hartley transform of the n = 1 << bits
// bit-reversed points in place, then x[k] = H[k]² + H[n − k]² for
// k = 1 .. n / 2 − 1 (twice the squared DFT magnitude of bin k). Bins 0 and
// n / 2 are left as transform values.
void fft_power(float* x, int n, int bits);
