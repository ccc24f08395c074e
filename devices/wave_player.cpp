#include "devices/wave_player.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace {

constexpr char kInvalidState[] = "Invalid state.";
constexpr char kMapperName[] = "Wave Mapper";
// A device that played nothing, opened again, and again played nothing.
constexpr char kDeviceStopped[] = "The sound device stopped playing.";

}  // namespace

TWavePlayer::TWavePlayer() : TWavePlayer(SystemWaveOut(), SystemNotifyQueue()) {}

TWavePlayer::TWavePlayer(IWaveOutSystem& system, INotifyPost& notify)
    : TWavePlayer(system, notify, std::make_unique<TWaveReader>()) {}

TWavePlayer::TWavePlayer(IWaveOutSystem& system, INotifyPost& notify, std::unique_ptr<TWaveReader> reader)
    : system_(system),
      notify_(notify),
      reader_(std::move(reader)),
      devices_(TDeviceList::Of<WaveCaps>(system, kMapperName)),
      error_([&system] { return system.GetNumDevs(); }) {}

TWavePlayer::~TWavePlayer() { Close(); }

uint32_t TWavePlayer::MsToFrames(uint32_t ms) const {
    return static_cast<uint32_t>(uint64_t{ms} * outputRate_ / 1000);
}

bool TWavePlayer::Open(const char* path) {
    Close();
    if (!reader_->Identify(path)) return error_.Fail(reader_->ErrorText());
    const uint64_t rate = reader_->FileRate();
    const uint64_t scaled = uint64_t{reader_->Frames()} * 1000;
    const uint64_t length = rate ? scaled / rate + (scaled % rate ? 1 : 0) : 0;
    Lock lock(guard_);
    length_ = static_cast<uint32_t>(std::min<uint64_t>(length, UINT32_MAX));
    position_ = 0;
    rangeStart_ = 0;
    rangeEnd_ = length_;
    state_ = Stopped;
    return true;
}

void TWavePlayer::Close() {
    Stop(true);
    Lock lock(guard_);
    AwaitFinishingWorker(lock);
    reader_->Close();
    length_ = 0;
    position_ = bufferBase_ = rangeStart_ = rangeEnd_ = rangeEndFrames_ = 0;
    state_ = None;
    endedByFailure_ = false;
    error_.Clear();
}

bool TWavePlayer::Pause() {
    Lock lock(guard_);
    return PauseLocked(lock);
}

bool TWavePlayer::PauseLocked(Lock& lock) {
    const State state = state_;
    if (state != Stopped && state != Playing) return error_.Fail(kInvalidState);
    if (state == Playing) {
        // None while the worker opens it again: the new one is paused then.
        if (device_) device_->Pause();
        state_ = Paused;
        return true;
    }
    // A worker that played its range out, or was stopped while it closed or
    // opened a device, ends by itself; a new start waits for that end.
    AwaitFinishingWorker(lock);
    try {
        worker_ = std::thread([this] { ThreadProc(); });
    } catch (const std::system_error&) {
        return error_.Fail(device_error_text::kNoThread);
    }
    state_ = Paused;
    stop_ = true;
    refusal_ = MMSYSERR_NOERROR;
    reopened_ = endedByFailure_ = false;
    event_.Reset();

    const MMRESULT opened = OpenDevice();
    if (opened != MMSYSERR_NOERROR) {
        StopLocked(lock, true);
        error_.ClearText();
        error_.SetCode(opened);
        return false;
    }
    if (!reader_->Prepare(outputRate_, outputChannels_, outputBits_)) {
        const char* text = reader_->ErrorText();
        StopLocked(lock, true);
        return error_.Fail(text);
    }
    outputBytesPerSecond_ = reader_->OutputBytesPerSecond();
    outputBlockAlign_ = reader_->OutputBlockAlign();
    const uint32_t blockAlign = outputBlockAlign_;
    framesPerBuffer_ = std::max<uint32_t>(1, MsToFrames(kBufferMs));
    const uint64_t bufferBytes = uint64_t{framesPerBuffer_} * blockAlign;
    if (bufferBytes > UINT32_MAX || !(buffers_ = std::unique_ptr<uint8_t[]>(
                                          new (std::nothrow) uint8_t[size_t(bufferBytes) * kBufferCount]))) {
        StopLocked(lock, true);
        return error_.Fail(device_error_text::kNoMemory);
    }
    for (uint32_t i = 0; i < kBufferCount; ++i) {
        ClearWaveHeader(headers_[i]);
        headers_[i].data = buffers_.get() + i * bufferBytes;
        queued_[i] = false;
    }
    if (position_ < rangeStart_ || position_ >= rangeEnd_) position_ = rangeStart_;
    reposition_ = true;
    bufferBase_ = position_;
    rangeEndFrames_ = MsToFrames(rangeEnd_);
    stop_ = false;
    return true;
}

