#include "engine/harmonic_filter.h"

namespace {

constexpr int last_with_three = 63;  // bands 0..63 have the harmonics at 12, 19 and 24
constexpr int last_with_two = 68;    // 64..68: 12 and 19
constexpr int last_with_one = 75;    // 69..75: 12 alone; 76..87: none
constexpr int sweeps = 10;

// A band's cap from its own harmonics: the smallest of its amplitude and of
// (1 - ratio) * amplitude + harmonic amplitude for each harmonic present,
// squared. A negative sum means the harmonic contradicts the template so
// strongly that no note can stand there.
float bound_of(const THarmonicCoefficients& c, const float* amplitude, int i, int harmonics) {
    static constexpr int offsets[3] = {12, 19, 24};
    const float a = amplitude[i];
    float smallest = a;
    for (int h = 0; h < harmonics; ++h) {
        const float sum = c.boundSlack[h] * a + amplitude[i + offsets[h]];
        if (sum < 0) return 0;
        if (sum < smallest) smallest = sum;
    }
    return smallest * smallest;
}

// The pair L[i + d] + L[i - d], or L[i + d] alone when band i - d does not exist.
float pair(const float* L, int i, int d) { return i >= d ? L[i + d] + L[i - d] : L[i + d]; }

// Neighbour terms of band i's normal equation, with the current levels.
float neighbours(const THarmonicCoefficients& c, const float* L, int i) {
    if (i <= last_with_three) {
        const float* w = c.fitWeights4;
        const float* k = c.coupling4;
        return k[0] * pair(L, i, 5) + k[1] * pair(L, i, 7) + k[2] * pair(L, i, 12) + w[2] * pair(L, i, 19) +
               w[3] * pair(L, i, 24);
    }
    if (i <= last_with_two) {
        const float* w = c.fitWeights3;
        const float* k = c.coupling3;
        return k[0] * L[i - 5] + k[1] * (L[i + 7] + L[i - 7]) + w[1] * L[i + 12] + k[2] * L[i - 12] +
               w[2] * (L[i + 19] + L[i - 19]) + w[3] * L[i - 24];
    }
    if (i <= last_with_one) {
        const float* w = c.fitWeights2;
        const float* k = c.coupling2;
        return k[0] * L[i - 7] + w[1] * L[i + 12] + k[1] * L[i - 12] + w[2] * L[i - 19] + w[3] * L[i - 24];
    }
    const float* e = c.harmonicEnergy;
    return e[0] * L[i - 12] + e[1] * L[i - 19] + e[2] * L[i - 24];
}

}  // namespace

THarmonicCoefficients harmonic_coefficients(int32_t w1, int32_t w2, int32_t w3, int32_t w4) {
    if (w1 < 1) w1 = 1;
    if (w2 < 0) w2 = 0;
    if (w3 < 0) w3 = 0;
    if (w4 < 0) w4 = 0;
    const float g = static_cast<float>(w2) / static_cast<float>(w1);
    const float p = static_cast<float>(w3) / static_cast<float>(w1);
    const float q = static_cast<float>(w4) / static_cast<float>(w1);
    const float G = g * g, P = p * p, Q = q * q;
    const float l1 = 1.0f + G * G;
    const float l2 = l1 + P * P;
    const float l3 = l2 + Q * Q;
    const float m = G * P;
    const float o = G + G * Q;
    const float r = Q * P;

    THarmonicCoefficients c{};
    c.boundSlack[0] = 1.0f - g;
    c.boundSlack[1] = 1.0f - p;
    c.boundSlack[2] = 1.0f - q;
    c.harmonicEnergy[0] = G;
    c.harmonicEnergy[1] = P;
    c.harmonicEnergy[2] = Q;
    const float members[4] = {1.0f, G, P, Q};
    for (int k = 0; k < 4; ++k) {
        c.fitWeights2[k] = members[k] / l1;
        c.fitWeights3[k] = members[k] / l2;
        c.fitWeights4[k] = members[k] / l3;
    }
    c.coupling2[0] = m / l1;
    c.coupling2[1] = o / l1;
    c.coupling3[0] = r / l2;
    c.coupling3[1] = m / l2;
    c.coupling3[2] = o / l2;
    c.coupling4[0] = r / l3;
    c.coupling4[1] = m / l3;
    c.coupling4[2] = o / l3;
    return c;
}

void harmonic_filter(const THarmonicCoefficients& c, const float* energy, const float* amplitude,
                     float* bound, float* projection, float* levels) {
    float* const U = bound;
    float* const S = projection;
    float* const L = levels;

    for (int i = 0; i < harmonic_filter_bands; ++i) {
        if (i <= last_with_three) {
            U[i] = bound_of(c, amplitude, i, 3);
        } else if (i <= last_with_two) {
            U[i] = bound_of(c, amplitude, i, 2);
        } else if (i <= last_with_one) {
            const float a = amplitude[i];
            const float sum = c.boundSlack[0] * a + amplitude[i + 12];
            U[i] = sum < 0 ? 0 : sum < a ? sum * sum : energy[i];
        } else {
            U[i] = energy[i];
        }
    }
    for (int i = 0; i < harmonic_filter_bands; ++i) L[i] = U[i];

    for (int i = 0; i < harmonic_filter_bands; ++i) {
        if (i <= last_with_three) {
            const float* w = c.fitWeights4;
            S[i] = w[0] * L[i] + w[1] * L[i + 12] + w[2] * L[i + 19] + w[3] * L[i + 24];
        } else if (i <= last_with_two) {
            const float* w = c.fitWeights3;
            S[i] = w[0] * L[i] + w[1] * L[i + 12] + w[2] * L[i + 19];
        } else if (i <= last_with_one) {
            const float* w = c.fitWeights2;
            S[i] = w[0] * L[i] + w[1] * L[i + 12];
        } else {
            S[i] = L[i];
        }
    }

    // In place and in increasing band order: a band sees this sweep's new
    // values below it and the previous sweep's above it.
    for (int sweep = 0; sweep < sweeps; ++sweep) {
        for (int i = 0; i < harmonic_filter_bands; ++i) {
            const float v = S[i] - neighbours(c, L, i);
            L[i] = v < 0 ? 0 : v > U[i] ? U[i] : v;
        }
    }
}
