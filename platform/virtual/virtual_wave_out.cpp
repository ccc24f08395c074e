/*
 * Simulates wave output devices that play queued headers only when driven: Consume drives them by
 * a frame count, ConsumeTime by elapsed time, and PlayUntil by the steady clock. Each device keeps
 * its queue, the offset into the front header and a byte count for its position. For the
 * time-driven paths it also keeps a carried fraction of a frame and the clock point it has been
 * paid up to. Emptied headers are marked done and the caller's done event is set. All devices
 * share one lock, one condition variable, the fault settings and, when the log is kept, a
 * per-number record of played bytes.
 */
#include "platform/virtual/virtual_wave_out.h"

#include <algorithm>
#include <deque>
#include <map>

using Clock = VirtualWaveOutSystem::Clock;

struct VirtualWaveOutSystem::Shared : VirtualWaveShared<VirtualWaveOutDevice> {
    using VirtualWaveShared::VirtualWaveShared;

    // Counted down by each refused write.
    int failingWrites = 0;
    MMRESULT writeFailure = MMSYSERR_NOERROR;
    // While set, Play and PlayFor play nothing on any device.
    bool stalled = false;
    uint32_t positionType = TIME_BYTES;
    // Counts Reset calls over all devices and never decreases.
    int resets = 0;
    // Keyed by the device number from TryOpen; filled only when the log is kept.
    std::map<int32_t, std::vector<uint8_t>> played;
};

class VirtualWaveOutDevice final : public VirtualWaveDevice<IWaveOutDevice, VirtualWaveOutDevice> {
public:
    VirtualWaveOutDevice(std::shared_ptr<VirtualWaveOutSystem::Shared> shared, int32_t number,
                         const WaveFormat& format, AutoResetEvent& done)
        : VirtualWaveDevice(shared, this), shared_(std::move(shared)), number_(number), format_(format), done_(done) {}

    ~VirtualWaveOutDevice() override { Leave(); }

    // The checks run in order: a closed device, an unprepared header, then a counted fault. A
    // refused write queues nothing. Only a buffer that lands on an empty queue moves the clock
    // point to now. Buffers queued behind others keep the running clock, so a late PlayUntil never
    // pays for time the device spent with nothing to play.
    MMRESULT Write(WaveHeader& header) override {
        std::lock_guard lock(shared_->mutex);
        if (!open_) return MMSYSERR_INVALHANDLE;
        if (!WaveHeaderBook::Prepared(header)) return WAVERR_UNPREPARED;
        if (shared_->failingWrites > 0) {
            --shared_->failingWrites;
            return shared_->writeFailure;
        }
        WaveHeaderBook::Queue(header);
        if (queue_.empty()) NotePlayableFrom(Clock::now());
        queue_.push_back(&header);
        shared_->changed.notify_all();
        return MMSYSERR_NOERROR;
    }

    MMRESULT Pause() override { return SetPaused(true); }
    MMRESULT Restart() override { return SetPaused(false); }

    // Marks every queued header done without playing it, zeroes the position and sets the done
    // event once for the whole batch.
    MMRESULT Reset() override {
        std::lock_guard lock(shared_->mutex);
        if (!open_) return MMSYSERR_INVALHANDLE;
        for (WaveHeader* header : queue_) WaveHeaderBook::Done(*header);
        queue_.clear();
        frontOffset_ = 0;
        bytes_ = 0;
        ++shared_->resets;
        done_.Set();
        shared_->changed.notify_all();
        return MMSYSERR_NOERROR;
    }

    // Example at 44100 Hz, 16-bit stereo (blockAlign 4, avgBytesPerSec 176400) after 88200 bytes:
    // TIME_MS gives 500, TIME_SAMPLES gives 22050 and TIME_BYTES gives 88200. Any other type falls
    // back to bytes and reports that in time.type.
    MMRESULT GetPosition(MMTime& time) override {
        std::lock_guard lock(shared_->mutex);
        if (!open_) return MMSYSERR_INVALHANDLE;
        time.type = shared_->positionType;
        switch (time.type) {
        case TIME_MS: time.value = bytes_ * 1000 / format_.avgBytesPerSec; break;
        case TIME_SAMPLES: time.value = bytes_ / format_.blockAlign; break;
        default: time.type = TIME_BYTES; time.value = bytes_; break;
        }
        return MMSYSERR_NOERROR;
    }

