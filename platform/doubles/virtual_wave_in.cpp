/*
 * Simulates wave input devices for tests. VirtualWaveInSystem and every device it opens share one
 * Shared block under one mutex: the device list and open log, injected failures, the signal
 * source, a frame total and the list of open devices. The code under test opens a device, prepares
 * and adds headers and starts it; the test then calls Deliver, which fills queued buffers oldest
 * first from the signal and posts each header back as MM_WIM_DATA on the queue given at open.
 * WaitAdded blocks the test until enough buffers are queued. Devices hold Shared by shared_ptr, so
 * it lives as long as any device does.
 */
#include "platform/doubles/virtual_wave_in.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

class VirtualWaveInDevice;

struct VirtualWaveInSystem::Shared {
    explicit Shared(std::vector<std::string> names) : list(std::move(names)) {}

    std::mutex mutex;
    std::condition_variable changed;
    VirtualWaveDeviceList list;
    MMRESULT startFailure = MMSYSERR_NOERROR;
    MMRESULT addFailure = MMSYSERR_NOERROR;
    // Number of coming UnprepareHeader calls that return unprepareFailure; each such call lowers
    // it by one.
    int failingUnprepares = 0;
    MMRESULT unprepareFailure = MMSYSERR_NOERROR;
    VirtualWaveSignal signal;
    // Frames filled by all devices together since the system was made.
    uint64_t framesDelivered = 0;
    // Devices not yet closed or destroyed; each device takes itself off in Forget under the lock,
    // so Deliver and WaitAdded only walk live devices.
    std::vector<VirtualWaveInDevice*> open;
};

class VirtualWaveInDevice final : public IWaveInDevice {
public:
    // Constructed in Open with the shared lock held, which guards the push onto the open list.
    VirtualWaveInDevice(std::shared_ptr<VirtualWaveInSystem::Shared> shared, const WaveFormat& format,
                        ThreadMessageQueue& queue)
        : shared_(std::move(shared)), format_(format), queue_(queue) {
        shared_->open.push_back(this);
    }

    // Destroying an unclosed device still takes it off the open list; headers still queued are not
    // given back.
    ~VirtualWaveInDevice() override {
        std::lock_guard lock(shared_->mutex);
        Forget();
    }

    MMRESULT PrepareHeader(WaveHeader& header) override {
        std::lock_guard lock(shared_->mutex);
        if (!open_) return MMSYSERR_INVALHANDLE;
        WaveHeaderBook::Prepare(header);
        return MMSYSERR_NOERROR;
    }

    MMRESULT UnprepareHeader(WaveHeader& header) override {
        std::lock_guard lock(shared_->mutex);
        if (!open_) return MMSYSERR_INVALHANDLE;
        // A queued header cannot be unprepared; injected failures apply only to headers that would
        // otherwise unprepare.
        if (WaveHeaderBook::InQueue(header)) return WAVERR_STILLPLAYING;
        if (shared_->failingUnprepares > 0) {
            --shared_->failingUnprepares;
            return shared_->unprepareFailure;
        }
        WaveHeaderBook::Unprepare(header);
        return MMSYSERR_NOERROR;
    }

    MMRESULT AddBuffer(WaveHeader& header) override {
        std::lock_guard lock(shared_->mutex);
        if (!open_) return MMSYSERR_INVALHANDLE;
        if (!WaveHeaderBook::Prepared(header)) return WAVERR_UNPREPARED;
        // An injected failure leaves the header prepared and unqueued.
        if (shared_->addFailure != MMSYSERR_NOERROR) return shared_->addFailure;
        // Stays 0 until Fill writes into this header.
        header.bytesRecorded = 0;
        WaveHeaderBook::Queue(header);
        added_.push_back(&header);
        // Wakes WaitAdded so that it rechecks its count.
        shared_->changed.notify_all();
        return MMSYSERR_NOERROR;
    }

    MMRESULT Start() override {
        std::lock_guard lock(shared_->mutex);
        if (!open_) return MMSYSERR_INVALHANDLE;
        if (shared_->startFailure != MMSYSERR_NOERROR) return shared_->startFailure;
        // Buffers added before this wait: Deliver and Added ignore a device until it is started.
        started_ = true;
        shared_->changed.notify_all();
        return MMSYSERR_NOERROR;
    }

    MMRESULT Reset() override {
        std::lock_guard lock(shared_->mutex);
        if (!open_) return MMSYSERR_INVALHANDLE;
        started_ = false;
        while (!added_.empty()) GiveBack();
        return MMSYSERR_NOERROR;
    }

    MMRESULT Close() override {
        std::lock_guard lock(shared_->mutex);
        if (!open_) return MMSYSERR_INVALHANDLE;
        // Close is refused while buffers are queued; Reset must return them first.
        if (!added_.empty()) return WAVERR_STILLPLAYING;
        Forget();
        return MMSYSERR_NOERROR;
    }

