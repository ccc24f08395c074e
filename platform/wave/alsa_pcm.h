// ALSA PCM devices as the wave output and input list, open and run them:
// every PCM device of every sound card, in card order, named "card: device"
// and opened through the plug layer, which converts to what the card plays.
// The mapper opens ALSA's default device, with a card or without one.
// alsa-lib's own error printing is silenced before the first ALSA call.
//
// An open PCM is held by an AlsaPcmHandle from the open on, and an open
// device of either direction is an AlsaPcmDevice: its own thread moves the
// frames, and a device whose thread cannot start closes its PCM and is
// never handed out.
#pragma once

#include <alsa/asoundlib.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/multimedia/multimedia_result.h"
#include "platform/wave/wave_header.h"

struct AlsaPcmEntry {
    std::string name;
    std::string device;  // the ALSA name to open
};

std::vector<AlsaPcmEntry> AlsaPcmDevices(snd_pcm_stream_t stream);

// The ALSA name for deviceId of `entries` (WAVE_MAPPER: the default, even
// when `entries` is empty), or MMSYSERR_BADDEVICEID.
MMRESULT AlsaPcmDeviceName(const std::vector<AlsaPcmEntry>& entries, int32_t deviceId, std::string& device);

// Opens `device` non-blocking with exactly this PCM format, interleaved;
// WAVERR_BADFORMAT when the format cannot be set. `canPause`: the hardware
// pauses by itself.
MMRESULT OpenAlsaPcm(const std::string& device, snd_pcm_stream_t stream, const WaveFormat& format,
                     snd_pcm_t*& pcm, bool& canPause);

// Drops what is still in the ring and closes the PCM.
struct AlsaPcmCloser {
    void operator()(snd_pcm_t* pcm) const;
};
using AlsaPcmHandle = std::unique_ptr<snd_pcm_t, AlsaPcmCloser>;

// One direction's devices as a wave system lists them: read again by each
// Count, and before any other question only when never read. Thread-safe.
class AlsaPcmList {
public:
    explicit AlsaPcmList(snd_pcm_stream_t stream) : stream_(stream) {}

    uint32_t Count();
    MMRESULT Caps(uint32_t deviceId, WaveCaps& caps);
    // The ALSA name to open for deviceId (WAVE_MAPPER: the default).
    MMRESULT DeviceName(int32_t deviceId, std::string& device);
    // Opens deviceId with exactly this format (see OpenAlsaPcm).
    MMRESULT Open(int32_t deviceId, const WaveFormat& format, AlsaPcmHandle& pcm, bool& canPause);

private:
    // With the lock held: the list read by the last Count, or now.
    void ListOnce();

    const snd_pcm_stream_t stream_;
    std::mutex mutex_;
    std::vector<AlsaPcmEntry> entries_;
    bool listed_ = false;
};

// What an open wave device does alike in both directions (Interface is
// IWaveOutDevice or IWaveInDevice): the PCM, the lock and wake-up that its
// thread shares with the callers, the header bookkeeping, Close, the
// recovery after an error of the PCM and the failure for good, and the end
// of the thread before the PCM closes. The direction gives the thread's
// work, Run, and says whether buffers are still on the device. The
// direction's destructor calls Release before its own members go.
//
// A PCM has failed for good when it reports that it is gone, or when no
// snd_pcm_recover has brought it back for kRecoveryLimit: a sound server
// that died leaves its clients' PCMs failing every recovery with EIO, and
// none of them works again, even once a server is back.
template <typename Interface>
class AlsaPcmDevice : public Interface {
public:
    ~AlsaPcmDevice() override { Release(); }

    MMRESULT PrepareHeader(WaveHeader& header) override {
        WaveHeaderBook::Prepare(header);
        return MMSYSERR_NOERROR;
    }

    MMRESULT UnprepareHeader(WaveHeader& header) override {
        if (WaveHeaderBook::InQueue(header)) return WAVERR_STILLPLAYING;
        WaveHeaderBook::Unprepare(header);
        return MMSYSERR_NOERROR;
    }

    MMRESULT Close() override {
        {
            std::lock_guard lock(mutex_);
            if (!pcm_) return MMSYSERR_INVALHANDLE;
            if (HoldsBuffers()) return WAVERR_STILLPLAYING;
        }
        Release();
        return MMSYSERR_NOERROR;
    }

    std::string FailureText() override {
        std::lock_guard lock(mutex_);
        return failure_;
    }

    // Hands `make()` (a unique_ptr to the device) to `device` once its
    // thread runs; MMSYSERR_NOMEM when it cannot be made or its thread
    // cannot start, and then its PCM is closed already.
    template <typename Make>
    static MMRESULT Launch(Make make, std::unique_ptr<Interface>& device) {
        try {
            auto made = make();
            AlsaPcmDevice& started = *made;
            started.thread_ = std::thread([&started] { started.Work(); });
            device = std::move(made);
            return MMSYSERR_NOERROR;
        } catch (const std::bad_alloc&) {
            return MMSYSERR_NOMEM;
        } catch (const std::system_error&) {
            return MMSYSERR_NOMEM;
        }
    }

protected:
    static constexpr std::chrono::milliseconds kRecoveryLimit{500};
    // How long the thread waits before it tries a PCM that did not recover
    // again.
    static constexpr std::chrono::milliseconds kRetryWait{20};

    AlsaPcmDevice(AlsaPcmHandle pcm, const WaveFormat& format) : pcm_(std::move(pcm)), format_(format) {}

    enum class Recovery { recovered, retry, failed };
    // On the thread, with the lock held, after `error` from the PCM: tries
    // to recover it. `failed` once it has failed for good, and then
    // failure_ holds the system's text of the failure; `retry` after a
    // wait of kRetryWait while it may still come back.
    Recovery Recover(std::unique_lock<std::mutex>& lock, int error) {
        snd_pcm_t* const pcm = pcm_.get();
        const bool gone = error == -ENODEV || snd_pcm_state(pcm) == SND_PCM_STATE_DISCONNECTED;
        const int result = gone ? error : snd_pcm_recover(pcm, error, 1);
        if (result >= 0) {
            failingSince_.reset();
            return Recovery::recovered;
        }
        const auto now = std::chrono::steady_clock::now();
        if (!failingSince_) failingSince_ = now;
        if (gone || now - *failingSince_ >= kRecoveryLimit) {
            failure_ = snd_strerror(result);
            return Recovery::failed;
        }
        wake_.wait_for(lock, kRetryWait, [&] { return quit_; });
        return Recovery::retry;
    }
    bool Failed() const { return !failure_.empty(); }

    // Ends the thread, then closes the PCM; a released device answers
    // MMSYSERR_INVALHANDLE.
    void Release() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
            wake_.notify_all();
        }
        if (thread_.joinable()) thread_.join();
        std::lock_guard lock(mutex_);
        pcm_.reset();
    }

    // On the thread, with the lock held, until quit_ is set.
    virtual void Run(std::unique_lock<std::mutex>& lock) = 0;
    // With the lock held.
    virtual bool HoldsBuffers() const = 0;

    std::mutex mutex_;
    std::condition_variable wake_;
    AlsaPcmHandle pcm_;
    const WaveFormat format_;
    bool quit_ = false;
    // The system's text of the failure once the PCM has failed for good.
    std::string failure_;
    // Since when recoveries have failed, while they do.
    std::optional<std::chrono::steady_clock::time_point> failingSince_;

private:
    void Work() {
        std::unique_lock lock(mutex_);
        Run(lock);
    }

    std::thread thread_;
};
