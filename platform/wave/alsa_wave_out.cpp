#include "platform/wave/alsa_wave_out.h"

#include <algorithm>
#include <deque>

namespace {

// How long the feeding thread waits for room in the ring, or for what it
// fed to be played, before it looks at its queue again.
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
        if (Failed()) return MMSYSERR_NODRIVER;
        WaveHeaderBook::Queue(header);
        queue_.push_back({&header, 0});
        wake_.notify_all();
        return MMSYSERR_NOERROR;
    }

    MMRESULT Pause() override {
        std::lock_guard lock(mutex_);
        if (!pcm_) return MMSYSERR_INVALHANDLE;
        if (!paused_ && !Failed() && canPause_ && snd_pcm_state(pcm_.get()) == SND_PCM_STATE_RUNNING)
            snd_pcm_pause(pcm_.get(), 1);
        paused_ = true;
        return MMSYSERR_NOERROR;
    }

    MMRESULT Restart() override {
        std::lock_guard lock(mutex_);
        if (!pcm_) return MMSYSERR_INVALHANDLE;
        if (Failed()) return MMSYSERR_NODRIVER;
        if (paused_ && snd_pcm_state(pcm_.get()) == SND_PCM_STATE_PAUSED) snd_pcm_pause(pcm_.get(), 0);
        paused_ = false;
        wake_.notify_all();
        return MMSYSERR_NOERROR;
    }

    MMRESULT Reset() override {
        std::lock_guard lock(mutex_);
        if (!pcm_) return MMSYSERR_INVALHANDLE;
        if (!Failed()) {
            snd_pcm_drop(pcm_.get());
            snd_pcm_prepare(pcm_.get());
        }
        GiveBackAll();
        framesFed_ = 0;
        framesPlayed_ = 0;
        lastPosition_ = 0;
        return MMSYSERR_NOERROR;
    }

    MMRESULT GetPosition(MMTime& time) override {
        std::lock_guard lock(mutex_);
        if (!pcm_) return MMSYSERR_INVALHANDLE;
        // Where the card gives no delay (it has failed, or is failing, or has
        // not started), the position stays the last one known to be heard.
        snd_pcm_sframes_t delay = 0;
        if (!Failed() && snd_pcm_delay(pcm_.get(), &delay) >= 0) lastPosition_ = FedLess(delay);
        const uint64_t frames = std::max(framesPlayed_, lastPosition_);
        if (time.type == TIME_SAMPLES) {
            time.value = frames;
        } else {
            time.type = TIME_BYTES;
            time.value = frames * format_.blockAlign;
        }
        return MMSYSERR_NOERROR;
    }

