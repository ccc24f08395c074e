#include "platform/wave/alsa_wave_in.h"

#include <cstring>
#include <deque>
#include <vector>

namespace {

// How long the reading thread waits for captured frames before it looks at
// its buffers again.
constexpr int kPollMs = 20;

using Clock = std::chrono::steady_clock;

// A capture device's state and its thread's work. The callers' requests (a
// buffer added, a start, a reset) change what the lock guards and wake the
// thread, which carries them out on the PCM.
class WaveInCore final : public AlsaPcmCore {
public:
    // A capture that delivers nothing for this long while it runs has
    // failed for good: its server hangs, and a gap in a recording would
    // pass unseen. A fresh capture on a sound server may take two seconds
    // to deliver its first frames.
    static constexpr std::chrono::milliseconds kSilentLimit{5000};

    WaveInCore(AlsaPcmHandle pcm, const WaveFormat& format, ThreadMessageQueue& queue)
        : AlsaPcmCore(std::move(pcm), format), queue_(queue) {}

    bool HoldsBuffers() const { return !added_.empty(); }

    // ---- the callers' side, with the lock held ----

    void Add(WaveHeader& header) {
        header.bytesRecorded = 0;
        WaveHeaderBook::Queue(header);
        added_.push_back(&header);
        wake_.notify_all();
    }

    void Start() {
        started_ = true;
        wake_.notify_all();
    }

    // Capture stops and every buffer goes back, posted before this returns;
    // the thread drops the PCM before it reads again.
    void ResetCapture() {
        started_ = false;
        if (!Failed()) dropPending_ = true;
        ++generation_;
        while (!added_.empty()) GiveBack();
        failingSince_.reset();
        wake_.notify_all();
    }

private:
    // With the lock held: the oldest buffer goes back, as far as it is filled.
    void GiveBack() {
        WaveHeader* header = added_.front();
        added_.pop_front();
        header->bytesRecorded = offset_;
        offset_ = 0;
        WaveHeaderBook::Done(*header);
        queue_.Post(MM_WIM_DATA, 0, reinterpret_cast<uintptr_t>(header));
    }

    // Reads captured frames into the oldest buffer, waiting for them outside
    // the lock. Once the PCM has failed for good, every buffer goes back
    // with what it holds, and the thread stops.
    void Run(std::unique_lock<std::mutex>& lock) override {
        while (!quit_) {
            if (Failed()) {
                wake_.wait(lock, [&] { return quit_; });
            } else if (dropPending_) {
                Drop(lock);
            } else if (!started_ || added_.empty()) {
                wake_.wait(lock, [&] { return quit_ || dropPending_ || (started_ && !added_.empty()); });
            } else if (!pcmStarted_) {
                StartPcm(lock);
            } else {
                ReadFrames(lock);
            }
        }
    }

    void Drop(std::unique_lock<std::mutex>& lock) {
        dropPending_ = false;
        pcmStarted_ = false;
        snd_pcm_t* const pcm = pcm_.get();
        lock.unlock();
        snd_pcm_drop(pcm);
        snd_pcm_prepare(pcm);
        lock.lock();
    }

    void StartPcm(std::unique_lock<std::mutex>& lock) {
        const uint64_t generation = generation_;
        snd_pcm_t* const pcm = pcm_.get();
        lock.unlock();
        const int started = snd_pcm_state(pcm) == SND_PCM_STATE_RUNNING ? 0 : snd_pcm_start(pcm);
        lock.lock();
        if (quit_ || generation != generation_) return;
        if (started < 0) {
            Recovered(lock, started);
            return;
        }
        pcmStarted_ = true;
        lastFrames_ = Clock::now();
    }

