// Plain scalar references of the pitch kernels, written straight from the
// arithmetic they must follow (one butterfly, one resonator at a time, in
// the stated order). The engine's vectorised kernels must agree with them
// bit for bit.
#pragma once

#include <cstdint>
#include <vector>

struct SensorsBank;

namespace pitchref {

// Window, decimation and bit-reversed placement of the FFT method.
std::vector<float> window(const int32_t* samples, int n, int c);
// Hartley transform of bit-reversed points and the power spectrum, angles
// read from the angle tables by index for every butterfly.
void power(std::vector<float>& x, int bits);

// One resonator of the Sensors bank as a record: state, block transition,
// input weights, accumulators, pole powers, energy.
struct Resonator {
    float s0, s1;
    float phi00, phi01, phi10, phi11;
    float mu00, mu01, mu10, mu11;
    float c0, c1;
    float B[10];
    float A[10];
    float energy;
};

struct Bank {
    std::vector<Resonator> resonators;
    int position = 11;
};

// The engine bank's coefficients and state as records, block position 11.
Bank copy_of(const SensorsBank& engine);
void step(Bank& bank, float x);

}  // namespace pitchref