private:
    // A buffer written, and once all of it is in the ring, the frame count
    // fed at its end: it has been played when that many frames have.
    struct Queued {
        WaveHeader* header;
        uint64_t endFrame;
    };

    bool HoldsBuffers() const override { return !queue_.empty(); }

    // Moves queued bytes into the ring while not paused, and gives each
    // buffer back once its last frame has been played, waiting for room or
    // for the play outside the lock. Stops for good once the PCM has failed.
    void Run(std::unique_lock<std::mutex>& lock) override {
        while (!quit_) {
            if (Failed() || paused_ || queue_.empty()) {
                wake_.wait(lock, [&] { return quit_ || (!Failed() && !paused_ && !queue_.empty()); });
                continue;
            }
            const bool moved = fed_ < queue_.size() ? Feed(lock) : AwaitPlay(lock);
            if (moved) GiveBackPlayed();
        }
    }

    // Writes what the ring takes of the first buffer not yet all in it;
    // false when the PCM failed for good meanwhile.
    bool Feed(std::unique_lock<std::mutex>& lock) {
        snd_pcm_t* const pcm = pcm_.get();
        Queued& next = queue_[fed_];
        const uint32_t frames = (next.header->bufferLength - offset_) / format_.blockAlign;
        const snd_pcm_sframes_t written =
            frames ? snd_pcm_writei(pcm, next.header->data + offset_, frames) : snd_pcm_sframes_t{0};
        if (written == -EAGAIN) {
            lock.unlock();
            snd_pcm_wait(pcm, kPollMs);
            lock.lock();
            return Heard(lock);
        }
        if (written < 0) return Recovered(lock, int(written));
        offset_ += uint32_t(written) * format_.blockAlign;
        framesFed_ += uint64_t(written);
        if (next.header->bufferLength - offset_ < format_.blockAlign) {
            next.endFrame = framesFed_;
            ++fed_;
            offset_ = 0;
        }
        return true;
    }

    // Everything queued is in the ring: starts the PCM, which a ring filled
    // less than its start threshold would not, and waits a while for it to
    // play; false when the PCM failed for good meanwhile.
    bool AwaitPlay(std::unique_lock<std::mutex>& lock) {
        if (snd_pcm_state(pcm_.get()) == SND_PCM_STATE_PREPARED) {
            const int started = snd_pcm_start(pcm_.get());
            if (started < 0) return Recovered(lock, started);
        }
        const size_t queued = queue_.size();
        wake_.wait_for(lock, std::chrono::milliseconds(kPollMs),
                       [&] { return quit_ || paused_ || queue_.size() != queued; });
        return Heard(lock);
    }

    // Brings framesPlayed_ up to what has been played: what was fed less
    // what the PCM still holds, or all of it once the ring has run empty.
    // False when the PCM failed for good.
    bool Heard(std::unique_lock<std::mutex>& lock) {
        if (quit_ || paused_ || queue_.empty()) return true;
        snd_pcm_t* const pcm = pcm_.get();
        const snd_pcm_sframes_t room = snd_pcm_avail_update(pcm);
        if (room < 0) return Recovered(lock, int(room));
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_state(pcm) == SND_PCM_STATE_RUNNING && snd_pcm_delay(pcm, &delay) >= 0)
            framesPlayed_ = std::max(framesPlayed_, FedLess(delay));
        return true;
    }

    // What was fed less a delay (none when negative).
    uint64_t FedLess(snd_pcm_sframes_t delay) const {
        return framesFed_ - std::min<uint64_t>(framesFed_, uint64_t(std::max<snd_pcm_sframes_t>(delay, 0)));
    }

    // After `error` from the PCM; false once it has failed for good, and
    // then every buffer is given back.
    bool Recovered(std::unique_lock<std::mutex>& lock, int error) {
        switch (Recover(lock, error)) {
        case Recovery::recovered:
            // An underrun: the ring ran empty, so all that was fed was played.
            if (error == -EPIPE) framesPlayed_ = framesFed_;
            return true;
        case Recovery::retry:
            return true;
        case Recovery::failed:
            break;
        }
        GiveBackAll();
        return false;
    }

    // With the lock held: every buffer whose last frame has been played is
    // done.
    void GiveBackPlayed() {
        bool any = false;
        while (fed_ > 0 && queue_.front().endFrame <= framesPlayed_) {
            WaveHeaderBook::Done(*queue_.front().header);
            queue_.pop_front();
            --fed_;
            any = true;
        }
        if (any) done_.Set();
    }

    // With the lock held: every buffer is done at once.
    void GiveBackAll() {
        for (const Queued& queued : queue_) WaveHeaderBook::Done(*queued.header);
        queue_.clear();
        fed_ = 0;
        offset_ = 0;
        done_.Set();
    }

    const bool canPause_;
    AutoResetEvent& done_;
    // Every buffer written and not yet done, oldest first; the first fed_
    // of them are all in the ring, and offset_ bytes of the next one.
    std::deque<Queued> queue_;
    size_t fed_ = 0;
    uint32_t offset_ = 0;
    uint64_t framesFed_ = 0;
    // Frames known to have been played since the open or the last Reset.
    uint64_t framesPlayed_ = 0;
    // The position last answered.
    uint64_t lastPosition_ = 0;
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