MMRESULT TWavePlayer::OpenDevice() {
    const uint32_t fileRate = reader_->FileRate();
    const uint32_t rates[4] = {fileRate >= 11025 ? fileRate : 11025u, fileRate >= 11025 ? 44100u : fileRate,
                               fileRate >= 11025 ? 22050u : 44100u, fileRate >= 11025 ? 11025u : 22050u};
    const uint16_t channels[3] = {reader_->FileChannels(), 2, 1};
    const uint16_t bits[3] = {reader_->FileBits(), 16, 8};
    MMRESULT result = MMSYSERR_ERROR;
    for (const uint32_t rate : rates)
        for (const uint16_t channel : channels)
            for (const uint16_t bit : bits) {
                result = system_.Open(devices_.Selected(), PcmWaveFormat(rate, channel, bit), event_, device_);
                if (result == MMSYSERR_NOERROR) {
                    outputRate_ = rate;
                    outputChannels_ = channel;
                    outputBits_ = bit;
                    return result;
                }
                // A device that did not answer in time answers no other
                // format sooner.
                if (result == MMSYSERR_NOTENABLED) {
                    device_.reset();
                    return result;
                }
            }
    device_.reset();
    return result;
}

bool TWavePlayer::Play() {
    Lock lock(guard_);
    return PlayLocked(lock);
}

bool TWavePlayer::PlayLocked(Lock& lock) {
    const State state = state_;
    if (state != Stopped && state != Paused) return error_.Fail(kInvalidState);
    if (state == Stopped && !PauseLocked(lock)) return false;
    if (position_ < rangeStart_ || position_ >= rangeEnd_) RestartAt(rangeStart_);
    if (device_) device_->Restart();
    state_ = Playing;
    resumed_.notify_all();
    return true;
}

void TWavePlayer::Stop(bool rewind) {
    Lock lock(guard_);
    StopLocked(lock, rewind);
}

void TWavePlayer::StopLocked(Lock& lock, bool rewind) {
    if (!worker_.joinable()) return;
    if (workerFinished_) {
        ReapFinishedWorker();
        return;
    }
    stop_ = true;
    resumed_.notify_all();
    event_.Set();
    // The worker lets the lock go only briefly, except to wait on the
    // device's event (woken above) and to close or open a device, which a
    // server that hangs can hold for seconds: then it is left to end by
    // itself, and the player stands stopped at once.
    resumed_.wait(lock, [&] { return workerFinished_ || inDeviceCall_; });
    if (workerFinished_)
        ReapFinishedWorker();
    else
        state_ = Stopped;
    if (rewind) SetPositionLocked(0);
}

void TWavePlayer::ReapFinishedWorker() {
    // The worker finishes its end under the lock and then only returns, so
    // joining it here cannot wait on this thread's lock.
    if (!worker_.joinable() || !workerFinished_) return;
    worker_.join();
    workerFinished_ = false;
}

void TWavePlayer::AwaitFinishingWorker(Lock& lock) {
    if (!worker_.joinable()) return;
    resumed_.wait(lock, [&] { return workerFinished_; });
    ReapFinishedWorker();
}

void TWavePlayer::RestartAt(uint32_t ms) {
    reposition_ = true;
    bufferBase_ = position_ = ms;
    if (device_) device_->Reset();
}

void TWavePlayer::SetPosition(uint32_t ms) {
    Lock lock(guard_);
    SetPositionLocked(ms);
}

void TWavePlayer::SetPositionLocked(uint32_t ms) {
    const State state = state_;
    if (state == Playing || state == Paused)
        RestartAt(ms);
    else
        bufferBase_ = position_ = ms;
}

uint32_t TWavePlayer::GetPosition() {
    Lock lock(guard_);
    return GetPositionLocked();
}

