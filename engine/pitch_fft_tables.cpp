#include "engine/pitch_fft_tables.h"

#include <cmath>

int32_t fft_pow2[31];
float fft_sin[fft_angle_steps];
float fft_cos[fft_angle_steps];
int32_t fft_rev12[fft_max_points];
double note_frequency[fft_band_count];
float fft_twiddle_cos[fft_max_points / 2];
float fft_twiddle_sin[fft_max_points / 2];

void fft_init_tables() {
    int32_t p = 1;
    for (int i = 0; i < 31; ++i) {
        fft_pow2[i] = p;
        if (i < 30) p *= 2;
    }

    // The angle runs by repeated addition of a step built on 3.1415, not pi:
    // the stored levels depend on these exact floats.
    const double angle_step = 3.1415 / fft_angle_steps;
    double angle = 0.0;
    for (int j = 0; j < fft_angle_steps; ++j) {
        angle += angle_step;
        fft_sin[j] = static_cast<float>(std::sin(angle));
        fft_cos[j] = static_cast<float>(std::cos(angle));
    }

    for (int i = 0; i < fft_max_points; ++i) {
        int32_t r = 0;
        for (int b = 0; b < 12; ++b)
            if (i & (1 << b)) r += 1 << (11 - b);
        fft_rev12[i] = r;
    }

    for (int i = 0; i < fft_band_count; ++i)
        note_frequency[i] = std::round(440.0 * std::pow(2.0, (i - 45) / 12.0) * 100.0) / 100.0;

    for (int a = 4; a <= fft_max_points / 2; a *= 2)
        for (int j = 1; j <= a / 2; ++j) {
            const int m = j * fft_angle_steps / a;
            fft_twiddle_cos[fft_twiddle_offset(a) + j - 1] = fft_cos_at(m);
            fft_twiddle_sin[fft_twiddle_offset(a) + j - 1] = fft_sin_at(m);
        }
}
