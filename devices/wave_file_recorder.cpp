/*
 * Joins a wave input recorder to a WAV file writer and a per-channel level meter. Process is the
 * recorder's callback for each captured buffer: under fileGuard_ it adds whole frames to the
 * writer while writing_ is set, then meters the same buffer outside the lock. Prepare takes state_
 * from Idle to Prepared, Record takes it to Recording and Pause back, and Stop, Reset or a device
 * change return it to Idle. writing_ follows Record and Pause until a short write sets
 * writeFailed_. StartDevice also rebuilds the meter constants and the sizes read by BlockAlign and
 * BytesPerSecond.
 */
#include "devices/wave_file_recorder.h"

#include <algorithm>

namespace text = wave_file_recorder_text;

uint32_t WritableWaveBytes(uint32_t dataBytes, uint32_t bytes, uint32_t blockAlign, uint32_t limit) {
    // room is zero once the data reaches the limit, so the subtraction never wraps. Example: 10
    // bytes of room, 100 offered, blockAlign 4: fit is 10 and the result is 8.
    const uint32_t room = dataBytes < limit ? limit - dataBytes : 0;
    const uint32_t fit = std::min(bytes, room);
    return blockAlign ? fit - fit % blockAlign : fit;
}

TWaveFileRecorder::TWaveFileRecorder() : TWaveFileRecorder(SystemWaveIn()) {}

TWaveFileRecorder::TWaveFileRecorder(IWaveInSystem& system)
    : recorder_(kBufferMs, system),
      power_(new std::atomic<float>[10]),
      dc_(new std::atomic<float>[10]) {
    // Sets every slot of both arrays to zero before the meter reads them.
    for (uint16_t i = 0; i < capacity_; ++i) power_[i] = dc_[i] = 0.0f;
}

TWaveFileRecorder::~TWaveFileRecorder() { Stop(true); }

void TWaveFileRecorder::Process(const void* data, uint32_t bytes) {
    {
        std::lock_guard lock(fileGuard_);
        if (writing_) {
            const uint32_t writable = WritableWaveBytes(writer_.DataBytes(), bytes, blockAlign_);
            const uint32_t written = writable ? writer_.Write(data, writable) : 0;
            // A short count means either the writer wrote less than it was asked, or
            // WritableWaveBytes cut the buffer at the size limit or to whole frames. Comparing
            // written with writable picks the error text.
            if (written != bytes) {
                // Stop here rather than drop audio silently or wrap the size.
                writing_ = false;
                writeFailed_ = true;
                errorText_ = written < writable ? wave_file_writer_text::kWriteFailed : text::kFileFull;
            }
        }
    }
    // Metering runs whether or not the file is written, so the meter moves while the device runs
    // for the meter alone.
    MeterBuffer(meter_, data, bytes, recorder_.Bits(), recorder_.Channels(), dc_.get(), power_.get());
}

bool TWaveFileRecorder::StartDevice(uint32_t rate, uint16_t channels, uint16_t bits) {
    if (state_ != Idle) {
        errorText_ = text::kInvalidState;
        return false;
    }
    // The device already captures in this format, so nothing restarts and the meter keeps its
    // running values.
    if (recorder_.IsRunning() && recorder_.Rate() == rate && recorder_.Channels() == channels &&
        recorder_.Bits() == bits)
        return true;
    recorder_.Stop();
    recorder_.SetFormat(rate, channels, bits, this);
    // The meter arrays only grow, and they are replaced between recorder_.Stop and
    // recorder_.Start.
    if (channels > capacity_) {
        power_.reset(new std::atomic<float>[channels]);
        dc_.reset(new std::atomic<float>[channels]);
        capacity_ = channels;
    }
    ZeroMeter();
    meter_ = MeterConstantsFor(rate);
    const auto blockAlign = static_cast<uint16_t>(channels * (bits / 8));
    // A width under 8 bits or zero channels gives 0. The previous value is then kept, so
    // blockAlign_ and bytesPerSecond_ never fall to zero.
    if (blockAlign) blockAlign_ = blockAlign;
    const uint32_t bytesPerSecond = rate * blockAlign_;
    if (bytesPerSecond) bytesPerSecond_ = bytesPerSecond;
    if (!recorder_.Start()) {
        errorText_ = recorder_.GetErrorText();
        return false;
    }
    return true;
}

