// The inner loop of the resonator note detector: every sample is correlated
// with two integer kernels per band. The detector keeps its 88 cosine and 88
// sine correlations side by side in one run of lanes (cosines first), and
// every kernel row in the same order, so one sample updates all of them with
// a single vector multiply-add per group of lanes.
//
// The arithmetic is int32 multiply-add modulo 2^32: exact in any order, so
// the vector form gives the same bits as a band-by-band loop. The kernels are
// scaled so that 16-bit samples never leave the int32 range; wrapping keeps
// wider input defined rather than meaningful.
#pragma once

#include <cstdint>

constexpr int ts107_correlation_lanes = 2 * 88;

// acc[l] += s * kernel[l] for l = 0 .. ts107_correlation_lanes - 1.
void ts107_correlate(int32_t* acc, const int32_t* kernel, int32_t s);
