/*
 * Shared helpers of the wave devices: a PCM format built from rate, channels and bits, field-wise
 * format equality, header blanking and name copying.
 */
#include "platform/wave/wave_header.h"

#include <algorithm>
#include <cstring>

WaveFormat PcmWaveFormat(uint32_t rate, uint16_t channels, uint16_t bits) {
    WaveFormat format;
    format.formatTag = WAVE_FORMAT_PCM;
    format.channels = channels;
    format.samplesPerSec = rate;
    // Bytes per sample are truncated: 2 channels of 16 bits give 4.
    format.blockAlign = static_cast<uint16_t>(channels * (bits / 8));
    // Computed in 64 bits, e.g. 4 x 44100 = 176400; only a product past UINT32_MAX is clamped.
    format.avgBytesPerSec = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{format.blockAlign} * rate, UINT32_MAX));
    format.bitsPerSample = bits;
    return format;
}

bool operator==(const WaveFormat& a, const WaveFormat& b) {
    return a.formatTag == b.formatTag && a.channels == b.channels && a.samplesPerSec == b.samplesPerSec &&
           a.avgBytesPerSec == b.avgBytesPerSec && a.blockAlign == b.blockAlign &&
           a.bitsPerSample == b.bitsPerSample;
}

void ClearWaveHeader(WaveHeader& header) {
    header.data = nullptr;
    header.bufferLength = 0;
    header.bytesRecorded = 0;
    header.flags.store(0);
    header.loops = 0;
}

void SetWaveDeviceName(WaveCaps& caps, const char* name) {
    // A null name counts as empty; anything longer is cut to 31 characters so the terminating zero
    // fits.
    const size_t length = name ? std::min<size_t>(std::strlen(name), kWaveDeviceNameSize - 1) : 0;
    if (length) std::memcpy(caps.name, name, length);
    caps.name[length] = '\0';
}