bool TWaveFileRecorder::StopDevice() {
    if (state_ != Idle) {
        errorText_ = text::kInvalidState;
        return false;
    }
    recorder_.Stop();
    ZeroMeter();
    ResetMeter();
    return true;
}

bool TWaveFileRecorder::Prepare(const char* path, uint32_t rate, uint16_t channels, uint16_t bits) {
    return PrepareWith(path, rate, channels, bits);
}

bool TWaveFileRecorder::Prepare(std::unique_ptr<IFile> file, uint32_t rate, uint16_t channels, uint16_t bits) {
    return PrepareWith(std::move(file), rate, channels, bits);
}

template <typename Target>
bool TWaveFileRecorder::PrepareWith(Target target, uint32_t rate, uint16_t channels, uint16_t bits) {
    if (state_ != Idle) {
        errorText_ = text::kInvalidState;
        return false;
    }
    {
        std::lock_guard lock(fileGuard_);
        // Any earlier file is closed before the device restarts in the new format. writeFailed_ is
        // cleared so the new file can be written.
        writing_ = false;
        writeFailed_ = false;
        writer_.Close();
    }
    if (!StartDevice(rate, channels, bits)) return false;
    std::lock_guard lock(fileGuard_);
    if (!writer_.Open(std::move(target), rate, channels, bits)) {
        errorText_ = writer_.ErrorText();
        return false;
    }
    errorText_ = nullptr;
    state_ = Prepared;
    return true;
}

void TWaveFileRecorder::SetWriting(bool on) {
    std::lock_guard lock(fileGuard_);
    // After a short write, Record cannot turn writing back on until the next Prepare clears
    // writeFailed_.
    writing_ = on && !writeFailed_;
}

bool TWaveFileRecorder::Record() {
    if (state_ == Recording) return true;
    if (state_ != Prepared) {
        errorText_ = text::kNotPrepared;
        return false;
    }
    state_ = Recording;
    SetWriting(true);
    return true;
}

bool TWaveFileRecorder::Pause() {
    if (state_ == Prepared) return true;
    if (state_ != Recording) {
        errorText_ = text::kInvalidState;
        return false;
    }
    state_ = Prepared;
    SetWriting(false);
    return true;
}

void TWaveFileRecorder::Stop(bool stopDevice) {
    SetWriting(false);
    // The device is stopped before the file is closed. Without stopDevice it keeps running and
    // Process keeps metering.
    if (stopDevice) recorder_.Stop();
    {
        std::lock_guard lock(fileGuard_);
        writer_.Close();
    }
    state_ = Idle;
    if (stopDevice) StopDevice();
}

void TWaveFileRecorder::Reset(bool stopDevice) {
    Stop(stopDevice);
    std::lock_guard lock(fileGuard_);
    writer_.Reset();
}

uint32_t TWaveFileRecorder::DataBytes() {
    std::lock_guard lock(fileGuard_);
    return writer_.DataBytes();
}

bool TWaveFileRecorder::SelectDevice(uint32_t index) {
    const bool result = recorder_.SelectDevice(index);
    errorText_ = recorder_.GetErrorText();
    // A device that is still running keeps the state and the open file. Otherwise a prepared or
    // recording file is closed, state_ returns to Idle and the meter constants return to their
    // defaults.
    if (recorder_.IsRunning()) return result;
    if (state_ != Idle) {
        {
            std::lock_guard lock(fileGuard_);
            writing_ = false;
            writer_.Close();
        }
        state_ = Idle;
        ResetMeter();
    }
    ZeroMeter();
    return result;
}

void TWaveFileRecorder::ZeroMeter() {
    // Stops at capacity_ as well as at the channel count, so it never indexes past the arrays.
    for (uint16_t i = 0; i < recorder_.Channels() && i < capacity_; ++i) power_[i] = dc_[i] = 0.0f;
}

void TWaveFileRecorder::ResetMeter() { meter_ = MeterConstants{}; }
