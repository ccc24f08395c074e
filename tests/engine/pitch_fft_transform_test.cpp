#include "engine/pitch_fft_transform.h"

#include "engine/pitch_fft_tables.h"
#include "engine/pitch_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

struct Octave {
    int c;  // log2 of the samples consumed
    int n;  // transform points
    int bits;
};
const Octave octaves[] = {{14, 4096, 12}, {13, 4096, 12}, {12, 4096, 12}, {11, 2048, 11}, {10, 1024, 10}, {9, 512, 9}};

std::vector<int32_t> noise(std::size_t length, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> sample(-32768, 32767);
    std::vector<int32_t> out(length);
    for (auto& s : out) s = sample(random);
    return out;
}

bool same_bits(const std::vector<float>& a, const float* b) {
    return std::memcmp(a.data(), b, a.size() * sizeof(float)) == 0;
}

class FftTransform : public ::testing::TestWithParam<Octave> {};

TEST_P(FftTransform, WindowAndPowerEqualTheScalarReferenceBitForBit) {
    const Octave o = GetParam();
    for (unsigned seed = 1; seed <= 5; ++seed) {
        const std::vector<int32_t> samples = noise(16384, seed);
        std::vector<float> points(o.n + 1, 12345.0f);  // the last entry guards the end
        fft_window(samples.data(), points.data(), o.n, o.c);
        std::vector<float> expected = pitchref::window(samples.data(), o.n, o.c);
        ASSERT_TRUE(same_bits(expected, points.data())) << "window, seed " << seed;
        fft_power(points.data(), o.n, o.bits);
        pitchref::power(expected, o.bits);
        ASSERT_TRUE(same_bits(expected, points.data())) << "power, seed " << seed;
        EXPECT_EQ(points[o.n], 12345.0f);
    }
}

// The power of bin k is H[k]² + H[n − k]², twice the squared magnitude of
// the discrete Fourier transform of the windowed points. The direct DFT uses
// the same angle table (3.1415 for pi); the two still part by the rounding of
// single-precision butterflies against a double sum and by the way each
// composes table angles, so they are compared relative to the peak.
TEST_P(FftTransform, PowerIsTwiceTheSquaredDftOfTheWindowedPoints) {
    const Octave o = GetParam();
    const std::vector<int32_t> samples = noise(16384, 7);
    std::vector<float> natural(o.n);
    std::vector<float> x(o.n);
    fft_window(samples.data(), x.data(), o.n, o.c);
    for (int t = 0; t < o.n; ++t) natural[fft_tables().fft_rev12[t] >> (12 - o.bits)] = x[t];
    fft_power(x.data(), o.n, o.bits);

    std::vector<double> dft(o.n / 2);
    double peak = 0.0;
    for (int k = 1; k < o.n / 2; ++k) {
        double re = 0.0, im = 0.0;
        for (int t = 0; t < o.n; ++t) {
            const int r = static_cast<int>((static_cast<int64_t>(k) * t) % o.n);
            // Angle 2 × 3.1415 × r / n is table index r × 16384 / n; the
            // second half of the turn mirrors the first.
            const int m = (r <= o.n / 2 ? r : o.n - r) * 16384 / o.n;
            const double sine = r <= o.n / 2 ? fft_sin_at(fft_tables(), m) : -fft_sin_at(fft_tables(), m);
            re += natural[t] * fft_cos_at(fft_tables(), m);
            im -= natural[t] * sine;
        }
        dft[k] = 2.0 * (re * re + im * im);
        peak = std::max(peak, dft[k]);
    }
    for (int k = 1; k < o.n / 2; ++k) ASSERT_NEAR(x[k], dft[k], 2e-3 * peak) << k;
}

INSTANTIATE_TEST_SUITE_P(Octaves, FftTransform, ::testing::ValuesIn(octaves),
                         [](const auto& info) { return std::string("c").append(std::to_string(info.param.c)); });

TEST(FftWindow, FirstPointOfEachHalfHasWeightZeroAndTwo) {
    for (const Octave& o : octaves) {
        const std::vector<int32_t> samples(16384, 1000);
        std::vector<float> x(o.n);
        fft_window(samples.data(), x.data(), o.n, o.c);
        const float point = 1000.0f * static_cast<float>(1 << (o.c > 12 ? o.c - 12 : 0));
        EXPECT_EQ(x[0], 0.0f) << o.c;  // point 0 stays at index 0
        EXPECT_EQ(x[1], 2.0f * point) << o.c;  // point n / 2 lands at index 1
    }
}

TEST(FftWindow, ConsumesOnlyItsSamples) {
    for (const Octave& o : octaves) {
        std::vector<int32_t> samples = noise(16384, 3);
        std::vector<float> a(o.n), b(o.n);
        fft_window(samples.data(), a.data(), o.n, o.c);
        for (std::size_t i = std::size_t{1} << o.c; i < samples.size(); ++i) samples[i] = 0;
        fft_window(samples.data(), b.data(), o.n, o.c);
        EXPECT_EQ(a, b) << o.c;
    }
}

TEST(FftBitReverse, IsItsOwnInverseAndMovesEachEntryToItsReversedIndex) {
    for (int bits = 1; bits <= 12; ++bits) {
        const int n = 1 << bits;
        std::vector<float> v(n);
        for (int i = 0; i < n; ++i) v[i] = static_cast<float>(i);
        fft_bit_reverse(v.data(), n, bits);
        for (int i = 0; i < n; ++i) {
            int r = 0;
            for (int b = 0; b < bits; ++b)
                if (i & (1 << b)) r |= 1 << (bits - 1 - b);
            ASSERT_EQ(v[r], static_cast<float>(i)) << bits << " " << i;
        }
        fft_bit_reverse(v.data(), n, bits);
        for (int i = 0; i < n; ++i) ASSERT_EQ(v[i], static_cast<float>(i));
    }
}

}  // namespace
