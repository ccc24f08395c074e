// The system's wave input on Linux: ALSA PCM capture devices (see
// platform/wave/alsa_pcm.h). Each open device has a thread of its own that
// reads the card into the added buffers, oldest first, and posts each one
// filled. The list is read again by each GetNumDevs. Thread-safe.
#pragma once

#include "platform/wave/alsa_pcm.h"
#include "platform/wave/wave_in.h"

class AlsaWaveInSystem final : public IWaveInSystem {
public:
    uint32_t GetNumDevs() override;
    MMRESULT GetDevCaps(uint32_t deviceId, WaveCaps& caps) override;
    MMRESULT Open(int32_t deviceId, const WaveFormat& format, ThreadMessageQueue& queue,
                  std::unique_ptr<IWaveInDevice>& device) override;

private:
    AlsaPcmList devices_{SND_PCM_STREAM_CAPTURE};
};
