/*
 * Simulates wave capture devices that share one lock, one condition variable and one set of fault
 * settings with the system that opened them. A caller opens a device, adds prepared headers and
 * starts it. Nothing is recorded until VirtualWaveInSystem::Deliver runs, which fills the oldest
 * added headers from the signal, marks them done and posts MM_WIM_DATA to the device's message
 * queue. Reset hands back every remaining header the same way, unfilled. WaitAdded lets a test
 * block until enough buffers are waiting to be filled.
 */
#include "platform/virtual/virtual_wave_in.h"

#include <algorithm>
#include <deque>

struct VirtualWaveInSystem::Shared : VirtualWaveShared<VirtualWaveInDevice> {
    using VirtualWaveShared::VirtualWaveShared;

    MMRESULT startFailure = MMSYSERR_NOERROR;
    MMRESULT addFailure = MMSYSERR_NOERROR;
    // Counted down by each refused unprepare; once it reaches zero, unprepares pass again.
    int failingUnprepares = 0;
    MMRESULT unprepareFailure = MMSYSERR_NOERROR;
    // An empty signal records silence: zero samples, which 8-bit formats store as 128.
    VirtualWaveSignal signal;
    // Summed over all devices by Fill and never reset, not even by a device's Reset.
    uint64_t framesDelivered = 0;
};

class VirtualWaveInDevice final : public VirtualWaveDevice<IWaveInDevice, VirtualWaveInDevice> {
public:
    VirtualWaveInDevice(std::shared_ptr<VirtualWaveInSystem::Shared> shared, const WaveFormat& format,
                        ThreadMessageQueue& queue)
        : VirtualWaveDevice(shared, this), shared_(std::move(shared)), format_(format), queue_(queue) {}

    ~VirtualWaveInDevice() override { Leave(); }

    // The checks run in order: a closed device, then an unprepared header, then a requested fault.
    // bytesRecorded is cleared so that a reused header reads as empty until it is filled. Waiters
    // in WaitAdded are woken.
    MMRESULT AddBuffer(WaveHeader& header) override {
        std::lock_guard lock(shared_->mutex);
        if (!open_) return MMSYSERR_INVALHANDLE;
        if (!WaveHeaderBook::Prepared(header)) return WAVERR_UNPREPARED;
        if (shared_->addFailure != MMSYSERR_NOERROR) return shared_->addFailure;
        header.bytesRecorded = 0;
        WaveHeaderBook::Queue(header);
        added_.push_back(&header);
        shared_->changed.notify_all();
        return MMSYSERR_NOERROR;
    }

    // Only marks the device started, because Deliver fills buffers, not time. Waiters are woken
    // because Added counts nothing on a stopped device.
    MMRESULT Start() override {
        std::lock_guard lock(shared_->mutex);
        if (!open_) return MMSYSERR_INVALHANDLE;
        if (shared_->startFailure != MMSYSERR_NOERROR) return shared_->startFailure;
        started_ = true;
        shared_->changed.notify_all();
        return MMSYSERR_NOERROR;
    }

    // Hands back every added header oldest first, each still showing the zero bytesRecorded that
    // AddBuffer set, and each posted as MM_WIM_DATA.
    MMRESULT Reset() override {
        std::lock_guard lock(shared_->mutex);
        if (!open_) return MMSYSERR_INVALHANDLE;
        started_ = false;
        while (!added_.empty()) GiveBack();
        return MMSYSERR_NOERROR;
    }

    // With the shared lock held.
    uint32_t Deliver(uint32_t buffers) {
        // A stopped device keeps its buffers. Each delivered buffer is filled and then given back,
        // so at most `buffers` messages are posted per call.
        if (!started_) return 0;
        uint32_t delivered = 0;
        while (delivered < buffers && !added_.empty()) {
            Fill(*added_.front());
            GiveBack();
            ++delivered;
        }
        return delivered;
    }

    // Reports zero while stopped, so WaitAdded counts only buffers that a Deliver could fill.
    uint32_t Added() const { return started_ ? static_cast<uint32_t>(added_.size()) : 0; }

private:
    bool HoldsBuffers() const override { return !added_.empty(); }

    // Example: FailUnprepares(2, code) makes the next two calls answer code, and the third answers
    // MMSYSERR_NOERROR.
    MMRESULT RefuseUnprepare() override {
        if (shared_->failingUnprepares == 0) return MMSYSERR_NOERROR;
        --shared_->failingUnprepares;
        return shared_->unprepareFailure;
    }