    // With the shared lock held.
    uint32_t Deliver(uint32_t buffers) {
        // Gives back at most `buffers` headers, oldest first, and only while started.
        if (!started_) return 0;
        uint32_t delivered = 0;
        while (delivered < buffers && !added_.empty()) {
            Fill(*added_.front());
            GiveBack();
            ++delivered;
        }
        return delivered;
    }

    uint32_t Added() const { return started_ ? static_cast<uint32_t>(added_.size()) : 0; }

private:
    void Fill(WaveHeader& header) {
        // Only whole frames are filled: 1000 or 1001 bytes with 4-byte blocks both give 250
        // frames, and any leftover byte is untouched.
        const uint32_t frames = header.bufferLength / format_.blockAlign;
        uint8_t* out = header.data;
        for (uint32_t f = 0; f < frames; ++f, ++frame_) {
            for (uint16_t c = 0; c < format_.channels; ++c) {
                // The signal gets the device's running frame number, which continues across
                // buffers; without a signal the input is silence.
                const int16_t value = shared_->signal ? shared_->signal(frame_, c) : 0;
                // 16-bit samples are written low byte first; 8-bit samples keep the high byte and
                // add 128, so 0 becomes 128 and -32768 becomes 0.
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

    void GiveBack() {
        WaveHeader* header = added_.front();
        added_.pop_front();
        // The header is marked done before the message is posted; the message carries the header's
        // address.
        WaveHeaderBook::Done(*header);
        queue_.Post(MM_WIM_DATA, 0, reinterpret_cast<uintptr_t>(header));
    }

    void Forget() {
        // Repeated calls do nothing, so Close followed by destruction removes the device only
        // once.
        if (!open_) return;
        open_ = false;
        auto& open = shared_->open;
        open.erase(std::remove(open.begin(), open.end(), this), open.end());
        shared_->changed.notify_all();
    }

    std::shared_ptr<VirtualWaveInSystem::Shared> shared_;
    WaveFormat format_;
    ThreadMessageQueue& queue_;
    std::deque<WaveHeader*> added_;
    uint64_t frame_ = 0;
    bool started_ = false;
    bool open_ = true;
};

VirtualWaveInSystem::VirtualWaveInSystem(std::vector<std::string> names)
    : shared_(std::make_shared<Shared>(std::move(names))) {}

uint32_t VirtualWaveInSystem::GetNumDevs() {
    std::lock_guard lock(shared_->mutex);
    return shared_->list.Count();
}

MMRESULT VirtualWaveInSystem::GetDevCaps(uint32_t deviceId, WaveCaps& caps) {
    std::lock_guard lock(shared_->mutex);
    return shared_->list.Caps(deviceId, caps);
}

MMRESULT VirtualWaveInSystem::Open(int32_t deviceId, const WaveFormat& format, ThreadMessageQueue& queue,
                                   std::unique_ptr<IWaveInDevice>& device) {
    std::lock_guard lock(shared_->mutex);
    int32_t number = 0;
    const MMRESULT result = shared_->list.TryOpen(deviceId, format, number);
    // The device opened does not depend on the number TryOpen returns; every device shares the
    // same state.
    if (result == MMSYSERR_NOERROR) device = std::make_unique<VirtualWaveInDevice>(shared_, format, queue);
    return result;
}

void VirtualWaveInSystem::SetDevices(std::vector<std::string> names) {
    std::lock_guard lock(shared_->mutex);
    shared_->list.SetDevices(std::move(names));
}

void VirtualWaveInSystem::SetAcceptedFormats(std::vector<WaveFormat> formats) {
    std::lock_guard lock(shared_->mutex);
    shared_->list.SetAcceptedFormats(std::move(formats));
}

void VirtualWaveInSystem::FailOpens(MMRESULT code) {
    std::lock_guard lock(shared_->mutex);
    shared_->list.FailOpens(code);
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

uint32_t VirtualWaveInSystem::Deliver(uint32_t buffers) {
    std::lock_guard lock(shared_->mutex);
    uint32_t most = 0;
    // Each open device delivers up to `buffers`; the result is the largest count any one device
    // delivered, not their sum.
    for (VirtualWaveInDevice* device : shared_->open) most = std::max(most, device->Deliver(buffers));
    return most;
}

bool VirtualWaveInSystem::WaitAdded(uint32_t buffers, std::chrono::milliseconds timeout) {
    std::unique_lock lock(shared_->mutex);
    // Sums the queued buffers of started open devices and rechecks on each wake from AddBuffer,
    // Start or Forget; false if the timeout passes first.
    return shared_->changed.wait_for(lock, timeout, [&] {
        uint32_t added = 0;
        for (VirtualWaveInDevice* device : shared_->open) added += device->Added();
        return added >= buffers;
    });
}

std::vector<WaveOpenRecord> VirtualWaveInSystem::Opens() {
    std::lock_guard lock(shared_->mutex);
    return shared_->list.Opens();
}

int VirtualWaveInSystem::OpenDevices() {
    std::lock_guard lock(shared_->mutex);
    return static_cast<int>(shared_->open.size());
}

uint64_t VirtualWaveInSystem::FramesDelivered() {
    std::lock_guard lock(shared_->mutex);
    return shared_->framesDelivered;
}
