// Records from a wave input device into a PCM WAV file, with a level meter
// per channel. The device may run for the meter alone; the prepared file is
// written only between Record and Pause or Stop.
//
// States: 0 idle (the device may run for the meter), 1 prepared (file open,
// not writing), 2 recording. Control calls come from the owner's thread;
// Process runs on the recorder's worker. One lock holds the writing flag,
// every write and every close of the file together, so the file is never
// closed under a write. A write that fails (a full disk) or that would pass
// the 32-bit size of the WAV header turns writing off for good, keeping a
// text the owner can show; only whole frames are written. The meter arrays
// are atomics written by the worker and read by the owner.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "audio/audio_interfaces.h"
#include "audio/wave_file_writer.h"
#include "devices/wave_meter.h"
#include "devices/wave_recorder.h"

namespace wave_file_recorder_text {
inline constexpr char kInvalidState[] = "Invalid State.";
inline constexpr char kNotPrepared[] = "Recorder is not prepared.";
inline constexpr char kFileFull[] = "The WAV file is full: recording stopped.";
}  // namespace wave_file_recorder_text

// Of `bytes` offered to a file that holds `dataBytes` of `limit`, the whole
// frames of `blockAlign` bytes that still fit.
uint32_t WritableWaveBytes(uint32_t dataBytes, uint32_t bytes, uint32_t blockAlign,
                           uint32_t limit = TWaveFileWriter::kMaxDataBytes);

class TWaveFileRecorder final : public IWaveProcessor {
public:
    enum State : uint8_t { Idle = 0, Prepared = 1, Recording = 2 };
    static constexpr uint32_t kBufferMs = 100;

    // The system's wave input.
    TWaveFileRecorder();
    explicit TWaveFileRecorder(IWaveInSystem& system);
    ~TWaveFileRecorder() override;
    TWaveFileRecorder(const TWaveFileRecorder&) = delete;
    TWaveFileRecorder& operator=(const TWaveFileRecorder&) = delete;

    // On the recorder's worker.
    void Process(const void* data, uint32_t bytes) override;

    bool StartDevice(uint32_t rate, uint16_t channels, uint16_t bits);
    bool StopDevice();
    bool Prepare(const char* path, uint32_t rate, uint16_t channels, uint16_t bits);
    // The same onto a file the caller made.
    bool Prepare(std::unique_ptr<IFile> file, uint32_t rate, uint16_t channels, uint16_t bits);
    bool Record();
    bool Pause();
    void Stop(bool stopDevice);
    void Reset(bool stopDevice);
    bool SelectDevice(uint32_t index);
    // The entry SelectDevice chose last: 0 for the mapper.
    uint32_t GetSelectedDevice() const { return recorder_.GetSelectedDevice(); }

    State GetState() const { return state_; }
    // The device failed for good and captures no more: what failed, until
    // the next start or stop of the device; null otherwise. The file holds
    // everything captured before; Stop closes it.
    const char* DeviceFailure() const { return recorder_.GetFailureText(); }
    const char* GetErrorText() const { return errorText_.load(); }
    // Bytes of samples in the file, read while the worker writes.
    uint32_t DataBytes();
    uint32_t BytesPerSecond() const { return bytesPerSecond_; }
    uint16_t BlockAlign() const { return blockAlign_; }
    uint16_t Channels() const { return recorder_.Channels(); }
    float Power(uint16_t channel) const { return power_[channel].load(std::memory_order_relaxed); }
    float LevelDb(uint16_t channel) const { return MeterLevelDb(meter_, Power(channel)); }
    const MeterConstants& Meter() const { return meter_; }
    TWaveRecorder& Recorder() { return recorder_; }

private:
    template <typename Target>
    bool PrepareWith(Target target, uint32_t rate, uint16_t channels, uint16_t bits);
    void SetWriting(bool on);
    void ZeroMeter();
    void ResetMeter();

    TWaveRecorder recorder_;
    std::mutex fileGuard_;
    TWaveFileWriter writer_;
    bool writing_ = false;
    // Set when a write fell short; cleared by the next Prepare.
    bool writeFailed_ = false;
    std::atomic<const char*> errorText_{nullptr};
    State state_ = Idle;
    uint32_t bytesPerSecond_ = 1;
    uint16_t blockAlign_ = 1;
    std::unique_ptr<std::atomic<float>[]> power_;
    std::unique_ptr<std::atomic<float>[]> dc_;
    uint16_t capacity_ = 10;
    MeterConstants meter_;
};
