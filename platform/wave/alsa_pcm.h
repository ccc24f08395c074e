// ALSA PCM devices as the wave output and input list, open and run them:
// every PCM device of every sound card, in card order, named "card: device"
// and opened through the plug layer, which converts to what the card plays.
// The mapper opens ALSA's default device, with a card or without one.
// alsa-lib's own error printing is silenced before the first ALSA call.
//
// An open PCM is held by an AlsaPcmHandle from the open on, and an open
// device of either direction is an AlsaPcmDevice: its own thread moves the
// frames and alone calls into the PCM, and a device whose thread cannot
// start closes its PCM and is never handed out. An open that the system
// does not answer within kOpenLimit (a sound server that hangs) answers
// MMSYSERR_NOTENABLED; what it opens later is closed again.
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
    static constexpr std::chrono::milliseconds kOpenLimit{3000};

    explicit AlsaPcmList(snd_pcm_stream_t stream) : stream_(stream) {}

    uint32_t Count();
    MMRESULT Caps(uint32_t deviceId, WaveCaps& caps);
    // The ALSA name to open for deviceId (WAVE_MAPPER: the default).
    MMRESULT DeviceName(int32_t deviceId, std::string& device);
    // Opens deviceId with exactly this format (see OpenAlsaPcm), waiting
    // for the answer at most kOpenLimit.
    MMRESULT Open(int32_t deviceId, const WaveFormat& format, AlsaPcmHandle& pcm, bool& canPause);

private:
    // With the lock held: the list read by the last Count, or now.
    void ListOnce();

    const snd_pcm_stream_t stream_;
    std::mutex mutex_;
    std::vector<AlsaPcmEntry> entries_;
    bool listed_ = false;
};

// The state an open wave device shares with its own thread, alike in both
// directions: the PCM, the lock and wake-up, the failure for good and the
// recovery after an error of the PCM. The direction's core (derived) holds
// the rest of what its thread works on and gives the thread's work, Run.
//
// Only the device's own thread calls into the PCM, and never with the lock
// held: a sound server that hangs can hold a PCM call for as long as it
// hangs (a drop, a prepare, a start), and whoever asks the device anything
// meanwhile is answered from what the lock guards. The thread holds the core
// by a shared pointer, so the device may go while its thread still waits
// inside the PCM; the thread then only closes the PCM once the call returns.
//
// A PCM has failed for good when it reports that it is gone, or when no
// snd_pcm_recover has brought it back for kRecoveryLimit: a sound server
// that died leaves its clients' PCMs failing every recovery with EIO, and
// none of them works again, even once a server is back. A recovery counts
// as one that brought the PCM back only once frames move after it: on a
// server that died, PipeWire's own ALSA plugin prepares its PCM again
// without fault and fails the next transfer at once, for good.
class AlsaPcmCore {
public:
    static constexpr std::chrono::milliseconds kRecoveryLimit{500};
    // How long the thread waits before it tries again a PCM that failed
    // again with no frame moved.
    static constexpr std::chrono::milliseconds kRetryWait{20};

    AlsaPcmCore(AlsaPcmHandle pcm, const WaveFormat& format) : pcm_(std::move(pcm)), format_(format) {}
    virtual ~AlsaPcmCore() = default;
    AlsaPcmCore(const AlsaPcmCore&) = delete;
    AlsaPcmCore& operator=(const AlsaPcmCore&) = delete;

