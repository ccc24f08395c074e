// Plays an audio file of any kind the wave reader opens on a wave output
// device, over a range of the file (milliseconds), with pause, repositioning
// while playing, device switching while playing, the position from the
// device's own clock, and a notice posted when the range has played out.
//
// The player finds the first PCM format the device accepts (file rate,
// 44100, 22050, 11025; file channels, 2, 1; file bits, 16, 8), lets the
// reader convert to it, and keeps eight buffers of 250 ms queued from a
// worker thread of its own that sleeps on the device's done event.
//
// Control calls come from one thread (the owner's). One mutex guards every
// field the worker shares; the worker holds it whenever it runs and lets it
// go only to wait for the device, to read and convert one buffer and to
// close or open a device, so a control call never waits for decoding or
// for the sound server. While it reads, the worker touches nothing but the
// reader and the free buffer it fills, and a buffer read before a
// reposition (or a stop) is dropped, not queued. The worker stays
// idle throughout the paused state and is always joined by the owner. No
// operation throws; the last failure is kept as a text or a device result
// code.
//
// A device that stalls (finishes no buffer within the stall time) or fails
// (says so, or refuses a write as a device without a driver) is closed and
// opened again, and play goes on from the last position heard. When that
// open fails, or the new device is in trouble again before it has played a
// buffer, the playback ends as at the end of its range (stopped, the end
// notice posted), EndedByFailure holds and the error text names what
// failed: the system's text where it gave one.
//
// Only a start from stopped waits on the sound device, for its open (which
// the system answers within its own limit); every other control call
// answers at once whatever the server does: the worker closes and opens
// devices with the lock let go, and a Stop that finds it doing so leaves it
// to end by itself, while the player stands stopped at once; the next start
// (or Close) waits for that end.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "audio/wave_reader.h"
#include "devices/device_error.h"
#include "devices/device_list.h"
#include "platform/wave/auto_reset_event.h"
#include "platform/multimedia/notify_post.h"
#include "platform/wave/wave_out.h"

class TWavePlayer {
public:
    enum State : uint8_t { None = 0, Stopped = 1, Paused = 2, Playing = 3 };

    static constexpr uint32_t kBufferCount = 8;
    static constexpr uint32_t kBufferMs = 250;
    // A device that finishes no buffer for this long is opened again where
    // it is.
    static constexpr uint32_t kStallMs = 2000;

    // The system's wave output and notice queue.
    TWavePlayer();
    TWavePlayer(IWaveOutSystem& system, INotifyPost& notify);
    // The same with a reader of the caller's making.
    TWavePlayer(IWaveOutSystem& system, INotifyPost& notify, std::unique_ptr<TWaveReader> reader);
    ~TWavePlayer();
    TWavePlayer(const TWavePlayer&) = delete;
    TWavePlayer& operator=(const TWavePlayer&) = delete;

    bool Open(const char* path);
    void Close();
    bool Pause();
    bool Play();
    void Stop(bool rewind);
    uint32_t GetPosition();
    void SetPosition(uint32_t ms);
    void SetRangeStart(uint32_t ms);
    void SetRangeEnd(uint32_t ms);

    // 0: "Wave Mapper"; 1..count: the device's name; otherwise null.
    const char* GetDeviceName(uint32_t index) const { return devices_.Name(index); }
    uint32_t GetDeviceCount() const { return devices_.Count(); }
    // 0: the mapper; i: device i - 1.
    bool SelectDevice(uint32_t index);
    uint32_t GetErrorCode();
    // The error text, the device's text of the error code, or null. Valid
    // until the next call on this player.
    const char* GetErrorText();
    // The last playback ended because its device failed for good; cleared
    // by the next start and by Close.
    bool EndedByFailure();

    State GetState() const { return state_.load(); }
    // The file's length in ms, rounded up.
    uint32_t GetLength() const { return length_.load(); }
    uint32_t GetRangeStart();
    uint32_t GetRangeEnd();
    // Where the end of play is posted (0: nowhere), with the player as the
    // first parameter and 0 as the second.
    void SetNotify(NotifyWindow window, uint32_t message);

private:
    using Lock = std::unique_lock<std::mutex>;

