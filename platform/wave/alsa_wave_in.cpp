#include "platform/wave/alsa_wave_in.h"

#include <condition_variable>
#include <deque>
#include <thread>

namespace {

// How long the reading thread waits for captured frames before it looks at
// its buffers again.
constexpr int kPollMs = 20;

class AlsaWaveInDevice final : public IWaveInDevice {
public:
    AlsaWaveInDevice(snd_pcm_t* pcm, const WaveFormat& format, ThreadMessageQueue& queue)
        : pcm_(pcm), format_(format), queue_(queue), thread_([this] { Capture(); }) {}

    ~AlsaWaveInDevice() override { Release(); }

    MMRESULT PrepareHeader(WaveHeader& header) override {
        WaveHeaderBook::Prepare(header);
        return MMSYSERR_NOERROR;
    }

    MMRESULT UnprepareHeader(WaveHeader& header) override {
        if (WaveHeaderBook::InQueue(header)) return WAVERR_STILLPLAYING;
        WaveHeaderBook::Unprepare(header);
        return MMSYSERR_NOERROR;
    }

    MMRESULT AddBuffer(WaveHeader& header) override {
        if (!WaveHeaderBook::Prepared(header)) return WAVERR_UNPREPARED;
        std::lock_guard lock(mutex_);
        if (!pcm_) return MMSYSERR_INVALHANDLE;
        header.bytesRecorded = 0;
        WaveHeaderBook::Queue(header);
        added_.push_back(&header);
        wake_.notify_all();
        return MMSYSERR_NOERROR;
    }

    MMRESULT Start() override {
        std::lock_guard lock(mutex_);
        if (!pcm_) return MMSYSERR_INVALHANDLE;
        if (snd_pcm_start(pcm_) < 0) return MMSYSERR_ERROR;
        started_ = true;
        wake_.notify_all();
        return MMSYSERR_NOERROR;
    }

    MMRESULT Reset() override {
        std::lock_guard lock(mutex_);
        if (!pcm_) return MMSYSERR_INVALHANDLE;
        started_ = false;
        snd_pcm_drop(pcm_);
        snd_pcm_prepare(pcm_);
        while (!added_.empty()) GiveBack();
        return MMSYSERR_NOERROR;
    }

    MMRESULT Close() override {
        {
            std::lock_guard lock(mutex_);
            if (!pcm_) return MMSYSERR_INVALHANDLE;
            if (!added_.empty()) return WAVERR_STILLPLAYING;
        }
        Release();
        return MMSYSERR_NOERROR;
    }

private:
    void Release() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
            wake_.notify_all();
        }
        if (thread_.joinable()) thread_.join();
        if (pcm_) {
            snd_pcm_drop(pcm_);
            snd_pcm_close(pcm_);
            pcm_ = nullptr;
        }
    }

    // With the lock held: the oldest buffer goes back, as far as it is filled.
    void GiveBack() {
        WaveHeader* header = added_.front();
        added_.pop_front();
        header->bytesRecorded = offset_;
        offset_ = 0;
        WaveHeaderBook::Done(*header);
        queue_.Post(MM_WIM_DATA, 0, reinterpret_cast<uintptr_t>(header));
    }

    // The device's thread: reads captured frames into the oldest buffer,
    // waiting for them outside the lock.
    void Capture() {
        std::unique_lock lock(mutex_);
        while (!quit_) {
            if (!started_ || added_.empty()) {
                wake_.wait(lock, [&] { return quit_ || (started_ && !added_.empty()); });
                continue;
            }
            WaveHeader& front = *added_.front();
            const uint32_t frames = (front.bufferLength - offset_) / format_.blockAlign;
            const snd_pcm_sframes_t read =
                frames ? snd_pcm_readi(pcm_, front.data + offset_, frames) : snd_pcm_sframes_t{0};
            if (read > 0) {
                offset_ += uint32_t(read) * format_.blockAlign;
            } else if (read == -EAGAIN || (read < 0 && snd_pcm_recover(pcm_, int(read), 1) >= 0)) {
                if (read != -EAGAIN) snd_pcm_start(pcm_);
                lock.unlock();
                snd_pcm_wait(pcm_, kPollMs);
                lock.lock();
                continue;
            } else if (read < 0) {
                lock.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
                lock.lock();
                continue;
            }
            if (frames == 0 || front.bufferLength - offset_ < format_.blockAlign) GiveBack();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    snd_pcm_t* pcm_;
    WaveFormat format_;
    ThreadMessageQueue& queue_;
    std::deque<WaveHeader*> added_;
    uint32_t offset_ = 0;
    bool started_ = false;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace

uint32_t AlsaWaveInSystem::GetNumDevs() { return devices_.Count(); }

MMRESULT AlsaWaveInSystem::GetDevCaps(uint32_t deviceId, WaveCaps& caps) {
    return devices_.Caps(deviceId, caps);
}

MMRESULT AlsaWaveInSystem::Open(int32_t deviceId, const WaveFormat& format, ThreadMessageQueue& queue,
                                std::unique_ptr<IWaveInDevice>& device) {
    std::string name;
    if (const MMRESULT found = devices_.DeviceName(deviceId, name)) return found;
    snd_pcm_t* pcm = nullptr;
    bool canPause = false;
    if (const MMRESULT opened = OpenAlsaPcm(name, SND_PCM_STREAM_CAPTURE, format, pcm, canPause)) return opened;
    device = std::make_unique<AlsaWaveInDevice>(pcm, format, queue);
    return MMSYSERR_NOERROR;
}

IWaveInSystem& SystemWaveIn() {
    static AlsaWaveInSystem system;
    return system;
}
