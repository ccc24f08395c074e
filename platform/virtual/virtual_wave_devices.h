// What the virtual wave output and input have in common: the list of
// devices, the formats they accept and the log of every open tried (kept
// for the system's life with VirtualLog::Kept, never with None); the state
// a system shares with the devices it opened; the settings and questions
// both systems answer; and what every virtual device does alike. The list
// is not thread-safe by itself: everything else holds the shared lock
// around it.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/multimedia/multimedia_result.h"
#include "platform/virtual/virtual_log.h"
#include "platform/wave/wave_header.h"

struct WaveOpenRecord {
    int32_t deviceId;  // as asked (WAVE_MAPPER or a number)
    WaveFormat format;
    MMRESULT result;
};

class VirtualWaveDeviceList {
public:
    VirtualWaveDeviceList(std::vector<std::string> names, VirtualLog log) : names_(std::move(names)), log_(log) {}

    void SetDevices(std::vector<std::string> names) { names_ = std::move(names); }
    // Empty: every PCM format of 8 or 16 bits is accepted.
    void SetAcceptedFormats(std::vector<WaveFormat> formats) { accepted_ = std::move(formats); }
    void FailOpens(MMRESULT code) { openFailure_ = code; }

    uint32_t Count() const { return static_cast<uint32_t>(names_.size()); }
    MMRESULT Caps(uint32_t deviceId, WaveCaps& caps) const;
    // Checks an open and logs it when the log is kept; on success `number`
    // is the device opened (the mapper opens device 0).
    MMRESULT TryOpen(int32_t deviceId, const WaveFormat& format, int32_t& number);
    // Every open tried, oldest first; empty when the log is not kept.
    const std::vector<WaveOpenRecord>& Opens() const { return opens_; }
    VirtualLog Log() const { return log_; }

private:
    bool Accepts(const WaveFormat& format) const;

    std::vector<std::string> names_;
    const VirtualLog log_;
    std::vector<WaveFormat> accepted_;
    MMRESULT openFailure_ = MMSYSERR_NOERROR;
    std::vector<WaveOpenRecord> opens_;
};

// What one virtual system shares with the devices it opened (Device: the
// direction's device): one lock for all of them, the list, and the devices
// open now. A direction's own state derives from it.
template <typename Device>
struct VirtualWaveShared {
    VirtualWaveShared(std::vector<std::string> names, VirtualLog log) : list(std::move(names), log) {}

    std::mutex mutex;
    std::condition_variable changed;
    VirtualWaveDeviceList list;
    std::vector<Device*> open;
};

// The settings and questions of the device list, as both systems answer
// them; the direction makes the shared state and opens its devices.
template <typename Device>
class VirtualWaveSystem {
public:
    void SetDevices(std::vector<std::string> names) {
        std::lock_guard lock(core_->mutex);
        core_->list.SetDevices(std::move(names));
    }
    // Empty: every PCM format of 8 or 16 bits is accepted.
    void SetAcceptedFormats(std::vector<WaveFormat> formats) {
        std::lock_guard lock(core_->mutex);
        core_->list.SetAcceptedFormats(std::move(formats));
    }
    // Every following Open answers `code` (MMSYSERR_NOERROR: opens again).
    void FailOpens(MMRESULT code) {
        std::lock_guard lock(core_->mutex);
        core_->list.FailOpens(code);
    }
    // Every open tried, oldest first; empty when the log is not kept.
    std::vector<WaveOpenRecord> Opens() {
        std::lock_guard lock(core_->mutex);
        return core_->list.Opens();
    }
    int OpenDevices() {
        std::lock_guard lock(core_->mutex);
        return static_cast<int>(core_->open.size());
    }

protected:
    explicit VirtualWaveSystem(std::shared_ptr<VirtualWaveShared<Device>> core) : core_(std::move(core)) {}
    ~VirtualWaveSystem() = default;

    uint32_t CountDevices() {
        std::lock_guard lock(core_->mutex);
        return core_->list.Count();
    }
    MMRESULT DeviceCaps(uint32_t deviceId, WaveCaps& caps) {
        std::lock_guard lock(core_->mutex);
        return core_->list.Caps(deviceId, caps);
    }

    const std::shared_ptr<VirtualWaveShared<Device>> core_;
};

// What every virtual device does alike (Interface: IWaveOutDevice or
// IWaveInDevice): its place in the open list, the header bookkeeping and
// Close, each refused once the device is closed. The direction says
// whether buffers are still on it, and its destructor calls Leave before
// its own members go, so that no system call finds it half destroyed.
template <typename Interface, typename Device>
class VirtualWaveDevice : public Interface {
public:
    MMRESULT PrepareHeader(WaveHeader& header) override {
        std::lock_guard lock(core_->mutex);
        if (!open_) return MMSYSERR_INVALHANDLE;
        WaveHeaderBook::Prepare(header);
        return MMSYSERR_NOERROR;
    }

    MMRESULT UnprepareHeader(WaveHeader& header) override {
        std::lock_guard lock(core_->mutex);
        if (!open_) return MMSYSERR_INVALHANDLE;
        if (WaveHeaderBook::InQueue(header)) return WAVERR_STILLPLAYING;
        if (const MMRESULT refused = RefuseUnprepare()) return refused;
        WaveHeaderBook::Unprepare(header);
        return MMSYSERR_NOERROR;
    }

    MMRESULT Close() override {
        std::lock_guard lock(core_->mutex);
        if (!open_) return MMSYSERR_INVALHANDLE;
        if (HoldsBuffers()) return WAVERR_STILLPLAYING;
        Forget();
        return MMSYSERR_NOERROR;
    }

    // A virtual device never fails for good.
    std::string FailureText() override { return {}; }

protected:
    // `self`: the device being made, as the open list names it.
    VirtualWaveDevice(std::shared_ptr<VirtualWaveShared<Device>> core, Device* self)
        : core_(std::move(core)), self_(self) {
        core_->open.push_back(self_);
    }

    ~VirtualWaveDevice() override { Leave(); }

    // Leaves the open list; the device answers as closed from then on.
    void Leave() {
        std::lock_guard lock(core_->mutex);
        Forget();
    }

    // With the lock held.
    virtual bool HoldsBuffers() const = 0;
    // With the lock held: a fault asked for, or MMSYSERR_NOERROR.
    virtual MMRESULT RefuseUnprepare() { return MMSYSERR_NOERROR; }

    const std::shared_ptr<VirtualWaveShared<Device>> core_;
    bool open_ = true;

private:
    void Forget() {
        if (!open_) return;
        open_ = false;
        auto& open = core_->open;
        open.erase(std::remove(open.begin(), open.end(), self_), open.end());
        core_->changed.notify_all();
    }

    Device* const self_;
};