    // With the shared lock held.
    uint64_t Play(uint64_t frames) {
        // Works in bytes, so a frame count can end partway through a header, and frontOffset_
        // remembers where. Each header that is emptied is marked done, popped and signalled.
        // Returns whole frames played, which is fewer than asked when the queue runs dry.
        if (paused_ || shared_->stalled) return 0;
        uint64_t bytes = frames * format_.blockAlign;
        uint64_t playedBytes = 0;
        // Looking up the map entry creates it, so under a kept log a device that gets here with
        // nothing queued still gains an empty record.
        std::vector<uint8_t>* sink = shared_->list.Log() == VirtualLog::Kept ? &shared_->played[number_] : nullptr;
        while (bytes > 0 && !queue_.empty()) {
            WaveHeader& front = *queue_.front();
            const uint64_t n = std::min<uint64_t>(bytes, front.bufferLength - frontOffset_);
            if (sink) sink->insert(sink->end(), front.data + frontOffset_, front.data + frontOffset_ + n);
            frontOffset_ += n;
            bytes -= n;
            playedBytes += n;
            bytes_ += n;
            if (frontOffset_ == front.bufferLength) {
                WaveHeaderBook::Done(front);
                queue_.pop_front();
                frontOffset_ = 0;
                done_.Set();
            }
        }
        return playedBytes / format_.blockAlign;
    }

    // With the shared lock held: plays the time from when it last played,
    // or from when it came to have something to play if that was later, up
    // to `now`; time before it had something to play is owed nothing.
    uint64_t PlayUntil(Clock::time_point now) {
        // since_ advances only by the whole microseconds just paid for. Time below a microsecond
        // therefore stays in now - since_ for the next call.
        if (now <= since_) return 0;
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - since_);
        since_ += elapsed;
        return PlayFor(elapsed);
    }

    // With the shared lock held: from `now` on, time counts for this device.
    void NotePlayableFrom(Clock::time_point now) {
        since_ = now;
        owed_ = 0;
    }

    // With the shared lock held.
    uint64_t PlayFor(std::chrono::microseconds elapsed) {
        // Time spent paused, stalled or empty is dropped rather than owed.
        if (paused_ || shared_->stalled || queue_.empty()) {
            owed_ = 0;
            return 0;
        }
        // owed_ is counted in frame-microseconds. Example at 44100 Hz: 15 µs adds 661500, which is
        // under a million, so no frame plays and the amount carries over. A second 15 µs makes
        // 1323000, so one frame plays and 323000 carries over.
        owed_ += static_cast<uint64_t>(elapsed.count()) * format_.samplesPerSec;
        const uint64_t frames = owed_ / kMicrosPerSecond;
        owed_ %= kMicrosPerSecond;
        const uint64_t played = Play(frames);
        // A device that ran dry forgets its fraction, so its next buffer starts with nothing owed.
        if (played < frames) owed_ = 0;
        return played;
    }

    uint32_t QueuedBuffers() const { return static_cast<uint32_t>(queue_.size()); }
    bool IsPaused() const { return paused_; }

private:
    bool HoldsBuffers() const override { return !queue_.empty(); }

    // Only the change from paused to playing moves the clock point, so paused time is never played
    // afterwards. Pausing twice, or restarting while already playing, leaves it alone.
    MMRESULT SetPaused(bool paused) {
        std::lock_guard lock(shared_->mutex);
        if (!open_) return MMSYSERR_INVALHANDLE;
        if (paused_ && !paused) NotePlayableFrom(Clock::now());
        paused_ = paused;
        return MMSYSERR_NOERROR;
    }

    std::shared_ptr<VirtualWaveOutSystem::Shared> shared_;
    int32_t number_;
    WaveFormat format_;
    AutoResetEvent& done_;
    std::deque<WaveHeader*> queue_;
    // Bytes of the front header already played; zero whenever the front header is untouched.
    uint64_t frontOffset_ = 0;
    // The position in bytes since open or the last Reset.
    uint64_t bytes_ = 0;
    bool paused_ = false;
    // Frames times a million: what the time passed owes beyond whole frames.
    uint64_t owed_ = 0;
    // On the clock, what PlayUntil has paid for, or when the device last
    // came to have something to play (a buffer on an empty queue, a
    // restart, the end of a stall).
    Clock::time_point since_{};
    static constexpr uint64_t kMicrosPerSecond = 1000000;
};

