// Captures PCM from a wave input device in ten rotating buffers and hands
// every filled buffer to an IWaveProcessor, on a worker thread of its own
// that takes the device's buffers from its message queue and gives each one
// back to the device at once.
//
// Control calls come from one thread (the owner's); the processor runs on
// the worker. The device runs exactly while a worker runs. The owner stops
// the worker with the stop flag, the device's reset (which returns every
// buffer first) and a quit message, and always joins it; a worker that
// ends by itself (a buffer the device will not let go) closes the device
// under the device lock and is joined by the next Start or Stop. A device
// that fails for good ends the capture the same way, once every buffer it
// gave back has gone to the processor (nothing captured is lost), and its
// failure is kept for the owner until the next Start or Stop. Stop never
// waits on a sound server that hangs (the device's reset and close only
// book, see wave_in.h); Start waits for the device's open, which the system
// answers within its own limit. No operation throws; the last failure is
// kept as a text or a device result code.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "audio/audio_interfaces.h"
#include "devices/device_error.h"
#include "devices/device_list.h"
#include "platform/wave/thread_message_queue.h"
#include "platform/wave/wave_in.h"

class TWaveRecorder {
public:
    static constexpr uint32_t kBufferCount = 10;

    // The system's wave input.
    explicit TWaveRecorder(uint32_t bufferMs);
    TWaveRecorder(uint32_t bufferMs, IWaveInSystem& system);
    ~TWaveRecorder();
    TWaveRecorder(const TWaveRecorder&) = delete;
    TWaveRecorder& operator=(const TWaveRecorder&) = delete;

    // Takes effect at the next Start. The processor is not owned.
    void SetFormat(uint32_t rate, uint16_t channels, uint16_t bits, IWaveProcessor* processor);
    bool Start();
    void Stop();
    // 0: the mapper; i: device i - 1. A running recorder restarts on it.
    bool SelectDevice(uint32_t index);
    // 0: "Wave Mapper"; 1..count: the device's name; otherwise null.
    const char* GetDeviceName(uint32_t index) const { return devices_.Name(index); }
    uint32_t GetDeviceCount() const { return devices_.Count(); }
    // The entry SelectDevice chose last: 0 for the mapper.
    uint32_t GetSelectedDevice() const { return devices_.SelectedIndex(); }
    uint32_t GetErrorCode() { return error_.Code(); }
    // The error text, the device's text of the error code, or null. Valid
    // until the next call on this recorder.
    const char* GetErrorText() { return error_.Text(); }

    // A worker runs and has not ended by itself.
    bool IsRunning() const;
    // The device failed for good and the capture ended: what failed (the
    // system's text, else the device's text of what it answered); null
    // otherwise. Cleared by Start and Stop.
    const char* GetFailureText() const { return failed_ ? failureText_.c_str() : nullptr; }
    uint32_t Rate() const { return rate_; }
    uint16_t Channels() const { return channels_; }
    uint16_t Bits() const { return bits_; }
    // Bytes of one buffer, set by Start.
    uint32_t BufferLength() const { return bufferLength_; }

private:
    bool FailStarted(MMRESULT code);
    // On the worker: the device refused a buffer back with `code`; true when
    // it has failed for good, which is then kept.
    bool DeviceFailed(MMRESULT code);
    void ReleaseWorker();
    void ThreadProc();
    void CloseDevice();

    IWaveInSystem& system_;
    TDeviceList devices_;
    TDeviceError error_;

    std::thread worker_;
    std::atomic<bool> endedByItself_{false};
    // The worker waits here until Start lets it run.
    std::mutex gate_;
    std::condition_variable opened_;
    bool released_ = false;
    ThreadMessageQueue messages_;
    // Guards the device between the owner and a worker closing it itself.
    std::mutex deviceGuard_;
    std::unique_ptr<IWaveInDevice> device_;
    std::atomic<bool> stop_{false};
    // Written by the worker before it sets failed_, read by the owner after.
    std::string failureText_;
    std::atomic<bool> failed_{false};

    uint32_t rate_ = 0;
    uint16_t channels_ = 0;
    uint16_t bits_ = 0;
    IWaveProcessor* processor_ = nullptr;
    WaveHeader headers_[kBufferCount];
    std::unique_ptr<uint8_t[]> block_;
    uint32_t bufferMs_;
    uint32_t bufferLength_ = 0;
};
