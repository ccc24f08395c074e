// What the virtual wave output and input have in common: the list of
// devices, the formats they accept and the log of every open tried.
// Not thread-safe by itself: the virtual systems hold their lock around it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/multimedia/multimedia_result.h"
#include "platform/wave/wave_header.h"

struct WaveOpenRecord {
    int32_t deviceId;  // as asked (WAVE_MAPPER or a number)
    WaveFormat format;
    MMRESULT result;
};

class VirtualWaveDeviceList {
public:
    explicit VirtualWaveDeviceList(std::vector<std::string> names) : names_(std::move(names)) {}

    void SetDevices(std::vector<std::string> names) { names_ = std::move(names); }
    // Empty: every PCM format of 8 or 16 bits is accepted.
    void SetAcceptedFormats(std::vector<WaveFormat> formats) { accepted_ = std::move(formats); }
    void FailOpens(MMRESULT code) { openFailure_ = code; }

    uint32_t Count() const { return static_cast<uint32_t>(names_.size()); }
    MMRESULT Caps(uint32_t deviceId, WaveCaps& caps) const;
    // Checks an open and logs it; on success `number` is the device opened
    // (the mapper opens device 0).
    MMRESULT TryOpen(int32_t deviceId, const WaveFormat& format, int32_t& number);
    const std::vector<WaveOpenRecord>& Opens() const { return opens_; }

private:
    bool Accepts(const WaveFormat& format) const;

    std::vector<std::string> names_;
    std::vector<WaveFormat> accepted_;
    MMRESULT openFailure_ = MMSYSERR_NOERROR;
    std::vector<WaveOpenRecord> opens_;
};
