#include "platform/wave/alsa_hw_params.h"

#include <algorithm>
#include <cstdint>

namespace {

// 200 ms of ring on the device: deep enough for a worker that refills
// every 250 ms buffer, shallow enough that a position follows what is heard.
constexpr uint64_t kRingMicroseconds = 200000;
// Periods a ring holds, as aplay asks for them: the device wakes its feeder
// (or its reader) four times a ring.
constexpr snd_pcm_uframes_t kPeriodsPerRing = 4;

// Narrows `space` by `step` where the device allows it, and leaves it as it
// was where not; `trial` is room for the attempt.
template <typename Step>
void Narrow(snd_pcm_hw_params_t* space, snd_pcm_hw_params_t* trial, Step step) {
    snd_pcm_hw_params_copy(trial, space);
    if (step(trial) >= 0) snd_pcm_hw_params_copy(space, trial);
}

}  // namespace

bool SetAlsaHwParams(snd_pcm_t* pcm, snd_pcm_format_t format, unsigned channels, unsigned rate, bool& canPause) {
    snd_pcm_hw_params_t* space;
    snd_pcm_hw_params_t* trial;
    snd_pcm_hw_params_alloca(&space);
    snd_pcm_hw_params_alloca(&trial);
    const bool takesFormat = snd_pcm_hw_params_any(pcm, space) >= 0 &&
                             snd_pcm_hw_params_set_access(pcm, space, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0 &&
                             snd_pcm_hw_params_set_format(pcm, space, format) >= 0 &&
                             snd_pcm_hw_params_set_channels(pcm, space, channels) >= 0 &&
                             snd_pcm_hw_params_set_rate(pcm, space, rate, 0) >= 0;
    if (!takesFormat) return false;

    // Where the device offers neither the period nor the ring asked for,
    // the nearest it offers is taken, and where it offers no nearest
    // either, the device chooses.
    const snd_pcm_uframes_t ringFrames = std::max<snd_pcm_uframes_t>(rate * kRingMicroseconds / 1000000, 1);
    snd_pcm_uframes_t period = std::max<snd_pcm_uframes_t>(ringFrames / kPeriodsPerRing, 1);
    Narrow(space, trial, [&](snd_pcm_hw_params_t* params) {
        return snd_pcm_hw_params_set_period_size_near(pcm, params, &period, nullptr);
    });
    snd_pcm_uframes_t buffer = ringFrames;
    Narrow(space, trial,
           [&](snd_pcm_hw_params_t* params) { return snd_pcm_hw_params_set_buffer_size_near(pcm, params, &buffer); });
    if (snd_pcm_hw_params(pcm, space) < 0) return false;
    canPause = snd_pcm_hw_params_can_pause(space) == 1;
    return true;
}
