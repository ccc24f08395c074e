/*
 * Implements the scalar references of the pitch kernels. window and power build the FFT method's
 * weighted, bit-reversed points and their power spectrum one element at a time. copy_of and step
 * mirror the Sensors bank one resonator record at a time. Tests feed the same input here and to
 * the engine and compare bytes, so the order of each float operation is part of what must match.
 */
#include "engine/pitch_reference.h"

#include "engine/pitch_fft_tables.h"
#include "engine/pitch_sensors_bank.h"

#include <cmath>

namespace pitchref {

std::vector<float> window(const int32_t* samples, int n, int c) {
    std::vector<float> points(n);
    // Spans of 2^14 and 2^13 samples are summed in groups of 4 and 2 so that they fit into n
    // points. For example, c = 14 with n = 4096 reads samples 0..16383.
    const int group = c == 14 ? 4 : c == 13 ? 2 : 1;
    for (int t = 0; t < n; ++t) {
        int32_t sum = 0;
        for (int k = 0; k < group; ++k) sum += samples[t * group + k];
        points[t] = static_cast<float>(sum);
    }
    std::vector<float> out(n);
    const int h = n / 2;
    int bits = 0;
    while ((1 << bits) < n) ++bits;
    for (int i = 0; i < h; ++i) {
        // m is the step index of 2 × 3.1415 × i / n, with 16384 steps per turn. Point i is
        // weighted by 2 − q = 1 − cos and point i + h by q = 1 + cos. At i = 0 those weights are 0
        // and 2.
        const int m = (i * 16384) / n;
        const float cosine = m == 0 ? 1.0f : fft_tables().fft_cos[m - 1];
        const float q = 1.0f + cosine;
        int r_low = 0, r_high = 0;
        // i and i + h are reversed over bits bits, so each weighted point lands where power
        // expects it.
        for (int b = 0; b < bits; ++b) {
            if (i & (1 << b)) r_low |= 1 << (bits - 1 - b);
            if ((i + h) & (1 << b)) r_high |= 1 << (bits - 1 - b);
        }
        out[r_low] = points[i] * (2.0f - q);
        out[r_high] = points[i + h] * q;
    }
    return out;
}

void power(std::vector<float>& x, int bits) {
    const int n = 1 << bits;
    // The first two stages need no twiddles: they combine pairs, then quads, in place.
    for (int i = 0; i < n; i += 2) {
        const float a = x[i], b = x[i + 1];
        x[i] = a + b;
        x[i + 1] = a - b;
    }
    for (int i = 0; i < n; i += 4) {
        const float x0 = x[i], x1 = x[i + 1], x2 = x[i + 2], x3 = x[i + 3];
        x[i] = x0 + x2;
        x[i + 1] = x1 + x3;
        x[i + 2] = x0 - x2;
        x[i + 3] = x1 - x3;
    }
    // Stages a = 4..n/2 combine blocks of 2a starting at g, where g + a begins the second half.
    for (int a = 4; a <= n / 2; a *= 2)
        for (int g = 0; g < n; g += 2 * a) {
            const float t0 = x[g], t1 = x[g + a];
            x[g] = t0 + t1;
            x[g + a] = t0 - t1;
            // Bins j and a − j of the second half are rotated together by angle entry j × 8192 /
            // a. All four inputs are read before any output is written. For example, a = 4 with j
            // = 1 uses entry 2047.
            for (int j = 1; j <= a / 2; ++j) {
                const int l = g + j, m = g + a - j;
                const int angle = j * 8192 / a;
                const float c = fft_tables().fft_cos[angle - 1], s = fft_tables().fft_sin[angle - 1];
                const float u = x[m + a] * c - x[l + a] * s;
                const float v = x[l + a] * c + x[m + a] * s;
                const float xl = x[l], xm = x[m];
                x[m + a] = xm + u;
                x[l] = xl + v;
                x[l + a] = xl - v;
                x[m] = xm - u;
            }
        }
    // H[k] and H[n − k] fold into bin k for k < n/2. Entries 0 and n/2 upward keep their transform
    // values.
    for (int k = 1; k < n / 2; ++k) x[k] = x[k] * x[k] + x[n - k] * x[n - k];
}

Bank copy_of(const SensorsBank& engine) {
    Bank bank;
    // Gathers lane k of each engine column into one record, including the current accumulators and
    // energy. The position stays at its default of 11.
    for (int k = 0; k < sensors_count; ++k) {
        Resonator z{engine.s0[k], engine.s1[k], engine.phi00[k], engine.phi01[k], engine.phi10[k],
                    engine.phi11[k], engine.mu00[k], engine.mu01[k], engine.mu10[k], engine.mu11[k],
                    engine.c0[k], engine.c1[k], {}, {}, engine.energy[k]};
        for (int j = 0; j < 10; ++j) {
            z.B[j] = engine.B[j][k];
            z.A[j] = engine.A[j][k];
        }
        bank.resonators.push_back(z);
    }
    return bank;
}

void step(Bank& bank, float x) {
    // position counts down from 11. The first sample of a block gets q = 10 and is weighted by the
    // tenth pole power (B[9], A[9]). The eleventh sample, q = 0, is added to c0 unweighted, runs
    // the block transition, and restarts the count.
    const int q = --bank.position;
    for (Resonator& z : bank.resonators) {
        if (q > 0) {
            z.c0 += z.B[q - 1] * x;
            z.c1 += z.A[q - 1] * x;
            continue;
        }
        z.c0 += x;
        // y0 and y1 both use the old s0 and s1 before either is stored. Energy decays by
        // sensors_decay and adds the new state's squared size, and the accumulators are reset for
        // the next block.
        const float y0 = z.phi00 * z.s0 + z.phi01 * z.s1 + z.mu00 * z.c0 + z.mu01 * z.c1;
        const float y1 = z.phi10 * z.s0 + z.phi11 * z.s1 + z.mu10 * z.c0 + z.mu11 * z.c1;
        z.s0 = y0;
        z.s1 = y1;
        z.c0 = z.c1 = 0.0f;
        z.energy = sensors_decay * z.energy + y0 * y0 + y1 * y1;
    }
    if (q == 0) bank.position = 11;
}

}  // namespace pitchref
