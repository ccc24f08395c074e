#include "engine/pitch_fft_tables.h"

#include <cmath>
#include <memory>

void fft_init_tables(FftTables& tables) {
    int32_t p = 1;
    for (int i = 0; i < 31; ++i) {
        tables.fft_pow2[i] = p;
        if (i < 30) p *= 2;
    }

    // The angle runs by repeated addition of a step built on 3.1415, not pi:
    // the stored levels depend on these exact floats.
    const double angle_step = 3.1415 / fft_angle_steps;
    double angle = 0.0;
    for (int j = 0; j < fft_angle_steps; ++j) {
        angle += angle_step;
        tables.fft_sin[j] = static_cast<float>(std::sin(angle));
        tables.fft_cos[j] = static_cast<float>(std::cos(angle));
    }

    for (int i = 0; i < fft_max_points; ++i) {
        int32_t r = 0;
        for (int b = 0; b < 12; ++b)
            if (i & (1 << b)) r += 1 << (11 - b);
        tables.fft_rev12[i] = r;
    }

    for (int i = 0; i < fft_band_count; ++i)
        tables.note_frequency[i] = std::round(440.0 * std::pow(2.0, (i - 45) / 12.0) * 100.0) / 100.0;

    for (int a = 4; a <= fft_max_points / 2; a *= 2)
        for (int j = 1; j <= a / 2; ++j) {
            const int m = j * fft_angle_steps / a;
            tables.fft_twiddle_cos[fft_twiddle_offset(a) + j - 1] = fft_cos_at(tables, m);
            tables.fft_twiddle_sin[fft_twiddle_offset(a) + j - 1] = fft_sin_at(tables, m);
        }
}

const FftTables& fft_tables() {
    // Built on the heap: the tables are too large for a worker's stack.
    static const std::unique_ptr<const FftTables> tables = [] {
        auto built = std::make_unique<FftTables>();
        fft_init_tables(*built);
        return built;
    }();
    return *tables;
}
