// Wave output and input systems over another system of the same direction
// (a virtual one, in tests), whose open devices can be made to fail for
// good the way a device whose sound server died does: every buffer it held
// is done (an input buffer keeps the bytes it recorded so far) and its user
// is woken, as after a Reset; from then on Write (AddBuffer) and Restart
// (Start) answer MMSYSERR_NODRIVER and queue nothing, the position is no
// longer answered, and FailureText gives the failure's text. Devices opened
// after the failure work again, unless the inner system is told to refuse
// opens (its FailOpens). Thread-safe; the systems must outlive their
// devices.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/wave/wave_in.h"
#include "platform/wave/wave_out.h"

class FailingWaveOutDevice;
class FailingWaveInDevice;

class FailingWaveOutSystem final : public IWaveOutSystem {
public:
    explicit FailingWaveOutSystem(IWaveOutSystem& inner) : inner_(inner) {}

    uint32_t GetNumDevs() override { return inner_.GetNumDevs(); }
    MMRESULT GetDevCaps(uint32_t deviceId, WaveCaps& caps) override { return inner_.GetDevCaps(deviceId, caps); }
    MMRESULT Open(int32_t deviceId, const WaveFormat& format, AutoResetEvent& done,
                  std::unique_ptr<IWaveOutDevice>& device) override;

    // Every device open now fails for good with `text`.
    void FailOpenDevices(const std::string& text);
    // Opens that succeeded so far.
    int Opened();

private:
    friend class FailingWaveOutDevice;

    IWaveOutSystem& inner_;
    std::mutex mutex_;
    std::vector<FailingWaveOutDevice*> open_;
    int opened_ = 0;
};

class FailingWaveInSystem final : public IWaveInSystem {
public:
    explicit FailingWaveInSystem(IWaveInSystem& inner) : inner_(inner) {}

    uint32_t GetNumDevs() override { return inner_.GetNumDevs(); }
    MMRESULT GetDevCaps(uint32_t deviceId, WaveCaps& caps) override { return inner_.GetDevCaps(deviceId, caps); }
    MMRESULT Open(int32_t deviceId, const WaveFormat& format, ThreadMessageQueue& queue,
                  std::unique_ptr<IWaveInDevice>& device) override;

    // Every device open now fails for good with `text`.
    void FailOpenDevices(const std::string& text);
    // Opens that succeeded so far.
    int Opened();

private:
    friend class FailingWaveInDevice;

    IWaveInSystem& inner_;
    std::mutex mutex_;
    std::vector<FailingWaveInDevice*> open_;
    int opened_ = 0;
};
