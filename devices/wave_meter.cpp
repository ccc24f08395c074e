/*
 * Computes the meter's filter constants for a sample rate and runs each PCM sample through two
 * leaky sums. The first tracks the channel's DC, which is subtracted from the sample; the second
 * sums the squares of what is left. MeterLevelDb turns that second sum into dB.
 */
#include "devices/wave_meter.h"

#include <cmath>

MeterConstants MeterConstantsFor(uint32_t rate) {
    MeterConstants k;
    const float c = static_cast<float>(rate * 0.01);
    // At 44100 Hz, c is 441 and b is 441/442, about 0.99774. The power sum settles at mean square
    // / (1 - b), so dbOffset adds ln(1 - b) to cancel that gain.
    k.b = c / (c + 1.0f);
    k.oneMinusB = 1.0f - k.b;
    k.invOneMinusB = 1.0f / k.oneMinusB;
    k.dbOffset = std::log(k.oneMinusB) * 4.3429f - 90.309f;
    const float r = static_cast<float>(rate * 1.0);
    k.a = r / (r + 1.0f);
    k.oneMinusA = 1.0f - k.a;
    return k;
}

namespace {

void MeterSample(const MeterConstants& k, int32_t x, std::atomic<float>& dc, std::atomic<float>& power) {
    const float estimate = k.a * dc.load(std::memory_order_relaxed) + static_cast<float>(x);
    dc.store(estimate, std::memory_order_relaxed);
    // dc holds the samples' sum scaled by 1/(1 - a), so multiplying by oneMinusA gives the mean to
    // subtract.
    const auto y = static_cast<int16_t>(static_cast<int32_t>(static_cast<float>(x) - estimate * k.oneMinusA));
    const int32_t square = int32_t{y} * y;
    power.store(k.b * power.load(std::memory_order_relaxed) + static_cast<float>(square), std::memory_order_relaxed);
}

}  // namespace

void MeterBuffer(const MeterConstants& k, const void* data, uint32_t bytes, uint16_t bits, uint16_t channels,
                 std::atomic<float>* dc, std::atomic<float>* power) {
    if (channels == 0) return;
    const auto* in = static_cast<const uint8_t*>(data);
    uint16_t channel = 0;
    const uint32_t samples = bits == 16 ? bytes / 2 : bytes;
    for (uint32_t i = 0; i < samples; ++i) {
        int32_t x;
        if (bits == 16) {
            // Little-endian: the low byte comes first, and the 16 bits are read as signed.
            x = static_cast<int16_t>(static_cast<uint16_t>(in[2 * i] | in[2 * i + 1] << 8));
        } else {
            // 8-bit samples are unsigned around 128. Scaling by 256 puts them on the 16-bit range,
            // so 255 becomes 32512.
            x = (int32_t{in[i]} - 128) * 256;
        }
        MeterSample(k, x, dc[channel], power[channel]);
        if (++channel == channels) channel = 0;
    }
}

float MeterLevelDb(const MeterConstants& k, float power) {
    // power above invOneMinusB means a mean square above one unit. At or below that, the floor is
    // returned, which also keeps log away from zero.
    return power > k.invOneMinusB ? 4.3429f * std::log(power) + k.dbOffset : kMeterFloorDb;
}
