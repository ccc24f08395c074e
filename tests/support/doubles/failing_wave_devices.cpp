/*
 * Wraps each device opened on the inner system in a failing device, and keeps a per-system list of
 * those open so FailOpenDevices can reach them. FailingDevice forwards most calls unchanged but
 * routes the queueing and starting calls through Working, which answers MMSYSERR_NODRIVER once a
 * failure text is set. OpenFailing opens on the inner system and lists the wrapper under the
 * system's lock, and each wrapper's destructor removes itself under that same lock. Locks are
 * taken in one order: system mutex, then device mutex, then the output device's position guard.
 */
#include "support/doubles/failing_wave_devices.h"

#include <algorithm>

namespace {

// What both directions' devices do alike: the inner device, the failure and
// the place in their system's list of open devices.
template <typename Interface, typename System, typename Self>
class FailingDevice : public Interface {
public:
    // The system is held by reference, so it must outlive the device, as its destructor uses the
    // system's list.
    FailingDevice(System& system, std::unique_ptr<Interface> inner) : system_(system), inner_(std::move(inner)) {}

    MMRESULT PrepareHeader(WaveHeader& header) override { return inner_->PrepareHeader(header); }
    MMRESULT UnprepareHeader(WaveHeader& header) override { return inner_->UnprepareHeader(header); }
    MMRESULT Reset() override { return inner_->Reset(); }
    MMRESULT Close() override { return inner_->Close(); }
    std::string FailureText() override {
        std::lock_guard lock(mutex_);
        return failure_;
    }

    // Fails for good: what the inner device holds is done, as by a Reset.
    void Fail(const std::string& text) {
        std::lock_guard lock(mutex_);
        failure_ = text;
        // Self supplies what it keeps before the reset; the output device reads its position here,
        // before the inner Reset can change it.
        static_cast<Self*>(this)->KeepPosition();
        // The inner Reset runs with the failure's lock held, so no Write or AddBuffer can reach
        // the inner device between the failure and the reset.
        inner_->Reset();
    }

protected:
    // Runs `call` on the inner device unless it failed.
    template <typename Call>
    MMRESULT Working(Call call) {
        std::lock_guard lock(mutex_);
        // The call never reaches the inner device, so nothing is queued or started.
        if (!failure_.empty()) return MMSYSERR_NODRIVER;
        return call(*inner_);
    }

    System& system_;
    std::unique_ptr<Interface> inner_;

private:
    std::mutex mutex_;
    std::string failure_;
};

// Opens on the inner system and wraps the result. An inner failure is returned unchanged with
// nothing listed or counted. The wrapper's raw pointer is listed before ownership moves to
// `device`, and it stays valid after the move.
template <typename Device, typename System, typename InnerOpen>
MMRESULT OpenFailing(System& system, std::mutex& mutex, std::vector<Device*>& open, int& opened,
                     InnerOpen innerOpen, std::unique_ptr<typename Device::Interface>& device) {
    std::unique_ptr<typename Device::Interface> inner;
    const MMRESULT result = innerOpen(inner);
    if (result != MMSYSERR_NOERROR) return result;
    auto made = std::make_unique<Device>(system, std::move(inner));
    // The system lock is taken only after the inner open returns, so a slow inner open holds no
    // lock.
    std::lock_guard lock(mutex);
    open.push_back(made.get());
    ++opened;
    device = std::move(made);
    return MMSYSERR_NOERROR;
}

}  // namespace

class FailingWaveOutDevice final
    : public FailingDevice<IWaveOutDevice, FailingWaveOutSystem, FailingWaveOutDevice> {
public:
    using Interface = IWaveOutDevice;
    using FailingDevice::FailingDevice;
    ~FailingWaveOutDevice() override {
        // OpenFailing lists every wrapper it makes, so find locates this one. Holding the system
        // lock, the destructor waits for any FailOpenDevices in progress to finish with it.
        std::lock_guard lock(system_.mutex_);
        system_.open_.erase(std::find(system_.open_.begin(), system_.open_.end(), this));
    }

    MMRESULT Write(WaveHeader& header) override {
        return Working([&](IWaveOutDevice& inner) { return inner.Write(header); });
    }
    MMRESULT Pause() override {
        return Working([](IWaveOutDevice& inner) { return inner.Pause(); });
    }
    MMRESULT Restart() override {
        return Working([](IWaveOutDevice& inner) { return inner.Restart(); });
    }
    // A failed device answers the position it had when it failed.
    MMRESULT GetPosition(MMTime& time) override {
        {
            std::lock_guard lock(positionGuard_);
            // After a failure the saved time and result are answered. The lock is let go before
            // the inner call, so that call runs without it.
            if (kept_) {
                time = last_;
                return lastResult_;
            }
        }
        return inner_->GetPosition(time);
    }

    // With the failure's lock held, before the inner device is reset.
    void KeepPosition() {
        std::lock_guard lock(positionGuard_);
        // The position is saved in bytes, so after a failure the caller gets a byte count whatever
        // type it asked for.
        last_.type = TIME_BYTES;
        lastResult_ = inner_->GetPosition(last_);
        kept_ = true;
    }

private:
    std::mutex positionGuard_;
    bool kept_ = false;
    MMTime last_;
    MMRESULT lastResult_ = MMSYSERR_NOERROR;
};

class FailingWaveInDevice final : public FailingDevice<IWaveInDevice, FailingWaveInSystem, FailingWaveInDevice> {
public:
    using Interface = IWaveInDevice;
    using FailingDevice::FailingDevice;
    ~FailingWaveInDevice() override {
        std::lock_guard lock(system_.mutex_);
        system_.open_.erase(std::find(system_.open_.begin(), system_.open_.end(), this));
    }

    MMRESULT AddBuffer(WaveHeader& header) override {
        return Working([&](IWaveInDevice& inner) { return inner.AddBuffer(header); });
    }
    MMRESULT Start() override {
        return Working([](IWaveInDevice& inner) { return inner.Start(); });
    }

    // An input device keeps nothing: this exists only for Fail's call through Self.
    void KeepPosition() {}
};

MMRESULT FailingWaveOutSystem::Open(int32_t deviceId, const WaveFormat& format, AutoResetEvent& done,
                                    std::unique_ptr<IWaveOutDevice>& device) {
    return OpenFailing<FailingWaveOutDevice>(
        *this, mutex_, open_, opened_,
        [&](std::unique_ptr<IWaveOutDevice>& inner) { return inner_.Open(deviceId, format, done, inner); }, device);
}

void FailingWaveOutSystem::FailOpenDevices(const std::string& text) {
    std::lock_guard lock(mutex_);
    // A device that already failed gets the new text and another inner Reset.
    for (FailingWaveOutDevice* device : open_) device->Fail(text);
}

// Counts opens that succeeded, closed devices included; it never goes down.
int FailingWaveOutSystem::Opened() {
    std::lock_guard lock(mutex_);
    return opened_;
}

MMRESULT FailingWaveInSystem::Open(int32_t deviceId, const WaveFormat& format, ThreadMessageQueue& queue,
                                   std::unique_ptr<IWaveInDevice>& device) {
    return OpenFailing<FailingWaveInDevice>(
        *this, mutex_, open_, opened_,
        [&](std::unique_ptr<IWaveInDevice>& inner) { return inner_.Open(deviceId, format, queue, inner); }, device);
}

void FailingWaveInSystem::FailOpenDevices(const std::string& text) {
    std::lock_guard lock(mutex_);
    for (FailingWaveInDevice* device : open_) device->Fail(text);
}

int FailingWaveInSystem::Opened() {
    std::lock_guard lock(mutex_);
    return opened_;
}