    void ReadFrames(std::unique_lock<std::mutex>& lock) {
        WaveHeader& front = *added_.front();
        const uint32_t blockAlign = format_.blockAlign;
        const uint32_t frames = (front.bufferLength - offset_) / blockAlign;
        staging_.resize(size_t(frames) * blockAlign);
        const uint64_t generation = generation_;
        snd_pcm_t* const pcm = pcm_.get();
        lock.unlock();
        const snd_pcm_sframes_t read = frames ? snd_pcm_readi(pcm, staging_.data(), frames) : 0;
        if (read == -EAGAIN) snd_pcm_wait(pcm, kPollMs);
        lock.lock();
        // Reset meanwhile: the buffer went back; what was read is dropped.
        if (quit_ || generation != generation_) return;
        const auto now = Clock::now();
        if (read == -EAGAIN) {
            if (now - lastFrames_ >= kSilentLimit) {
                failure_ = snd_strerror(-ETIMEDOUT);
                GiveBackEverything();
            }
            return;
        }
        if (read < 0) {
            Recovered(lock, int(read));
            return;
        }
        if (read > 0) {
            failingSince_.reset();
            lastFrames_ = now;
        }
        // Only this thread takes buffers off the front, and a Reset would
        // have counted the generation on.
        std::memcpy(front.data + offset_, staging_.data(), size_t(read) * blockAlign);
        offset_ += uint32_t(read) * blockAlign;
        if (frames == 0 || front.bufferLength - offset_ < blockAlign) GiveBack();
    }

    void Recovered(std::unique_lock<std::mutex>& lock, int error) {
        const uint64_t generation = generation_;
        const Recovery recovery = Recover(lock, error);
        if (quit_ || generation != generation_) return;
        switch (recovery) {
        case Recovery::recovered:
            pcmStarted_ = false;
            break;
        case Recovery::retry:
            break;
        case Recovery::failed:
            GiveBackEverything();
            break;
        }
    }

    void GiveBackEverything() {
        started_ = false;
        while (!added_.empty()) GiveBack();
    }

    ThreadMessageQueue& queue_;
    std::deque<WaveHeader*> added_;
    uint32_t offset_ = 0;
    // The caller's start, and whether the thread has started the PCM since
    // the open or the last drop.
    bool started_ = false;
    bool pcmStarted_ = false;
    bool dropPending_ = false;
    uint64_t generation_ = 0;

    // The thread's own: when frames last came, and the copy it reads into.
    Clock::time_point lastFrames_;
    std::vector<uint8_t> staging_;
};

class AlsaWaveInDevice final : public AlsaPcmDevice<IWaveInDevice, WaveInCore> {
public:
    using AlsaPcmDevice::AlsaPcmDevice;

    MMRESULT AddBuffer(WaveHeader& header) override {
        if (!WaveHeaderBook::Prepared(header)) return WAVERR_UNPREPARED;
        std::lock_guard lock(core().mutex_);
        if (core().quit_) return MMSYSERR_INVALHANDLE;
        if (!core().failure_.empty()) return MMSYSERR_NODRIVER;
        core().Add(header);
        return MMSYSERR_NOERROR;
    }

    MMRESULT Start() override {
        std::lock_guard lock(core().mutex_);
        if (core().quit_) return MMSYSERR_INVALHANDLE;
        if (!core().failure_.empty()) return MMSYSERR_NODRIVER;
        core().Start();
        return MMSYSERR_NOERROR;
    }

    MMRESULT Reset() override {
        std::lock_guard lock(core().mutex_);
        if (core().quit_) return MMSYSERR_INVALHANDLE;
        core().ResetCapture();
        return MMSYSERR_NOERROR;
    }
};

}  // namespace

uint32_t AlsaWaveInSystem::GetNumDevs() { return devices_.Count(); }

MMRESULT AlsaWaveInSystem::GetDevCaps(uint32_t deviceId, WaveCaps& caps) {
    return devices_.Caps(deviceId, caps);
}

MMRESULT AlsaWaveInSystem::Open(int32_t deviceId, const WaveFormat& format, ThreadMessageQueue& queue,
                                std::unique_ptr<IWaveInDevice>& device) {
    AlsaPcmHandle pcm;
    bool canPause = false;
    if (const MMRESULT opened = devices_.Open(deviceId, format, pcm, canPause)) return opened;
    return AlsaWaveInDevice::Launch<AlsaWaveInDevice>([&] { return std::make_shared<WaveInCore>(std::move(pcm), format, queue); },
                                   device);
}

IWaveInSystem& SystemWaveIn() {
    static AlsaWaveInSystem system;
    return system;
}
