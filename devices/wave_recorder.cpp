/*
 * Runs wave-input capture. Start checks the format, starts a worker that waits at a gate, and
 * opens the device with the worker's message queue as its target. It queues every buffer, and only
 * then lets the worker run and starts the device. The worker hands each returned buffer to the
 * processor and queues it again. Stop, or the worker's own end, closes the device under
 * deviceGuard_, and failures land in error_ or failureText_.
 */
#include "devices/wave_recorder.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace {

constexpr char kNullRate[] = "Null SamplesPerSec.";
constexpr char kNullChannels[] = "Null Channels.";
constexpr char kInvalidBits[] = "Invalid BitsPerSample.";
constexpr char kNullProcessor[] = "Null WaveProcessor.";
constexpr char kMapperName[] = "Wave Mapper";

}  // namespace

TWaveRecorder::TWaveRecorder(uint32_t bufferMs) : TWaveRecorder(bufferMs, SystemWaveIn()) {}

TWaveRecorder::TWaveRecorder(uint32_t bufferMs, IWaveInSystem& system)
    : system_(system),
      devices_(TDeviceList::Of<WaveCaps>(system, kMapperName)),
      error_([&system] { return system.GetNumDevs(); }),
      bufferMs_(bufferMs) {}

TWaveRecorder::~TWaveRecorder() { Stop(); }

void TWaveRecorder::SetFormat(uint32_t rate, uint16_t channels, uint16_t bits, IWaveProcessor* processor) {
    rate_ = rate;
    channels_ = channels;
    bits_ = bits;
    processor_ = processor;
}

// A worker that ended by itself stays joinable until Start or Stop joins it, so joinable alone
// would still count it as running.
bool TWaveRecorder::IsRunning() const { return worker_.joinable() && !endedByItself_; }

bool TWaveRecorder::Start() {
    if (IsRunning()) return true;
    Stop();  // joins a worker that ended by itself
    if (rate_ == 0) return error_.Fail(kNullRate);
    if (channels_ == 0) return error_.Fail(kNullChannels);
    if (bits_ != 8 && bits_ != 16) return error_.Fail(kInvalidBits);
    if (!processor_) return error_.Fail(kNullProcessor);

    // stop_ stays set until every buffer is queued, so any failure path below can release the
    // worker and it returns at once without touching the device.
    stop_ = true;
    endedByItself_ = false;
    failed_ = false;
    released_ = false;
    messages_.Clear();
    try {
        worker_ = std::thread([this] { ThreadProc(); });
    } catch (const std::system_error&) {
        return error_.Fail(device_error_text::kNoThread);
    }
    const WaveFormat format = PcmWaveFormat(rate_, channels_, bits_);
    {
        std::lock_guard lock(deviceGuard_);
        // The device reports filled buffers to messages_, the queue the worker reads.
        const MMRESULT opened = system_.Open(devices_.Selected(), format, messages_, device_);
        if (opened != MMSYSERR_NOERROR) {
            device_.reset();
            error_.SetCode(opened);
        }
    }
    if (!device_) {
        // The worker is released with stop_ still set and returns; ClearText leaves the error text
        // to come from the open's result code.
        ReleaseWorker();
        Stop();
        error_.ClearText();
        return false;
    }
    // Example: 100 ms at 44100 Hz, 16-bit stereo (block 4) gives 4410 frames and 17640 bytes per
    // buffer, in one block of ten times that; a tiny bufferMs still gets one frame.
    const uint64_t frames = std::max<uint64_t>(1, uint64_t{bufferMs_} * rate_ / 1000);
    const uint64_t length = frames * format.blockAlign;
    for (WaveHeader& header : headers_) ClearWaveHeader(header);
    // The size is checked in 64 bits so a header's 32-bit length cannot wrap; nothrow turns a
    // failed allocation into kNoMemory.
    if (length > UINT32_MAX ||
        !(block_ = std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size_t(length) * kBufferCount]))) {
        ReleaseWorker();
        Stop();
        return error_.Fail(device_error_text::kNoMemory);
    }
    bufferLength_ = static_cast<uint32_t>(length);
    for (uint32_t i = 0; i < kBufferCount; ++i) {
        WaveHeader& header = headers_[i];
        header.data = block_.get() + i * length;
        header.bufferLength = bufferLength_;
        MMRESULT result = device_->PrepareHeader(header);
        if (result == MMSYSERR_NOERROR) result = device_->AddBuffer(header);
        if (result != MMSYSERR_NOERROR) {
            // The worker exits at once with stop_ still set, and FailStarted's Stop resets and
            // closes the device, taking back what was queued.
            ReleaseWorker();
            return FailStarted(result);
        }
    }
    // Clearing stop_ before the release lets the worker enter its loop instead of returning.
    stop_ = false;
    ReleaseWorker();
    MMRESULT started;
    {
        // From here the worker may close the device by itself.
        std::lock_guard lock(deviceGuard_);
        started = device_ ? device_->Start() : MMSYSERR_INVALHANDLE;
    }
    if (started != MMSYSERR_NOERROR) return FailStarted(started);
    return true;
}

