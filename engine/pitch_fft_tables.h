// Tables of the FFT pitch method: powers of two, the sine and cosine angle
// tables, the 12-bit bit reversal, the band frequencies and the per-stage
// twiddle factors of the transform. Built once, by the first call of
// fft_tables() on any thread, and only read afterwards, by any thread.
#pragma once

#include <cstdint>

// Angle index m (0..fft_angle_steps) stands for m × 3.1415 / 8192 radians.
inline constexpr int fft_angle_steps = 8192;
inline constexpr int fft_band_count = 84;
// Points of the largest transform.
inline constexpr int fft_max_points = 4096;

struct FftTables {
    int32_t fft_pow2[31];
    // Entry j - 1 holds the sine / cosine of angle index j (j = 1..8192);
    // index 0 is not stored: read through fft_cos_at() and fft_sin_at().
    float fft_sin[fft_angle_steps];
    float fft_cos[fft_angle_steps];
    int32_t fft_rev12[fft_max_points];
    // Nominal frequency of band i in Hz (MIDI key i + 24), to two decimals.
    double note_frequency[fft_band_count];
    // Cosine and sine of every butterfly of the transform stage of half-span
    // a (a = 4, 8, ..., 2048): entry fft_twiddle_offset(a) + j - 1 holds angle
    // index j × 8192 / a for j = 1..a / 2, the same floats as fft_cos /
    // fft_sin, laid out contiguously so one stage reads them in order.
    float fft_twiddle_cos[fft_max_points / 2];
    float fft_twiddle_sin[fft_max_points / 2];
};

inline constexpr int fft_twiddle_offset(int a) { return a / 2 - 2; }

// Builds every table into `tables`.
void fft_init_tables(FftTables& tables);

// The tables, built by the first call and shared by every analysis.
const FftTables& fft_tables();

inline float fft_cos_at(const FftTables& tables, int m) { return m == 0 ? 1.0f : tables.fft_cos[m - 1]; }
inline float fft_sin_at(const FftTables& tables, int m) { return m == 0 ? 0.0f : tables.fft_sin[m - 1]; }