uint32_t TWavePlayer::GetPositionLocked() {
    if (reposition_ || !device_) return position_;
    const uint32_t device = GetDevicePosition();
    if (state_ != Playing) return position_;
    position_ = device;
    return device;
}

void TWavePlayer::SetRangeStart(uint32_t ms) {
    Lock lock(guard_);
    rangeStart_ = ms;
    if (state_ == Playing && GetPositionLocked() < ms) RestartAt(rangeStart_);
}

void TWavePlayer::SetRangeEnd(uint32_t ms) {
    Lock lock(guard_);
    rangeEnd_ = ms;
    if (!reader_->IsPrepared()) return;
    rangeEndFrames_ = MsToFrames(ms);
    if (state_ == Playing && GetPositionLocked() >= ms) RestartAt(rangeStart_);
}

uint32_t TWavePlayer::GetRangeStart() {
    Lock lock(guard_);
    return rangeStart_;
}

uint32_t TWavePlayer::GetRangeEnd() {
    Lock lock(guard_);
    return rangeEnd_;
}

uint32_t TWavePlayer::GetErrorCode() {
    Lock lock(guard_);
    return error_.Code();
}

const char* TWavePlayer::GetErrorText() {
    Lock lock(guard_);
    return error_.Text();
}

bool TWavePlayer::EndedByFailure() {
    Lock lock(guard_);
    return endedByFailure_;
}

void TWavePlayer::SetNotify(NotifyWindow window, uint32_t message) {
    Lock lock(guard_);
    notifyWindow_ = window;
    notifyMessage_ = message;
}

bool TWavePlayer::SelectDevice(uint32_t index) {
    Lock lock(guard_);
    error_.Clear();
    int32_t id = 0;
    if (!devices_.IdOf(index, id)) return error_.Fail(device_error_text::kDeviceOutOfRange);
    if (id == devices_.Selected()) return true;
    const State state = state_;
    // Stop keeps the position of its last buffer; the new device goes on
    // from what was heard.
    if (state == Playing) GetPositionLocked();
    if (state == Playing || state == Paused) StopLocked(lock, false);
    devices_.Select(id);
    if (state == Playing)
        PlayLocked(lock);
    else if (state == Paused)
        PauseLocked(lock);
    return true;
}

// ---- the worker, with the lock held except while it waits or reads ----

void TWavePlayer::ThreadProc() {
    Lock lock(guard_);
    resumed_.wait(lock, [&] { return stop_ || state_ != Paused; });
    bool draining = false;
    while (!stop_ && !endedByFailure_) {
        if (!draining) {
            draining = MainStep(lock);
            continue;
        }
        const Drain next = DrainStep(lock);
        if (next == Drain::End) break;
        if (next == Drain::Refill) draining = false;
    }
    EndOfWorker(lock);
    workerFinished_ = true;
    resumed_.notify_all();
}

bool TWavePlayer::MainStep(Lock& lock) {
    if (reposition_) {
        position_ = bufferBase_;
        ResetDevice();
        event_.Reset();
        seekPending_ = true;
        seekFrame_ = MsToFrames(position_);
        ReleaseDoneBuffers();
        reposition_ = false;
        if (FillBuffers(lock)) return true;
    }
    if (refusal_ != MMSYSERR_NOERROR) {
        Recover(lock);
        return false;
    }
    // Even with nothing queued (every write refused) the worker waits, so a
    // refusing device is retried once per stall time instead of spun on.
    const Wake wake = WaitForDevice(lock);
    if (wake == Wake::WasPaused || stop_) return false;
    if (wake == Wake::TimedOut || DeviceFailed()) {
        Recover(lock);
        return false;
    }
    if (ReleaseDoneBuffers() > 0) reopened_ = false;
    if (reposition_) return false;
    position_ = GetDevicePosition();
    return FillBuffers(lock);
}

TWavePlayer::Drain TWavePlayer::DrainStep(Lock& lock) {
    // A failed device has done its buffers without playing them.
    if (DeviceFailed()) {
        Recover(lock);
        return endedByFailure_ || stop_ ? Drain::End : Drain::Refill;
    }
    if (!IsBufferQueued()) {
        // Every buffer has played, so the range has played out, wherever the
        // device's count stood when it was last read: the next Play starts
        // again at the range start.
        if (!reposition_) position_ = rangeEnd_;
        return Drain::End;
    }
    if (reposition_) return Drain::Refill;
    const Wake wake = WaitForDevice(lock);
    if (wake == Wake::WasPaused) return Drain::Stay;
    if (stop_) return Drain::End;
    if (wake == Wake::TimedOut || DeviceFailed()) {
        Recover(lock);
        return endedByFailure_ || stop_ ? Drain::End : Drain::Refill;
    }
    // The device played a buffer: one opened again has proved itself.
    if (AnyBufferDone()) reopened_ = false;
    if (reposition_) return Drain::Refill;
    position_ = GetDevicePosition();
    return position_ >= rangeEnd_ ? Drain::End : Drain::Stay;
}

