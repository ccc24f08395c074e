#include "engine/pitch_fft_transform.h"

#include "engine/pitch_fft_tables.h"

#include <utility>

namespace {

// Four independent butterflies at once. Each lane does exactly the scalar
// operations of its own butterfly, so vector and scalar results are equal.
typedef float v4f __attribute__((vector_size(16)));

inline v4f load(const float* p) {
    v4f v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
inline void store(float* p, v4f v) { __builtin_memcpy(p, &v, sizeof v); }
// Lane i holds p[-i]: the mirrored partners of an ascending run.
inline v4f reversed(v4f v) { return __builtin_shufflevector(v, v, 3, 2, 1, 0); }
inline v4f load_down(const float* p) { return reversed(load(p - 3)); }
inline void store_down(float* p, v4f v) { store(p - 3, reversed(v)); }

// Point t of the transform input: the sum of `group` consecutive samples.
template <int group>
inline float window_point(const int32_t* samples, int t) {
    int32_t sum = 0;
    for (int k = 0; k < group; ++k) sum += samples[t * group + k];
    return static_cast<float>(sum);
}

// Both halves of the window take their cosine from index i: point i gets
// weight 2 − q, point i + n / 2 weight q, with q = 1 + cos(2 × 3.1415 × i / n).
// The 4096-point transforms place each point at its bit-reversed index
// straight away (the 12-bit reversal of i + 2048 is that of i plus 1).
template <int group, bool bit_reversed>
void window_points(const FftTables& tables, const int32_t* samples, float* out, int n) {
    const int h = n / 2;
    // Angle index (i × 16384) / n, n dividing 16384.
    const int angle_stride = 16384 / n;
    for (int i = 0; i < h; ++i) {
        const float q = 1.0f + fft_cos_at(tables, i * angle_stride);
        const float low = window_point<group>(samples, i) * (2.0f - q);
        const float high = window_point<group>(samples, i + h) * q;
        if constexpr (bit_reversed) {
            out[tables.fft_rev12[i]] = low;
            out[tables.fft_rev12[i] + 1] = high;
        } else {
            out[i] = low;
            out[i + h] = high;
        }
    }
}

// One butterfly of a stage with mirrored partners l < m (both inside the
// group's lower half-span).
inline void butterfly(float* x, int l, int m, int a, float c, float s) {
    const float u = x[m + a] * c - x[l + a] * s;
    const float v = x[l + a] * c + x[m + a] * s;
    const float xl = x[l];
    const float xm = x[m];
    x[m + a] = xm + u;
    x[l] = xl + v;
    x[l + a] = xl - v;
    x[m] = xm - u;
}

void stage(const FftTables& tables, float* x, int n, int a) {
    const float* tc = tables.fft_twiddle_cos + fft_twiddle_offset(a);
    const float* ts = tables.fft_twiddle_sin + fft_twiddle_offset(a);
    const int half = a / 2;
    for (int g = 0; g < n; g += 2 * a) {
        const float x0 = x[g];
        const float xa = x[g + a];
        x[g] = x0 + xa;
        x[g + a] = x0 - xa;
        int j = 1;
        for (; j + 3 < half; j += 4) {
            const int l = g + j;
            const int m = g + a - j;
            const v4f c = load(tc + j - 1);
            const v4f s = load(ts + j - 1);
            const v4f xl = load(x + l);
            const v4f xla = load(x + l + a);
            const v4f xm = load_down(x + m);
            const v4f xma = load_down(x + m + a);
            const v4f u = xma * c - xla * s;
            const v4f v = xla * c + xma * s;
            store_down(x + m + a, xm + u);
            store(x + l, xl + v);
            store(x + l + a, xl - v);
            store_down(x + m, xm - u);
        }
        for (; j < half; ++j) butterfly(x, g + j, g + a - j, a, tc[j - 1], ts[j - 1]);
        // At j = a / 2 the two partners are one point: of the four writes
        // the later ones win.
        const int l = g + half;
        const float c = tc[half - 1];
        const float s = ts[half - 1];
        const float u = x[l + a] * c - x[l + a] * s;
        const float v = x[l + a] * c + x[l + a] * s;
        const float xl = x[l];
        x[l + a] = xl - v;
        x[l] = xl - u;
    }
}

}  // namespace

void fft_window(const int32_t* samples, float* out, int n, int c) {
    const FftTables& tables = fft_tables();
    if (c == 14)
        window_points<4, true>(tables, samples, out, n);
    else if (c == 13)
        window_points<2, true>(tables, samples, out, n);
    else if (c == 12)
        window_points<1, true>(tables, samples, out, n);
    else {
        window_points<1, false>(tables, samples, out, n);
        fft_bit_reverse(out, n, c);
    }
}

void fft_bit_reverse(float* values, int n, int bits) {
    const int32_t* const rev12 = fft_tables().fft_rev12;
    const int shift = 12 - bits;
    for (int i = 0; i < n; ++i) {
        const int r = rev12[i] >> shift;
        if (r > i) std::swap(values[i], values[r]);
    }
}

void fft_power(float* x, int n, int bits) {
    const FftTables& tables = fft_tables();
    // The pairs and the quads of each run of four points, in one pass.
    for (int i = 0; i < n; i += 4) {
        const float p0 = x[i] + x[i + 1];
        const float p1 = x[i] - x[i + 1];
        const float p2 = x[i + 2] + x[i + 3];
        const float p3 = x[i + 2] - x[i + 3];
        x[i] = p0 + p2;
        x[i + 1] = p1 + p3;
        x[i + 2] = p0 - p2;
        x[i + 3] = p1 - p3;
    }
    for (int b = 2; b < bits; ++b) stage(tables, x, n, 1 << b);
    // Bins 1 .. n / 2 − 1 take their partners from the upper half, which
    // this loop does not write.
    int k = 1;
    for (; k + 3 < n / 2; k += 4) {
        const v4f low = load(x + k);
        const v4f high = load_down(x + n - k);
        store(x + k, low * low + high * high);
    }
    for (; k < n / 2; ++k) x[k] = x[k] * x[k] + x[n - k] * x[n - k];
}
