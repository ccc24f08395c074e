#include "platform/wave/alsa_wave_in.h"

#include <deque>

namespace {

// How long the reading thread waits for captured frames before it looks at
// its buffers again.
constexpr int kPollMs = 20;

class AlsaWaveInDevice final : public AlsaPcmDevice<IWaveInDevice> {
public:
    AlsaWaveInDevice(AlsaPcmHandle pcm, const WaveFormat& format, ThreadMessageQueue& queue)
        : AlsaPcmDevice(std::move(pcm), format), queue_(queue) {}

    ~AlsaWaveInDevice() override { Release(); }

    MMRESULT AddBuffer(WaveHeader& header) override {
        if (!WaveHeaderBook::Prepared(header)) return WAVERR_UNPREPARED;
        std::lock_guard lock(mutex_);
        if (!pcm_) return MMSYSERR_INVALHANDLE;
        if (Failed()) return MMSYSERR_NODRIVER;
        header.bytesRecorded = 0;
        WaveHeaderBook::Queue(header);
        added_.push_back(&header);
        wake_.notify_all();
        return MMSYSERR_NOERROR;
    }

    MMRESULT Start() override {
        std::lock_guard lock(mutex_);
        if (!pcm_) return MMSYSERR_INVALHANDLE;
        if (Failed()) return MMSYSERR_NODRIVER;
        if (snd_pcm_start(pcm_.get()) < 0) return MMSYSERR_ERROR;
        started_ = true;
        wake_.notify_all();
        return MMSYSERR_NOERROR;
    }

    MMRESULT Reset() override {
        std::lock_guard lock(mutex_);
        if (!pcm_) return MMSYSERR_INVALHANDLE;
        started_ = false;
        if (!Failed()) {
            snd_pcm_drop(pcm_.get());
            snd_pcm_prepare(pcm_.get());
        }
        while (!added_.empty()) GiveBack();
        return MMSYSERR_NOERROR;
    }

private:
    bool HoldsBuffers() const override { return !added_.empty(); }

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
        snd_pcm_t* const pcm = pcm_.get();
        while (!quit_) {
            if (Failed() || !started_ || added_.empty()) {
                wake_.wait(lock, [&] { return quit_ || (!Failed() && started_ && !added_.empty()); });
                continue;
            }
            WaveHeader& front = *added_.front();
            const uint32_t frames = (front.bufferLength - offset_) / format_.blockAlign;
            const snd_pcm_sframes_t read =
                frames ? snd_pcm_readi(pcm, front.data + offset_, frames) : snd_pcm_sframes_t{0};
            if (read == -EAGAIN) {
                lock.unlock();
                snd_pcm_wait(pcm, kPollMs);
                lock.lock();
                continue;
            }
            if (read < 0) {
                switch (Recover(lock, int(read))) {
                case Recovery::recovered:
                    if (started_) snd_pcm_start(pcm);
                    break;
                case Recovery::retry:
                    break;
                case Recovery::failed:
                    started_ = false;
                    while (!added_.empty()) GiveBack();
                    break;
                }
                continue;
            }
            offset_ += uint32_t(read) * format_.blockAlign;
            if (frames == 0 || front.bufferLength - offset_ < format_.blockAlign) GiveBack();
        }
    }

    ThreadMessageQueue& queue_;
    std::deque<WaveHeader*> added_;
    uint32_t offset_ = 0;
    bool started_ = false;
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
    return AlsaWaveInDevice::Launch([&] { return std::make_unique<AlsaWaveInDevice>(std::move(pcm), format, queue); },
                                   device);
}

IWaveInSystem& SystemWaveIn() {
    static AlsaWaveInSystem system;
    return system;
}
