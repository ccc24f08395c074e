#include "devices/wave_player.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace {

constexpr char kInvalidState[] = "Invalid state.";
constexpr char kNoThread[] = "Can't create a new thread.";
constexpr char kNoMemory[] = "No memory.";
constexpr char kDeviceOutOfRange[] = "Device ID out of range.";
constexpr char kMapperName[] = "Wave Mapper";

}  // namespace

TWavePlayer::TWavePlayer() : TWavePlayer(SystemWaveOut(), SystemNotifyQueue()) {}

TWavePlayer::TWavePlayer(IWaveOutSystem& system, INotifyPost& notify) : system_(system), notify_(notify) {
    const uint32_t count = system_.GetNumDevs();
    deviceNames_.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        if (system_.GetDevCaps(i, deviceNames_[i]) != MMSYSERR_NOERROR) deviceNames_[i].name[0] = '\0';
    deviceCountPlusOne_ = count + 1;
}

TWavePlayer::~TWavePlayer() { Close(); }

bool TWavePlayer::Fail(const char* text) {
    errorText_ = text;
    return false;
}

uint32_t TWavePlayer::MsToFrames(uint32_t ms) const {
    return static_cast<uint32_t>(uint64_t{ms} * reader_.OutputRate() / 1000);
}

bool TWavePlayer::Open(const char* path) {
    Close();
    if (!reader_.Identify(path)) return Fail(reader_.ErrorText());
    const uint64_t rate = reader_.FileRate();
    const uint64_t scaled = uint64_t{reader_.Frames()} * 1000;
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
    ReapFinishedWorker();
    reader_.Close();
    length_ = 0;
    position_ = bufferBase_ = rangeStart_ = rangeEnd_ = rangeEndFrames_ = 0;
    state_ = None;
    errorText_ = nullptr;
    errorCode_ = 0;
}

bool TWavePlayer::Pause() {
    Lock lock(guard_);
    return PauseLocked(lock);
}