bool TWaveRecorder::FailStarted(MMRESULT code) {
    // Keeps the device code, tears down, and drops any text so GetErrorText gives the code's text.
    error_.SetCode(code);
    Stop();
    error_.ClearText();
    return false;
}

void TWaveRecorder::ReleaseWorker() {
    {
        std::lock_guard lock(gate_);
        released_ = true;
    }
    opened_.notify_all();
}

void TWaveRecorder::Stop() {
    if (!worker_.joinable()) return;
    // Order matters: stop_ first so the worker queues nothing again, Reset so every queued buffer
    // comes back as a message, then quit, and a release in case the worker still waits at the
    // gate.
    stop_ = true;
    {
        std::lock_guard lock(deviceGuard_);
        if (device_) device_->Reset();
    }
    messages_.Post(WM_QUIT, 0, 0);
    ReleaseWorker();
    worker_.join();
    // A failure kept by a worker that ended by itself is dropped here.
    failed_ = false;
    std::lock_guard lock(deviceGuard_);
    CloseDevice();
}

// Runs with deviceGuard_ held, from Stop or from the worker. The block is freed only after the
// device is closed, since queued headers point into it.
void TWaveRecorder::CloseDevice() {
    if (device_) {
        device_->Reset();
        for (WaveHeader& header : headers_)
            if (header.flags.load() & WHDR_PREPARED) device_->UnprepareHeader(header);
        device_->Close();
        device_.reset();
    }
    block_.reset();
    for (WaveHeader& header : headers_) ClearWaveHeader(header);
}

void TWaveRecorder::ThreadProc() {
    {
        std::unique_lock lock(gate_);
        // Waits until Start has queued every buffer or given up.
        opened_.wait(lock, [&] { return released_; });
    }
    if (stop_) return;
    // Start added every buffer before it let the worker run.
    uint32_t onDevice = kBufferCount;
    bool failing = false;
    ThreadMessage message;
    while (messages_.Get(message)) {
        // Only filled-buffer notices that carry a header are handled.
        if (message.message != MM_WIM_DATA || message.lParam == 0) continue;
        if (onDevice > 0) --onDevice;
        WaveHeader& header = *reinterpret_cast<WaveHeader*>(message.lParam);
        processor_->Process(header.data, header.bytesRecorded);
        // A buffer the device will not unprepare ends the worker by itself.
        if ((header.flags.load() & WHDR_PREPARED) && device_->UnprepareHeader(header) != MMSYSERR_NOERROR) break;
        // While stopping, returned buffers are still processed but not queued again, so what Reset
        // gives back is not lost.
        if (stop_) continue;
        if (!failing) {
            header.bufferLength = bufferLength_;
            header.bytesRecorded = 0;
            header.flags = 0;
            header.loops = 0;
            MMRESULT added = device_->PrepareHeader(header);
            if (added == MMSYSERR_NOERROR) added = device_->AddBuffer(header);
            if (added == MMSYSERR_NOERROR)
                ++onDevice;
            else
                failing = DeviceFailed(added);
        }
        // A failed device gives back what it held: all of it is taken first.
        if (failing && onDevice == 0) break;
    }
    // When stop_ is set, the teardown belongs to Stop.
    if (stop_) return;
    // The device failed, or would not give a buffer back: capture ends here.
    std::lock_guard lock(deviceGuard_);
    if (failing) failed_ = true;
    endedByItself_ = true;
    CloseDevice();
}

bool TWaveRecorder::DeviceFailed(MMRESULT code) {
    std::string text = device_->FailureText();
    // A failure counts when the device gives a text, or on MMSYSERR_NODRIVER without one, which
    // then takes its text from the result code.
    if (text.empty() && code != MMSYSERR_NODRIVER) return false;
    failureText_ = text.empty() ? MultimediaResultText(code) : std::move(text);
    return true;
}

bool TWaveRecorder::SelectDevice(uint32_t index) {
    error_.Clear();
    int32_t id = 0;
    if (!devices_.IdOf(index, id)) return error_.Fail(device_error_text::kDeviceOutOfRange);
    if (id == devices_.Selected()) return true;
    const bool running = IsRunning();
    Stop();
    devices_.Select(id);
    // Start's result is not checked: a failed restart leaves the recorder stopped with its error
    // in error_, and true is still returned.
    if (running) Start();
    return true;
}
