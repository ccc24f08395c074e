/*
 * The list checks requests against its names and formats: caps by index, whether a format is
 * accepted, and the open attempt, whose result is logged, success or not, whenever the log is
 * kept.
 */
#include "platform/virtual/virtual_wave_devices.h"

#include <algorithm>

MMRESULT VirtualWaveDeviceList::Caps(uint32_t deviceId, WaveCaps& caps) const {
    if (deviceId >= names_.size()) return MMSYSERR_BADDEVICEID;
    SetWaveDeviceName(caps, names_[deviceId].c_str());
    return MMSYSERR_NOERROR;
}

bool VirtualWaveDeviceList::Accepts(const WaveFormat& format) const {
    const uint16_t bits = format.bitsPerSample;
    if (format.formatTag != WAVE_FORMAT_PCM || (bits != 8 && bits != 16) || format.channels == 0 ||
        format.samplesPerSec == 0)
        return false;
    // Rejects a format whose other fields differ from what PcmWaveFormat derives from its rate,
    // channels and bits.
    if (!(format == PcmWaveFormat(format.samplesPerSec, format.channels, bits))) return false;
    return accepted_.empty() || std::find(accepted_.begin(), accepted_.end(), format) != accepted_.end();
}

MMRESULT VirtualWaveDeviceList::TryOpen(int32_t deviceId, const WaveFormat& format, int32_t& number) {
    MMRESULT result = MMSYSERR_NOERROR;
    // The mapper fails only when there are no devices; the order of checks decides which error
    // wins: a bad id, then a forced failure, then the format.
    if (deviceId == WAVE_MAPPER ? names_.empty() : (deviceId < 0 || uint32_t(deviceId) >= names_.size()))
        result = MMSYSERR_BADDEVICEID;
    else if (openFailure_ != MMSYSERR_NOERROR)
        result = openFailure_;
    else if (!Accepts(format))
        result = WAVERR_BADFORMAT;
    if (log_ == VirtualLog::Kept) opens_.push_back({deviceId, format, result});
    number = deviceId == WAVE_MAPPER ? 0 : deviceId;
    return result;
}