bool TWavePlayer::PauseLocked(Lock& lock) {
    const State state = state_;
    if (state != Stopped && state != Playing) return Fail(kInvalidState);
    if (state == Playing) {
        device_->Pause();
        state_ = Paused;
        return true;
    }
    // A worker that played its range out has closed everything; it is only
    // waiting to be joined, so a new start must not be refused for it.
    ReapFinishedWorker();
    try {
        worker_ = std::thread([this] { ThreadProc(); });
    } catch (const std::system_error&) {
        return Fail(kNoThread);
    }
    state_ = Paused;
    stop_ = true;
    event_.Reset();

    const MMRESULT opened = OpenDevice();
    if (opened != MMSYSERR_NOERROR) {
        StopLocked(lock, true);
        errorText_ = nullptr;
        errorCode_ = opened;
        return false;
    }
    if (!reader_.Prepare(outputRate_, outputChannels_, outputBits_)) {
        const char* text = reader_.ErrorText();
        StopLocked(lock, true);
        return Fail(text);
    }
    const uint32_t blockAlign = reader_.OutputBlockAlign();
    framesPerBuffer_ = std::max<uint32_t>(1, MsToFrames(kBufferMs));
    const uint64_t bufferBytes = uint64_t{framesPerBuffer_} * blockAlign;
    if (bufferBytes > UINT32_MAX || !(buffers_ = std::unique_ptr<uint8_t[]>(
                                          new (std::nothrow) uint8_t[size_t(bufferBytes) * kBufferCount]))) {
        StopLocked(lock, true);
        return Fail(kNoMemory);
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
    const uint32_t fileRate = reader_.FileRate();
    const uint32_t rates[4] = {fileRate >= 11025 ? fileRate : 11025u, fileRate >= 11025 ? 44100u : fileRate,
                               fileRate >= 11025 ? 22050u : 44100u, fileRate >= 11025 ? 11025u : 22050u};
    const uint16_t channels[3] = {reader_.FileChannels(), 2, 1};
    const uint16_t bits[3] = {reader_.FileBits(), 16, 8};
    MMRESULT result = MMSYSERR_ERROR;
    for (const uint32_t rate : rates)
        for (const uint16_t channel : channels)
            for (const uint16_t bit : bits) {
                result = system_.Open(deviceId_, PcmWaveFormat(rate, channel, bit), event_, device_);
                if (result == MMSYSERR_NOERROR) {
                    outputRate_ = rate;
                    outputChannels_ = channel;
                    outputBits_ = bit;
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
    if (state != Stopped && state != Paused) return Fail(kInvalidState);
    if (state == Stopped && !PauseLocked(lock)) return false;
    if (position_ < rangeStart_ || position_ >= rangeEnd_) RestartAt(rangeStart_);
    device_->Restart();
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
    lock.unlock();
    worker_.join();
    lock.lock();
    workerFinished_ = false;
    if (rewind) SetPositionLocked(0);
}

void TWavePlayer::ReapFinishedWorker() {
    // The worker finishes its end under the lock in one piece and then only
    // returns, so joining it here cannot wait on this thread's lock.
    if (!worker_.joinable() || !workerFinished_) return;
    worker_.join();
    workerFinished_ = false;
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
    if (!reader_.IsPrepared()) return;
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

void TWavePlayer::SetNotify(NotifyWindow window, uint32_t message) {
    Lock lock(guard_);
    notifyWindow_ = window;
    notifyMessage_ = message;
}

const char* TWavePlayer::GetDeviceName(uint32_t index) const {
    if (index == 0) return kMapperName;
    if (index < deviceCountPlusOne_) return deviceNames_[index - 1].name;
    return nullptr;
}

bool TWavePlayer::SelectDevice(uint32_t index) {
    Lock lock(guard_);
    errorText_ = nullptr;
    errorCode_ = 0;
    if (index >= deviceCountPlusOne_) return Fail(kDeviceOutOfRange);
    const int32_t id = index == 0 ? WAVE_MAPPER : int32_t(index - 1);
    if (id == deviceId_) return true;
    const State state = state_;
    // Stop keeps the position of its last buffer; the new device goes on
    // from what was heard.
    if (state == Playing) GetPositionLocked();
    if (state == Playing || state == Paused) StopLocked(lock, false);
    deviceId_ = id;
    if (state == Playing)
        PlayLocked(lock);
    else if (state == Paused)
        PauseLocked(lock);
    return true;
}

uint32_t TWavePlayer::GetErrorCode() {
    if (errorCode_ == MMSYSERR_BADDEVICEID && system_.GetNumDevs() == 0) return MMSYSERR_NODRIVER;
    return errorCode_;
}

const char* TWavePlayer::GetErrorText() {
    if (errorText_) return errorText_;
    if (errorCode_ == 0) return nullptr;
    GetMultimediaErrorText(GetErrorCode(), textBuffer_, sizeof textBuffer_);
    return textBuffer_;
}

// ---- the worker, always with the lock held except while it waits ----

void TWavePlayer::ThreadProc() {
    Lock lock(guard_);
    resumed_.wait(lock, [&] { return stop_ || state_ != Paused; });
    bool draining = false;
    while (!stop_) {
        if (!draining) {
            draining = MainStep(lock);
            continue;
        }
        const Drain next = DrainStep(lock);
        if (next == Drain::End) break;
        if (next == Drain::Refill) draining = false;
    }
    EndOfWorker();
    workerFinished_ = true;
}

bool TWavePlayer::MainStep(Lock& lock) {
    if (reposition_) {
        position_ = bufferBase_;
        ResetDevice();
        event_.Reset();
        reader_.Seek(MsToFrames(position_));
        ReleaseDoneBuffers();
        reposition_ = false;
        if (FillBuffers()) return true;
    }
    // Even with nothing queued (every write refused) the worker waits, so a
    // refusing device is retried once per stall time instead of spun on.
    const Wake wake = WaitForDevice(lock);
    if (wake == Wake::WasPaused || stop_) return false;
    if (wake == Wake::TimedOut) {
        RestartAfterStall();
        return false;
    }
    ReleaseDoneBuffers();
    if (reposition_) return false;
    position_ = GetDevicePosition();
    return FillBuffers();
}

TWavePlayer::Drain TWavePlayer::DrainStep(Lock& lock) {
    if (!IsBufferQueued()) return Drain::End;
    if (reposition_) return Drain::Refill;
    const Wake wake = WaitForDevice(lock);
    if (wake == Wake::WasPaused) return Drain::Stay;
    if (stop_) return Drain::End;
    if (wake == Wake::TimedOut) {
        RestartAfterStall();
        return Drain::Refill;
    }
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

void TWavePlayer::RestartAfterStall() {
    reposition_ = true;
    position_ = bufferBase_ = GetDevicePosition();
}

void TWavePlayer::EndOfWorker() {
    state_ = Stopped;
    if (device_) {
        ResetDevice();
        buffers_.reset();
        for (WaveHeader& header : headers_) ClearWaveHeader(header);
        device_->Close();
        device_.reset();
    }
    std::fill(std::begin(queued_), std::end(queued_), false);
    event_.Reset();
    reader_.Unprepare();
    if (notifyWindow_ && !stop_) notify_.Post(notifyWindow_, notifyMessage_, reinterpret_cast<uintptr_t>(this), 0);
}

uint32_t TWavePlayer::GetDevicePosition() {
    MMTime time;
    time.type = TIME_BYTES;
    if (!device_ || device_->GetPosition(time) != MMSYSERR_NOERROR) return position_;
    uint64_t ms = 0;
    switch (time.type) {
    case TIME_MS: ms = time.value; break;
    case TIME_SAMPLES:
        if (reader_.OutputRate() == 0) return position_;
        ms = time.value * 1000 / reader_.OutputRate();
        break;
    case TIME_BYTES:
        if (reader_.OutputBytesPerSecond() == 0) return position_;
        ms = time.value * 1000 / reader_.OutputBytesPerSecond();
        break;
    default: return position_;
    }
    return static_cast<uint32_t>(bufferBase_ + ms);
}

bool TWavePlayer::FillBuffers() {
    const uint32_t blockAlign = reader_.OutputBlockAlign();
    for (uint32_t i = 0; i < kBufferCount; ++i) {
        if (queued_[i]) continue;
        const uint32_t position = reader_.Position();
        if (position >= rangeEndFrames_) return true;
        const uint32_t frames = std::min(rangeEndFrames_ - position, framesPerBuffer_);
        WaveHeader& header = headers_[i];
        const uint32_t read = reader_.Read(header.data, frames);
        if (read == 0) return true;
        header.bufferLength = read * blockAlign;
        header.bytesRecorded = 0;
        header.flags = 0;
        header.loops = 0;
        queued_[i] = device_->PrepareHeader(header) == MMSYSERR_NOERROR && device_->Write(header) == MMSYSERR_NOERROR;
        if (!queued_[i]) {
            // Read again next time rather than skip what the device refused.
            reader_.Seek(position);
            return false;
        }
    }
    return false;
}

void TWavePlayer::ReleaseDoneBuffers() {
    for (uint32_t i = 0; i < kBufferCount; ++i) {
        WaveHeader& header = headers_[i];
        if (header.flags.load() & WHDR_DONE) queued_[i] = false;
        if (!queued_[i] && (header.flags.load() & WHDR_PREPARED)) {
            device_->UnprepareHeader(header);
            header.flags = 0;
        }
    }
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
