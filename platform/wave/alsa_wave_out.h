// The system's wave output on Linux: ALSA PCM playback devices (see
// platform/wave/alsa_pcm.h). Each open device has a thread of its own that feeds
// the queued buffers into the card's ring; a buffer is done once all of it
// has been played: once the frames fed less the card's own delay reach its
// end, or the ring has run empty after it. When nothing more is queued the
// thread starts the card itself, so a queue shorter than the ring plays
// too. The position is what was fed less the card's own delay, so it
// follows what is heard. The list is read again by each GetNumDevs.
// Thread-safe.
#pragma once

#include "platform/wave/alsa_pcm.h"
#include "platform/wave/wave_out.h"

class AlsaWaveOutSystem final : public IWaveOutSystem {
public:
    uint32_t GetNumDevs() override;
    MMRESULT GetDevCaps(uint32_t deviceId, WaveCaps& caps) override;
    MMRESULT Open(int32_t deviceId, const WaveFormat& format, AutoResetEvent& done,
                  std::unique_ptr<IWaveOutDevice>& device) override;

private:
    AlsaPcmList devices_{SND_PCM_STREAM_PLAYBACK};
};
