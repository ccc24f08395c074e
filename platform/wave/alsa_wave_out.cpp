#include "platform/wave/alsa_wave_out.h"

#include <algorithm>
#include <deque>
#include <thread>

namespace {

// How long the feeding thread waits for room in the ring before it looks at
// its queue again.
constexpr int kPollMs = 20;

class AlsaWaveOutDevice final : public AlsaPcmDevice<IWaveOutDevice> {
public:
    AlsaWaveOutDevice(AlsaPcmHandle pcm, bool canPause, const WaveFormat& format, AutoResetEvent& done)
        : AlsaPcmDevice(std::move(pcm), format), canPause_(canPause), done_(done) {}

    ~AlsaWaveOutDevice() override { Release(); }

    MMRESULT Write(WaveHeader& header) override {
        if (!WaveHeaderBook::Prepared(header)) return WAVERR_UNPREPARED;
        std::lock_guard lock(mutex_);
        if (!pcm_) return MMSYSERR_INVALHANDLE;
        WaveHeaderBook::Queue(header);
        queue_.push_back(&header);
        wake_.notify_all();
        return MMSYSERR_NOERROR;
    }

    MMRESULT Pause() override {
        std::lock_guard lock(mutex_);
        if (!pcm_) return MMSYSERR_INVALHANDLE;
        if (!paused_ && canPause_ && snd_pcm_state(pcm_.get()) == SND_PCM_STATE_RUNNING) snd_pcm_pause(pcm_.get(), 1);
        paused_ = true;
        return MMSYSERR_NOERROR;
    }

    MMRESULT Restart() override {
        std::lock_guard lock(mutex_);
        if (!pcm_) return MMSYSERR_INVALHANDLE;
        if (paused_ && snd_pcm_state(pcm_.get()) == SND_PCM_STATE_PAUSED) snd_pcm_pause(pcm_.get(), 0);
        paused_ = false;
        wake_.notify_all();
        return MMSYSERR_NOERROR;
    }

    MMRESULT Reset() override {
        std::lock_guard lock(mutex_);
        if (!pcm_) return MMSYSERR_INVALHANDLE;
        snd_pcm_drop(pcm_.get());
        snd_pcm_prepare(pcm_.get());
        for (WaveHeader* header : queue_) WaveHeaderBook::Done(*header);
        queue_.clear();
        offset_ = 0;
        framesFed_ = 0;
        done_.Set();
        return MMSYSERR_NOERROR;
    }

    MMRESULT GetPosition(MMTime& time) override {
        std::lock_guard lock(mutex_);
        if (!pcm_) return MMSYSERR_INVALHANDLE;
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_delay(pcm_.get(), &delay) < 0 || delay < 0) delay = 0;
        const uint64_t frames = framesFed_ - std::min<uint64_t>(framesFed_, uint64_t(delay));
        if (time.type == TIME_SAMPLES) {
            time.value = frames;
        } else {
            time.type = TIME_BYTES;
            time.value = frames * format_.blockAlign;
        }
        return MMSYSERR_NOERROR;
    }

private:
    bool HoldsBuffers() const override { return !queue_.empty(); }

    // Moves queued bytes into the ring while not paused, waiting for room
    // outside the lock.
    void Run(std::unique_lock<std::mutex>& lock) override {
        snd_pcm_t* const pcm = pcm_.get();
        while (!quit_) {
            if (paused_ || queue_.empty()) {
                wake_.wait(lock, [&] { return quit_ || (!paused_ && !queue_.empty()); });
                continue;
            }
            WaveHeader& front = *queue_.front();
            const uint32_t frames = (front.bufferLength - offset_) / format_.blockAlign;
            const snd_pcm_sframes_t written =
                frames ? snd_pcm_writei(pcm, front.data + offset_, frames) : snd_pcm_sframes_t{0};
            if (written > 0) {
                offset_ += uint32_t(written) * format_.blockAlign;
                framesFed_ += uint64_t(written);
            } else if (written == -EAGAIN) {
                lock.unlock();
                snd_pcm_wait(pcm, kPollMs);
                lock.lock();
                continue;
            } else if (written < 0 && snd_pcm_recover(pcm, int(written), 1) < 0) {
                // A device that cannot recover plays nothing more; the user
                // of the device sees a stall and restarts it.
                lock.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
                lock.lock();
                continue;
            }
            if (frames == 0 || front.bufferLength - offset_ < format_.blockAlign) {
                WaveHeaderBook::Done(front);
                queue_.pop_front();
                offset_ = 0;
                done_.Set();
            }
        }
    }

    const bool canPause_;
    AutoResetEvent& done_;
    std::deque<WaveHeader*> queue_;
    uint32_t offset_ = 0;
    uint64_t framesFed_ = 0;
    bool paused_ = false;
};

}  // namespace

uint32_t AlsaWaveOutSystem::GetNumDevs() { return devices_.Count(); }

MMRESULT AlsaWaveOutSystem::GetDevCaps(uint32_t deviceId, WaveCaps& caps) {
    return devices_.Caps(deviceId, caps);
}

MMRESULT AlsaWaveOutSystem::Open(int32_t deviceId, const WaveFormat& format, AutoResetEvent& done,
                                 std::unique_ptr<IWaveOutDevice>& device) {
    AlsaPcmHandle pcm;
    bool canPause = false;
    if (const MMRESULT opened = devices_.Open(deviceId, format, pcm, canPause)) return opened;
    return AlsaWaveOutDevice::Launch(
        [&] { return std::make_unique<AlsaWaveOutDevice>(std::move(pcm), canPause, format, done); }, device);
}

IWaveOutSystem& SystemWaveOut() {
    static AlsaWaveOutSystem system;
    return system;
}
