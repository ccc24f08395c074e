// The Sensors method's bank of 84 damped resonators, resonator k tuned to
// semitone band k, fed one sample (22050 Hz, 16-bit scale) at a time. The
// input is gathered in blocks of 11 samples: each sample adds its share
// (weighted by a power of the resonator's pole) to two accumulators, and
// every eleventh sample moves the two-value state one block on and updates
// the smoothed energy.
//
// The design is built once, on first use, and only read afterwards; every
// analysis run works on its own copy of the bank and its own block position
// (see pitch_run.h), on its own thread. Single precision throughout; every
// float operation happens in one fixed order per resonator, so results are
// bit-exact between builds.
#pragma once

#include <cstdint>

inline constexpr int sensors_count = 84;
inline constexpr int sensors_block = 11;
// The bank is stored by field, one array per coefficient, each padded to a
// whole number of vectors; resonators 84..87 are all zero and stay silent.
inline constexpr int sensors_lanes = 88;

struct SensorsBank {
    alignas(32) float s0[sensors_lanes];
    alignas(32) float s1[sensors_lanes];
    // State transition over one block.
    alignas(32) float phi00[sensors_lanes];
    alignas(32) float phi01[sensors_lanes];
    alignas(32) float phi10[sensors_lanes];
    alignas(32) float phi11[sensors_lanes];
    // How the block's accumulated input enters the state.
    alignas(32) float mu00[sensors_lanes];
    alignas(32) float mu01[sensors_lanes];
    alignas(32) float mu10[sensors_lanes];
    alignas(32) float mu11[sensors_lanes];
    // Input accumulators of the current block.
    alignas(32) float c0[sensors_lanes];
    alignas(32) float c1[sensors_lanes];
    // Real (B) and imaginary (A) parts of p^1 .. p^10: row q − 1 holds p^q.
    alignas(32) float B[sensors_block - 1][sensors_lanes];
    alignas(32) float A[sensors_block - 1][sensors_lanes];
    alignas(32) float energy[sensors_lanes];
};

// Per-block decay D of the smoothed energy and the gain K = sqrt(1 − D).
struct SensorsConstants {
    float decay;
    double gain;
};
// Computes D and K.
SensorsConstants sensors_init_constants();
// D and K, set from sensors_init_constants() during static initialisation.
extern const float sensors_decay;
extern const double sensors_gain;

// The bank designed with damping 0.02 and no tuning offset, cleared; built
// by the first call, on any thread.
const SensorsBank& sensors_standard_bank();
// Prepares a run's resonators: the bank a copy of the standard design, the
// block position (the samples still missing in the current block, 1..11) 11.
void sensors_init(SensorsBank& bank, int32_t& block_pos);
// Fills every coefficient of the bank for damping a and a tuning offset of r
// semitones; the arithmetic in double precision, each coefficient a float.
void sensors_design(SensorsBank& bank, double damping, double offset);
// Zeroes the states, accumulators and energies; leaves the block position.
void sensors_clear(SensorsBank& bank);
// Feeds one sample to all resonators of the bank.
void sensors_step(SensorsBank& bank, int32_t& block_pos, float x);
// sensors_step for each of count int32 samples, in order.
void sensors_feed(SensorsBank& bank, int32_t& block_pos, const int32_t* samples, int32_t count);
