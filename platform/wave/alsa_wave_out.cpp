#include "platform/wave/alsa_wave_out.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace {

// How long the feeding thread waits for room in the ring, or for what it
// fed to be played, before it looks at its queue again.
constexpr int kPollMs = 20;

using Clock = std::chrono::steady_clock;

// What the thread read of the PCM, outside the lock.
struct Reading {
    snd_pcm_sframes_t room = 0;  // snd_pcm_avail_update, or its error
    bool running = false;
    bool delayKnown = false;
    snd_pcm_sframes_t delay = 0;
    Clock::time_point at;
};

Reading Read(snd_pcm_t* pcm) {
    Reading reading;
    reading.room = snd_pcm_avail_update(pcm);
    reading.running = snd_pcm_state(pcm) == SND_PCM_STATE_RUNNING;
    if (reading.running) reading.delayKnown = snd_pcm_delay(pcm, &reading.delay) >= 0;
    reading.at = Clock::now();
    return reading;
}

// A playback device's state and its thread's work. The callers' requests
// (a write, a pause, a reset) change what the lock guards and wake the
// thread, which carries them out on the PCM.
class WaveOutCore final : public AlsaPcmCore {
public:
    WaveOutCore(AlsaPcmHandle pcm, bool canPause, const WaveFormat& format, AutoResetEvent& done)
        : AlsaPcmCore(std::move(pcm), format), canPause_(canPause), done_(done) {}

    bool HoldsBuffers() const { return !queue_.empty(); }

    // ---- the callers' side, with the lock held ----

    void Queue(WaveHeader& header) {
        WaveHeaderBook::Queue(header);
        queue_.push_back({&header, 0});
        wake_.notify_all();
    }

    void SetPaused(bool paused) {
        if (paused_ && !paused) ForgetProgress();
        paused_ = paused;
        wake_.notify_all();
    }

    // Every buffer is done and the counts start again; what the ring holds
    // is dropped by the thread before it feeds anything new.
    void ResetQueue() {
        if (!Failed()) dropPending_ = true;
        ++generation_;
        GiveBackAll();
        framesFed_ = framesPlayed_ = lastPosition_ = 0;
        ForgetProgress();
        failingSince_.reset();
        wake_.notify_all();
    }

    uint64_t Position() const { return std::max(framesPlayed_, lastPosition_); }
    uint32_t BlockAlign() const { return format_.blockAlign; }

private:
    // A buffer written, and once all of it is in the ring, the frame count
    // fed at its end: it has been played when that many frames have.
    struct Queued {
        WaveHeader* header;
        uint64_t endFrame;
    };

    // Feeds queued bytes into the ring while not paused, and gives each
    // buffer back once its last frame has been played. Stops for good once
    // the PCM has failed.
    void Run(std::unique_lock<std::mutex>& lock) override {
        while (!quit_) {
            if (Failed()) {
                wake_.wait(lock, [&] { return quit_; });
            } else if (dropPending_) {
                Drop(lock);
            } else if (canPause_ && paused_ != pcmPaused_) {
                FollowPause(lock);
            } else if (paused_ || queue_.empty()) {
                wake_.wait(lock, [&] {
                    return quit_ || dropPending_ || (canPause_ && paused_ != pcmPaused_) ||
                           (!paused_ && !queue_.empty());
                });
            } else {
                if (fed_ < queue_.size())
                    Feed(lock);
                else
                    AwaitPlay(lock);
                if (!quit_) GiveBackPlayed();
            }
        }
    }

    void Drop(std::unique_lock<std::mutex>& lock) {
        dropPending_ = false;
        snd_pcm_t* const pcm = pcm_.get();
        lock.unlock();
        snd_pcm_drop(pcm);
        snd_pcm_prepare(pcm);
        lock.lock();
        pcmPaused_ = false;
    }

    // Holds or lets go the hardware as the caller asked.
    void FollowPause(std::unique_lock<std::mutex>& lock) {
        const bool pause = paused_;
        snd_pcm_t* const pcm = pcm_.get();
        lock.unlock();
        const snd_pcm_state_t state = snd_pcm_state(pcm);
        if (pause && state == SND_PCM_STATE_RUNNING) snd_pcm_pause(pcm, 1);
        if (!pause && state == SND_PCM_STATE_PAUSED) snd_pcm_pause(pcm, 0);
        lock.lock();
        pcmPaused_ = pause;
    }