    bool PauseLocked(Lock& lock);
    bool PlayLocked(Lock& lock);
    void StopLocked(Lock& lock, bool rewind);
    void SetPositionLocked(uint32_t ms);
    uint32_t GetPositionLocked();
    void RestartAt(uint32_t ms);
    void ReapFinishedWorker();
    // Waits for a worker that ends by itself, and joins it.
    void AwaitFinishingWorker(Lock& lock);
    MMRESULT OpenDevice();
    uint32_t MsToFrames(uint32_t ms) const;

    void ThreadProc();
    // One turn of the refilling loop; true when the range end is reached.
    bool MainStep(Lock& lock);
    enum class Drain { Stay, Refill, End };
    // One turn of waiting for the last buffers to play out.
    Drain DrainStep(Lock& lock);
    void EndOfWorker(Lock& lock);
    enum class Wake { Done, TimedOut, WasPaused };
    Wake WaitForDevice(Lock& lock);
    // The device stalled or failed: opened again at the last position, or
    // the playback ends by failure.
    void Recover(Lock& lock);
    bool AnyBufferDone() const;
    void EndByFailure(const std::string& text, MMRESULT code);
    bool DeviceFailed() const;
    uint32_t GetDevicePosition();
    // Reads and queues every free buffer; true when the range end is reached.
    bool FillBuffers(Lock& lock);
    // Reads the next buffer into `data` with the lock let go; `first` is the
    // output frame it starts at.
    uint32_t ReadUnlocked(Lock& lock, uint8_t* data, uint32_t rangeEndFrames, uint32_t& first);
    MMRESULT QueueBuffer(WaveHeader& header, uint32_t frames);
    // Returns how many buffers it found done.
    uint32_t ReleaseDoneBuffers();
    void ResetDevice();
    bool IsBufferQueued() const;

    IWaveOutSystem& system_;
    INotifyPost& notify_;

    std::unique_ptr<TWaveReader> reader_;
    std::atomic<State> state_{None};
    TDeviceList devices_;
    TDeviceError error_;

    std::mutex guard_;
    std::condition_variable resumed_;
    std::thread worker_;
    bool workerFinished_ = false;
    // The worker closes or opens a device with the lock let go.
    bool inDeviceCall_ = false;
    AutoResetEvent event_;
    std::unique_ptr<IWaveOutDevice> device_;
    NotifyWindow notifyWindow_ = 0;
    uint32_t notifyMessage_ = 0;
    bool stop_ = false;
    bool reposition_ = false;
    // What a failed device answered a write: recover before waiting on it.
    MMRESULT refusal_ = MMSYSERR_NOERROR;
    // The device was opened again and has not played a buffer since.
    bool reopened_ = false;
    bool endedByFailure_ = false;
    std::string failureText_;
    uint32_t bufferBase_ = 0;
    uint32_t rangeStart_ = 0;
    uint32_t rangeEnd_ = 0;
    uint32_t rangeEndFrames_ = 0;
    uint32_t position_ = 0;
    std::atomic<uint32_t> length_{0};
    std::unique_ptr<uint8_t[]> buffers_;
    WaveHeader headers_[kBufferCount];
    bool queued_[kBufferCount] = {};
    uint32_t framesPerBuffer_ = 0;
    // The format the device accepted, and the reader's measures of it, kept
    // here so that control calls never ask the reader while it decodes.
    uint32_t outputRate_ = 0;
    uint16_t outputChannels_ = 0;
    uint16_t outputBits_ = 0;
    uint32_t outputBytesPerSecond_ = 0;
    uint32_t outputBlockAlign_ = 0;
    // The worker's own: where the reader must go before it reads again.
    bool seekPending_ = false;
    uint32_t seekFrame_ = 0;
};