VirtualWaveOutSystem::VirtualWaveOutSystem(std::vector<std::string> names, VirtualLog log)
    : VirtualWaveOutSystem(std::make_shared<Shared>(std::move(names), log)) {}

VirtualWaveOutSystem::VirtualWaveOutSystem(std::shared_ptr<Shared> shared)
    : VirtualWaveSystem(shared), shared_(std::move(shared)) {}

uint32_t VirtualWaveOutSystem::GetNumDevs() { return CountDevices(); }

MMRESULT VirtualWaveOutSystem::GetDevCaps(uint32_t deviceId, WaveCaps& caps) { return DeviceCaps(deviceId, caps); }

MMRESULT VirtualWaveOutSystem::Open(int32_t deviceId, const WaveFormat& format, AutoResetEvent& done,
                                    std::unique_ptr<IWaveOutDevice>& device) {
    std::lock_guard lock(shared_->mutex);
    int32_t number = 0;
    const MMRESULT result = shared_->list.TryOpen(deviceId, format, number);
    // The number from TryOpen keys this device's record of played bytes.
    if (result == MMSYSERR_NOERROR) device = std::make_unique<VirtualWaveOutDevice>(shared_, number, format, done);
    return result;
}

void VirtualWaveOutSystem::FailWrites(int count, MMRESULT code) {
    std::lock_guard lock(shared_->mutex);
    shared_->failingWrites = count;
    shared_->writeFailure = code;
}

void VirtualWaveOutSystem::SetStalled(bool stalled) {
    std::lock_guard lock(shared_->mutex);
    // Ending a stall moves each open device's clock point to now, so stalled time is not paid for
    // afterwards.
    if (shared_->stalled && !stalled)
        for (VirtualWaveOutDevice* device : shared_->open) device->NotePlayableFrom(Clock::now());
    shared_->stalled = stalled;
}

void VirtualWaveOutSystem::SetPositionType(uint32_t type) {
    std::lock_guard lock(shared_->mutex);
    shared_->positionType = type;
}

// Every open device is offered the same frame count, and the largest number played is returned.
uint64_t VirtualWaveOutSystem::Consume(uint64_t frames) {
    std::lock_guard lock(shared_->mutex);
    uint64_t most = 0;
    for (VirtualWaveOutDevice* device : shared_->open)
        most = std::max(most, device->Play(frames));
    return most;
}

uint64_t VirtualWaveOutSystem::ConsumeTime(std::chrono::microseconds elapsed) {
    std::lock_guard lock(shared_->mutex);
    uint64_t most = 0;
    for (VirtualWaveOutDevice* device : shared_->open)
        most = std::max(most, device->PlayFor(elapsed));
    return most;
}

uint64_t VirtualWaveOutSystem::PlayUntil(Clock::time_point now) {
    std::lock_guard lock(shared_->mutex);
    uint64_t most = 0;
    for (VirtualWaveOutDevice* device : shared_->open) most = std::max(most, device->PlayUntil(now));
    return most;
}

uint32_t VirtualWaveOutSystem::Queued() {
    std::lock_guard lock(shared_->mutex);
    uint32_t queued = 0;
    for (VirtualWaveOutDevice* device : shared_->open) queued += device->QueuedBuffers();
    return queued;
}

// Woken by Write and Reset. Counts buffers over all open devices and returns false if the timeout
// passes first.
bool VirtualWaveOutSystem::WaitQueued(uint32_t buffers, std::chrono::milliseconds timeout) {
    std::unique_lock lock(shared_->mutex);
    return shared_->changed.wait_for(lock, timeout, [&] {
        uint32_t queued = 0;
        for (VirtualWaveOutDevice* device : shared_->open) queued += device->QueuedBuffers();
        return queued >= buffers;
    });
}

// Returns a copy, so the result stays stable while playing continues.
std::vector<uint8_t> VirtualWaveOutSystem::Played(int32_t number) {
    std::lock_guard lock(shared_->mutex);
    auto found = shared_->played.find(number);
    return found == shared_->played.end() ? std::vector<uint8_t>{} : found->second;
}

int VirtualWaveOutSystem::Resets() {
    std::lock_guard lock(shared_->mutex);
    return shared_->resets;
}

// True when any open device is paused.
bool VirtualWaveOutSystem::Paused() {
    std::lock_guard lock(shared_->mutex);
    return std::any_of(shared_->open.begin(), shared_->open.end(),
                       [](VirtualWaveOutDevice* device) { return device->IsPaused(); });
}
