// The level meter of the wave recorder: per-channel mean power of the
// signal with its DC removed, as single-precision floats.
//
// b gives the power a time constant of rate / 100 samples (10 ms); a gives
// the DC estimate one of about one second. 4.3429 is 10 / ln 10 and 90.309
// is 20 x log10(32768), so dbOffset + 4.3429 x ln(power) is the mean power
// relative to full scale in dB. Every constant is computed and stored as a
// float, step by step.
#pragma once

#include <atomic>
#include <cstdint>

struct MeterConstants {
    float b = 0;
    float oneMinusB = 1;
    float invOneMinusB = 1;
    float dbOffset = -90.309f;
    float a = 0;
    float oneMinusA = 1;
};

// The level shown for silence and for anything at or below one unit of power.
constexpr float kMeterFloorDb = -90.309f;

MeterConstants MeterConstantsFor(uint32_t rate);

// One buffer of PCM (16-bit signed, or 8-bit unsigned for any other width)
// into the per-channel DC estimates and powers; the channel index starts
// at 0 for every buffer. Lock-free: the arrays are read by another thread.
void MeterBuffer(const MeterConstants& k, const void* data, uint32_t bytes, uint16_t bits, uint16_t channels,
                 std::atomic<float>* dc, std::atomic<float>* power);

// The level in dB of one channel's power.
float MeterLevelDb(const MeterConstants& k, float power);