    // The thread's whole life: Run until quit_, then the PCM is closed
    // outside the lock and finished_ is set.
    static void Work(const std::shared_ptr<AlsaPcmCore>& core) {
        std::unique_lock lock(core->mutex_);
        core->Run(lock);
        AlsaPcmHandle pcm = std::move(core->pcm_);
        lock.unlock();
        pcm.reset();
        lock.lock();
        core->finished_ = true;
        core->wake_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    // Set by the device when it goes; from then on the thread touches
    // nothing of its user's (buffers, event, queue).
    bool quit_ = false;
    // The thread has closed the PCM and is about to end.
    bool finished_ = false;
    // The system's text of the failure once the PCM has failed for good.
    std::string failure_;
    // Since when the PCM has been in trouble, while it is: errors one after
    // another with no frame moving between them, each within kRecoveryLimit
    // of the one before (so an underrun that recovered does not make an
    // error minutes later final at once). Cleared by frames that move
    // (played or captured) and by a Reset.
    std::optional<std::chrono::steady_clock::time_point> failingSince_;

protected:
    // On the thread, with the lock held, until quit_ is set.
    virtual void Run(std::unique_lock<std::mutex>& lock) = 0;

    enum class Recovery { recovered, retry, failed };
    // On the thread, with the lock held (let go while the PCM recovers),
    // after `error` from the PCM: tries to recover it. `failed` once it has
    // failed for good, and then failure_ holds the system's text of the
    // failure; `retry` while it may still come back, or when the device
    // went or was reset meanwhile. An error again before any frame moved
    // waits kRetryWait first, so a PCM that recovers only to fail again is
    // not asked as fast as it answers.
    Recovery Recover(std::unique_lock<std::mutex>& lock, int error) {
        const auto now = std::chrono::steady_clock::now();
        const bool again = InTrouble(now);
        if (!again) failingSince_ = now;
        lastErrorAt_ = now;
        const auto since = *failingSince_;
        if (again) {
            if (now - since >= kRecoveryLimit) {
                failure_ = snd_strerror(error);
                return Recovery::failed;
            }
            if (wake_.wait_for(lock, kRetryWait, [&] { return quit_ || failingSince_ != since; }))
                return Recovery::retry;
        }
        snd_pcm_t* const pcm = pcm_.get();
        lock.unlock();
        const bool gone = error == -ENODEV || snd_pcm_state(pcm) == SND_PCM_STATE_DISCONNECTED;
        const int result = gone ? error : snd_pcm_recover(pcm, error, 1);
        lock.lock();
        if (quit_ || failingSince_ != since) return Recovery::retry;
        lastErrorAt_ = std::chrono::steady_clock::now();
        if (result >= 0) return Recovery::recovered;
        if (gone || lastErrorAt_ - since >= kRecoveryLimit) {
            failure_ = snd_strerror(result);
            return Recovery::failed;
        }
        return Recovery::retry;
    }
    bool Failed() const { return !failure_.empty(); }
    // With the lock held: an error now belongs to the trouble under way.
    bool InTrouble(std::chrono::steady_clock::time_point now) const {
        return failingSince_ && now - lastErrorAt_ < kRecoveryLimit;
    }

    // Read and written only by the thread; the PCM goes with the thread.
    AlsaPcmHandle pcm_;
    // When the trouble under way last had an error or a recovery.
    std::chrono::steady_clock::time_point lastErrorAt_;
    const WaveFormat format_;
};

// What an open wave device does alike in both directions (Interface is
// IWaveOutDevice or IWaveInDevice; Core the direction's AlsaPcmCore): the
// header bookkeeping, Close, and the end of its thread. Release asks the
// thread to end and waits for it at most kReleaseWait: a thread held inside
// the PCM by a server that hangs is left to close the PCM by itself, so
// closing a device never waits on a server. The direction says whether
// buffers are still on the device.
template <typename Interface, typename Core>
class AlsaPcmDevice : public Interface {
public:
    // How long Release waits for the thread to close the PCM, which takes a
    // few milliseconds on a server that answers.
    static constexpr std::chrono::milliseconds kReleaseWait{50};

    explicit AlsaPcmDevice(std::shared_ptr<Core> core) : core_(std::move(core)) {}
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
            std::lock_guard lock(core_->mutex_);
            if (core_->quit_) return MMSYSERR_INVALHANDLE;
            if (core_->HoldsBuffers()) return WAVERR_STILLPLAYING;
        }
        Release();
        return MMSYSERR_NOERROR;
    }

    std::string FailureText() override {
        std::lock_guard lock(core_->mutex_);
        return core_->failure_;
    }

    // Hands a Device (derived from this class) on the core that `make()`
    // gives (a shared_ptr to Core) to `device` once its thread runs;
    // MMSYSERR_NOMEM when it cannot be made or its thread cannot start, and
    // then its PCM is closed already.
    template <typename Device, typename Make>
    static MMRESULT Launch(Make make, std::unique_ptr<Interface>& device) {
        try {
            std::shared_ptr<Core> core = make();
            auto made = std::make_unique<Device>(core);
            AlsaPcmDevice& started = *made;
            started.thread_ = std::thread([core] { AlsaPcmCore::Work(core); });
            device = std::move(made);
            return MMSYSERR_NOERROR;
        } catch (const std::bad_alloc&) {
            return MMSYSERR_NOMEM;
        } catch (const std::system_error&) {
            return MMSYSERR_NOMEM;
        }
    }

protected:
    // The device's state, under core_->mutex_; a released device answers
    // MMSYSERR_INVALHANDLE (quit_ is set).
    Core& core() { return *core_; }

private:
    void Release() {
        if (!thread_.joinable()) {
            std::lock_guard lock(core_->mutex_);
            core_->quit_ = true;
            return;
        }
        std::unique_lock lock(core_->mutex_);
        core_->quit_ = true;
        core_->wake_.notify_all();
        const bool finished = core_->wake_.wait_for(lock, kReleaseWait, [&] { return core_->finished_; });
        lock.unlock();
        if (finished)
            thread_.join();
        else
            thread_.detach();
    }

    std::shared_ptr<Core> core_;
    std::thread thread_;
};