    // Writes what the ring takes of the first buffer not yet all in it, from
    // a copy, so that nothing of the caller's is read outside the lock.
    void Feed(std::unique_lock<std::mutex>& lock) {
        Queued& next = queue_[fed_];
        const uint32_t blockAlign = format_.blockAlign;
        uint32_t frames = (next.header->bufferLength - offset_) / blockAlign;
        if (room_ > 0) frames = uint32_t(std::min<snd_pcm_sframes_t>(frames, room_));
        staging_.assign(next.header->data + offset_, next.header->data + offset_ + size_t(frames) * blockAlign);
        const uint64_t generation = generation_;
        snd_pcm_t* const pcm = pcm_.get();
        lock.unlock();
        const snd_pcm_sframes_t written = frames ? snd_pcm_writei(pcm, staging_.data(), frames) : 0;
        if (written == -EAGAIN) snd_pcm_wait(pcm, kPollMs);
        const Reading reading = Read(pcm);
        lock.lock();
        // Reset meanwhile: what went into the ring is dropped next.
        if (quit_ || generation != generation_) return;
        if (written < 0 && written != -EAGAIN) {
            Recovered(lock, int(written));
            return;
        }
        if (written >= 0) {
            Queued& fed = queue_[fed_];
            offset_ += uint32_t(written) * blockAlign;
            framesFed_ += uint64_t(written);
            if (fed.header->bufferLength - offset_ < blockAlign) {
                fed.endFrame = framesFed_;
                ++fed_;
                offset_ = 0;
            }
        }
        Heard(lock, reading);
    }

    // Everything queued is in the ring: starts the PCM, which a ring filled
    // less than its start threshold would not, and waits a while for it to
    // play.
    void AwaitPlay(std::unique_lock<std::mutex>& lock) {
        const uint64_t generation = generation_;
        snd_pcm_t* const pcm = pcm_.get();
        lock.unlock();
        const int started = snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED ? snd_pcm_start(pcm) : 0;
        lock.lock();
        if (quit_ || generation != generation_) return;
        if (started < 0) {
            Recovered(lock, started);
            return;
        }
        const size_t queued = queue_.size();
        wake_.wait_for(lock, std::chrono::milliseconds(kPollMs),
                       [&] { return quit_ || paused_ || dropPending_ || queue_.size() != queued; });
        if (quit_ || generation != generation_) return;
        lock.unlock();
        const Reading reading = Read(pcm);
        lock.lock();
        if (quit_ || generation != generation_) return;
        Heard(lock, reading);
    }

    // Brings framesPlayed_ up to what has been played: what was fed less
    // what the PCM still holds, or all of it once the ring has run empty.
    //
    // Some PCMs never report a delay of 0 once the last frame is in (the
    // pulse plugin on PipeWire can report 277 frames for good), so the
    // frames also count as played by the time they take: from the last
    // reading that showed the PCM moving on, at the format's rate. That
    // count starts only once the PCM was seen to move, so a server that is
    // slow to start is waited for, and it stops with a pause.
    void Heard(std::unique_lock<std::mutex>& lock, const Reading& reading) {
        if (reading.room < 0) {
            Recovered(lock, int(reading.room));
            return;
        }
        room_ = reading.room;
        if (paused_ || queue_.empty() || !reading.running || !reading.delayKnown) return;
        const uint64_t played = FedLess(reading.delay);
        lastPosition_ = played;
        if (played > movedTo_) {
            movedTo_ = played;
            movedAt_ = reading.at;
            failingSince_.reset();
        }
        uint64_t timed = 0;
        if (movedAt_) {
            const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(reading.at - *movedAt_);
            timed = std::min(framesFed_, movedTo_ + uint64_t(elapsed.count()) * format_.samplesPerSec / 1000000);
        }
        framesPlayed_ = std::max({framesPlayed_, played, timed});
    }

    void ForgetProgress() {
        movedAt_.reset();
        movedTo_ = framesPlayed_;
    }