    void Fill(WaveHeader& header) {
        // Fills whole frames only. For 16-bit stereo, blockAlign is 4, so a 1002-byte buffer takes
        // 250 frames and reports 1000 bytes recorded; its last two bytes are left untouched.
        const uint32_t frames = header.bufferLength / format_.blockAlign;
        uint8_t* out = header.data;
        for (uint32_t f = 0; f < frames; ++f, ++frame_) {
            for (uint16_t c = 0; c < format_.channels; ++c) {
                const int16_t value = shared_->signal ? shared_->signal(frame_, c) : 0;
                // 16-bit samples are written low byte first. Any other depth stores the high byte
                // plus 128, so -32768 becomes 0, 0 becomes 128 and 32767 becomes 255.
                if (format_.bitsPerSample == 16) {
                    *out++ = static_cast<uint8_t>(value);
                    *out++ = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
                } else {
                    *out++ = static_cast<uint8_t>((value >> 8) + 128);
                }
            }
        }
        header.bytesRecorded = frames * format_.blockAlign;
        shared_->framesDelivered += frames;
    }

    // Needs added_ to be non-empty and the lock held. The header's address travels as the message
    // parameter.
    void GiveBack() {
        WaveHeader* header = added_.front();
        added_.pop_front();
        WaveHeaderBook::Done(*header);
        queue_.Post(MM_WIM_DATA, 0, reinterpret_cast<uintptr_t>(header));
    }

    std::shared_ptr<VirtualWaveInSystem::Shared> shared_;
    WaveFormat format_;
    ThreadMessageQueue& queue_;
    std::deque<WaveHeader*> added_;
    // The frame index passed to the signal keeps counting across buffers and Reset, so the signal
    // runs on without restarting.
    uint64_t frame_ = 0;
    bool started_ = false;
};

VirtualWaveInSystem::VirtualWaveInSystem(std::vector<std::string> names, VirtualLog log)
    : VirtualWaveInSystem(std::make_shared<Shared>(std::move(names), log)) {}

VirtualWaveInSystem::VirtualWaveInSystem(std::shared_ptr<Shared> shared)
    : VirtualWaveSystem(shared), shared_(std::move(shared)) {}

uint32_t VirtualWaveInSystem::GetNumDevs() { return CountDevices(); }

MMRESULT VirtualWaveInSystem::GetDevCaps(uint32_t deviceId, WaveCaps& caps) { return DeviceCaps(deviceId, caps); }

MMRESULT VirtualWaveInSystem::Open(int32_t deviceId, const WaveFormat& format, ThreadMessageQueue& queue,
                                   std::unique_ptr<IWaveInDevice>& device) {
    std::lock_guard lock(shared_->mutex);
    int32_t number = 0;
    const MMRESULT result = shared_->list.TryOpen(deviceId, format, number);
    // A device is made only on success; on failure `device` is left as it was.
    if (result == MMSYSERR_NOERROR) device = std::make_unique<VirtualWaveInDevice>(shared_, format, queue);
    return result;
}

void VirtualWaveInSystem::FailStarts(MMRESULT code) {
    std::lock_guard lock(shared_->mutex);
    shared_->startFailure = code;
}

void VirtualWaveInSystem::FailAddBuffers(MMRESULT code) {
    std::lock_guard lock(shared_->mutex);
    shared_->addFailure = code;
}

void VirtualWaveInSystem::FailUnprepares(int count, MMRESULT code) {
    std::lock_guard lock(shared_->mutex);
    shared_->failingUnprepares = count;
    shared_->unprepareFailure = code;
}

void VirtualWaveInSystem::SetSignal(VirtualWaveSignal signal) {
    std::lock_guard lock(shared_->mutex);
    shared_->signal = std::move(signal);
}

// Each device delivers on its own, and the largest count is returned, so 0 means no started device
// had a buffer.
uint32_t VirtualWaveInSystem::Deliver(uint32_t buffers) {
    std::lock_guard lock(shared_->mutex);
    uint32_t most = 0;
    for (VirtualWaveInDevice* device : shared_->open) most = std::max(most, device->Deliver(buffers));
    return most;
}

// The predicate is rechecked under the lock on each notify. The call returns false if the timeout
// passes first.
bool VirtualWaveInSystem::WaitAdded(uint32_t buffers, std::chrono::milliseconds timeout) {
    std::unique_lock lock(shared_->mutex);
    return shared_->changed.wait_for(lock, timeout, [&] {
        uint32_t added = 0;
        for (VirtualWaveInDevice* device : shared_->open) added += device->Added();
        return added >= buffers;
    });
}

uint64_t VirtualWaveInSystem::FramesDelivered() {
    std::lock_guard lock(shared_->mutex);
    return shared_->framesDelivered;
}
