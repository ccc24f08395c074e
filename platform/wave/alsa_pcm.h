// ALSA PCM devices as the wave output and input list and open them: every
// PCM device of every sound card, in card order, named "card: device" and
// opened through the plug layer, which converts to what the card plays. The
// mapper opens ALSA's default device, and only while some card exists.
// alsa-lib's own error printing is silenced before the first ALSA call.
#pragma once

#include <alsa/asoundlib.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/multimedia/multimedia_result.h"
#include "platform/wave/wave_header.h"

struct AlsaPcmEntry {
    std::string name;
    std::string device;  // the ALSA name to open
};

std::vector<AlsaPcmEntry> AlsaPcmDevices(snd_pcm_stream_t stream);

// The ALSA name for deviceId of `entries` (WAVE_MAPPER: the default), or
// MMSYSERR_BADDEVICEID.
MMRESULT AlsaPcmDeviceName(const std::vector<AlsaPcmEntry>& entries, int32_t deviceId, std::string& device);

// Opens `device` non-blocking with exactly this PCM format, interleaved;
// WAVERR_BADFORMAT when the format cannot be set. `canPause`: the hardware
// pauses by itself.
MMRESULT OpenAlsaPcm(const std::string& device, snd_pcm_stream_t stream, const WaveFormat& format,
                     snd_pcm_t*& pcm, bool& canPause);

// One direction's devices as a wave system lists them: read again by each
// Count, and before any other question only when never read. Thread-safe.
class AlsaPcmList {
public:
    explicit AlsaPcmList(snd_pcm_stream_t stream) : stream_(stream) {}

    uint32_t Count();
    MMRESULT Caps(uint32_t deviceId, WaveCaps& caps);
    // The ALSA name to open for deviceId (WAVE_MAPPER: the default).
    MMRESULT DeviceName(int32_t deviceId, std::string& device);

private:
    // With the lock held: the list read by the last Count, or now.
    void ListOnce();

    const snd_pcm_stream_t stream_;
    std::mutex mutex_;
    std::vector<AlsaPcmEntry> entries_;
    bool listed_ = false;
};