    // What was fed less a delay (none when negative).
    uint64_t FedLess(snd_pcm_sframes_t delay) const {
        return framesFed_ - std::min<uint64_t>(framesFed_, uint64_t(std::max<snd_pcm_sframes_t>(delay, 0)));
    }

    // After `error` from the PCM; once it has failed for good every buffer
    // is given back, and the position is what had been played when its
    // trouble began.
    void Recovered(std::unique_lock<std::mutex>& lock, int error) {
        const uint64_t generation = generation_;
        if (!InTrouble(Clock::now())) playedBeforeTrouble_ = Position();
        const Recovery recovery = Recover(lock, error);
        if (quit_ || generation != generation_) return;
        switch (recovery) {
        case Recovery::recovered:
            // An underrun: the ring ran empty, so all that was fed was
            // played. (A dead server's PCM can report one too, with the
            // ring full: the position goes back if the PCM fails.)
            if (error == -EPIPE) framesPlayed_ = framesFed_;
            ForgetProgress();
            break;
        case Recovery::retry:
            break;
        case Recovery::failed:
            framesPlayed_ = lastPosition_ = playedBeforeTrouble_;
            GiveBackAll();
            break;
        }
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
    // The position last read from the PCM's delay.
    uint64_t lastPosition_ = 0;
    // The position when the PCM's trouble under way began.
    uint64_t playedBeforeTrouble_ = 0;
    // The frames played by the delay when it last moved on, and when.
    uint64_t movedTo_ = 0;
    std::optional<Clock::time_point> movedAt_;
    // The caller's pause, and the one the thread last gave the PCM.
    bool paused_ = false;
    bool pcmPaused_ = false;
    // The ring must be dropped before anything more is fed; each Reset
    // counts one up, so the thread knows what it did meanwhile is void.
    bool dropPending_ = false;
    uint64_t generation_ = 0;

    // The thread's own: the room the PCM last reported, and the copy of the
    // bytes it writes.
    snd_pcm_sframes_t room_ = 0;
    std::vector<uint8_t> staging_;
};

class AlsaWaveOutDevice final : public AlsaPcmDevice<IWaveOutDevice, WaveOutCore> {
public:
    using AlsaPcmDevice::AlsaPcmDevice;

    MMRESULT Write(WaveHeader& header) override {
        if (!WaveHeaderBook::Prepared(header)) return WAVERR_UNPREPARED;
        std::lock_guard lock(core().mutex_);
        if (core().quit_) return MMSYSERR_INVALHANDLE;
        if (!core().failure_.empty()) return MMSYSERR_NODRIVER;
        core().Queue(header);
        return MMSYSERR_NOERROR;
    }

    MMRESULT Pause() override {
        std::lock_guard lock(core().mutex_);
        if (core().quit_) return MMSYSERR_INVALHANDLE;
        core().SetPaused(true);
        return MMSYSERR_NOERROR;
    }

    MMRESULT Restart() override {
        std::lock_guard lock(core().mutex_);
        if (core().quit_) return MMSYSERR_INVALHANDLE;
        if (!core().failure_.empty()) return MMSYSERR_NODRIVER;
        core().SetPaused(false);
        return MMSYSERR_NOERROR;
    }

    MMRESULT Reset() override {
        std::lock_guard lock(core().mutex_);
        if (core().quit_) return MMSYSERR_INVALHANDLE;
        core().ResetQueue();
        return MMSYSERR_NOERROR;
    }

    // What the thread last knew: a failed device keeps the last position
    // heard.
    MMRESULT GetPosition(MMTime& time) override {
        std::lock_guard lock(core().mutex_);
        if (core().quit_) return MMSYSERR_INVALHANDLE;
        const uint64_t frames = core().Position();
        if (time.type == TIME_SAMPLES) {
            time.value = frames;
        } else {
            time.type = TIME_BYTES;
            time.value = frames * core().BlockAlign();
        }
        return MMSYSERR_NOERROR;
    }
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
    return AlsaWaveOutDevice::Launch<AlsaWaveOutDevice>(
        [&] { return std::make_shared<WaveOutCore>(std::move(pcm), canPause, format, done); }, device);
}

IWaveOutSystem& SystemWaveOut() {
    static AlsaWaveOutSystem system;
    return system;
}