TWavePlayer::Wake TWavePlayer::WaitForDevice(Lock& lock) {
    lock.unlock();
    const bool signalled = event_.Wait(std::chrono::milliseconds(kStallMs));
    lock.lock();
    if (state_ == Paused && !stop_) {
        // Paused while it waited: idle until Play, and a time-out that only
        // measured the pause is no stall.
        resumed_.wait(lock, [&] { return stop_ || state_ != Paused; });
        return Wake::WasPaused;
    }
    return signalled ? Wake::Done : Wake::TimedOut;
}

bool TWavePlayer::DeviceFailed() const { return device_ && !device_->FailureText().empty(); }

bool TWavePlayer::AnyBufferDone() const {
    for (uint32_t i = 0; i < kBufferCount; ++i)
        if (queued_[i] && (headers_[i].flags.load() & WHDR_DONE)) return true;
    return false;
}

void TWavePlayer::Recover(Lock& lock) {
    const MMRESULT refusal = refusal_;
    refusal_ = MMSYSERR_NOERROR;
    const std::string failure = device_ ? device_->FailureText() : std::string();
    if (reopened_ || !device_) {
        EndByFailure(failure, refusal);
        return;
    }
    // A stalled device knows how far it played, and a failed one how far it
    // had played when it failed; the new device goes on from there, unless
    // the owner moves the position meanwhile.
    const uint32_t at = GetDevicePosition();
    // Every buffer is done once the device is reset (a failed device has
    // done them itself); what is not played goes to the new device.
    ResetDevice();
    std::unique_ptr<IWaveOutDevice> failed = std::move(device_);
    for (uint32_t i = 0; i < kBufferCount; ++i) {
        queued_[i] = false;
        headers_[i].flags = 0;
    }
    event_.Reset();
    reopened_ = true;
    reposition_ = true;
    position_ = bufferBase_ = at;
    const int32_t id = devices_.Selected();
    const WaveFormat format = PcmWaveFormat(outputRate_, outputChannels_, outputBits_);
    std::unique_ptr<IWaveOutDevice> fresh;
    // Closing and opening wait on the sound server: without the lock.
    inDeviceCall_ = true;
    resumed_.notify_all();
    lock.unlock();
    failed->Close();
    failed.reset();
    const MMRESULT opened = system_.Open(id, format, event_, fresh);
    lock.lock();
    inDeviceCall_ = false;
    if (stop_) {
        lock.unlock();
        fresh.reset();
        lock.lock();
        return;
    }
    if (opened != MMSYSERR_NOERROR) {
        // A device that stalled and then does not answer its open has
        // stopped playing.
        EndByFailure(failure, failure.empty() && opened == MMSYSERR_NOTENABLED ? MMSYSERR_NOERROR : opened);
        return;
    }
    device_ = std::move(fresh);
    // Paused meanwhile: the new device waits for Play too.
    if (state_ == Paused) device_->Pause();
}

void TWavePlayer::EndByFailure(const std::string& text, MMRESULT code) {
    endedByFailure_ = true;
    error_.Clear();
    if (!text.empty()) {
        failureText_ = text;
        error_.Fail(failureText_.c_str());
    } else if (code != MMSYSERR_NOERROR) {
        error_.SetCode(code);
    } else {
        error_.Fail(kDeviceStopped);
    }
}

void TWavePlayer::EndOfWorker(Lock& lock) {
    state_ = Stopped;
    std::unique_ptr<IWaveOutDevice> device;
    if (device_) {
        ResetDevice();
        device = std::move(device_);
    }
    buffers_.reset();
    for (WaveHeader& header : headers_) ClearWaveHeader(header);
    std::fill(std::begin(queued_), std::end(queued_), false);
    event_.Reset();
    reader_->Unprepare();
    // Posted once the device is closed; not for a Stop that came first.
    const bool notify = notifyWindow_ && !stop_;
    if (device) {
        // Closing waits on the sound server: without the lock.
        inDeviceCall_ = true;
        resumed_.notify_all();
        lock.unlock();
        device->Close();
        device.reset();
        lock.lock();
        inDeviceCall_ = false;
    }
    if (notify) notify_.Post(notifyWindow_, notifyMessage_, reinterpret_cast<uintptr_t>(this), 0);
}

uint32_t TWavePlayer::GetDevicePosition() {
    MMTime time;
    time.type = TIME_BYTES;
    if (!device_ || device_->GetPosition(time) != MMSYSERR_NOERROR) return position_;
    uint64_t ms = 0;
    switch (time.type) {
    case TIME_MS: ms = time.value; break;
    case TIME_SAMPLES:
        if (outputRate_ == 0) return position_;
        ms = time.value * 1000 / outputRate_;
        break;
    case TIME_BYTES:
        if (outputBytesPerSecond_ == 0) return position_;
        ms = time.value * 1000 / outputBytesPerSecond_;
        break;
    default: return position_;
    }
    return static_cast<uint32_t>(bufferBase_ + ms);
}

bool TWavePlayer::FillBuffers(Lock& lock) {
    uint32_t i = 0;
    while (i < kBufferCount) {
        if (queued_[i]) {
            ++i;
            continue;
        }
        WaveHeader& header = headers_[i];
        const uint32_t rangeEndFrames = rangeEndFrames_;
        uint32_t first = 0;
        const uint32_t read = ReadUnlocked(lock, header.data, rangeEndFrames, first);
        // Read for a place the owner has left meanwhile: dropped.
        if (reposition_ || stop_) return false;
        if (rangeEndFrames_ != rangeEndFrames) {
            // The range end moved while it read: read this buffer again.
            seekPending_ = true;
            seekFrame_ = first;
            continue;
        }
        if (read == 0) return true;
        const MMRESULT queued = QueueBuffer(header, read);
        if (queued != MMSYSERR_NOERROR) {
            // Read again next time rather than skip what the device refused.
            seekPending_ = true;
            seekFrame_ = first;
            if (queued == MMSYSERR_NODRIVER || DeviceFailed()) refusal_ = queued;
            return false;
        }
        queued_[i] = true;
        // Paused while it read: the buffer waits on the paused device, and
        // the worker reads no more until Play.
        if (state_ == Paused) return false;
        ++i;
    }
    return false;
}

uint32_t TWavePlayer::ReadUnlocked(Lock& lock, uint8_t* data, uint32_t rangeEndFrames, uint32_t& first) {
    lock.unlock();
    if (seekPending_) {
        reader_->Seek(seekFrame_);
        seekPending_ = false;
    }
    first = reader_->Position();
    const uint32_t read =
        first < rangeEndFrames ? reader_->Read(data, std::min(rangeEndFrames - first, framesPerBuffer_)) : 0;
    lock.lock();
    return read;
}

MMRESULT TWavePlayer::QueueBuffer(WaveHeader& header, uint32_t frames) {
    header.bufferLength = frames * outputBlockAlign_;
    header.bytesRecorded = 0;
    header.flags = 0;
    header.loops = 0;
    const MMRESULT prepared = device_->PrepareHeader(header);
    return prepared != MMSYSERR_NOERROR ? prepared : device_->Write(header);
}

uint32_t TWavePlayer::ReleaseDoneBuffers() {
    uint32_t done = 0;
    for (uint32_t i = 0; i < kBufferCount; ++i) {
        WaveHeader& header = headers_[i];
        if (queued_[i] && (header.flags.load() & WHDR_DONE)) {
            queued_[i] = false;
            ++done;
        }
        if (!queued_[i] && (header.flags.load() & WHDR_PREPARED)) {
            device_->UnprepareHeader(header);
            header.flags = 0;
        }
    }
    return done;
}

void TWavePlayer::ResetDevice() {
    // The device's reset is synchronous: every buffer is done when it returns.
    if (!buffers_) return;
    device_->Reset();
    ReleaseDoneBuffers();
}

bool TWavePlayer::IsBufferQueued() const {
    for (uint32_t i = 0; i < kBufferCount; ++i)
        if (queued_[i] && !(headers_[i].flags.load() & WHDR_DONE)) return true;
    return false;
}
