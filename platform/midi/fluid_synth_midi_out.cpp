#include "platform/midi/fluid_synth_midi_out.h"

#include <fluidsynth.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

constexpr const char* kSoundFontDir = "/usr/share/sounds/sf2";
// The distribution's chosen General MIDI font first, then any other.
constexpr const char* kPreferredFonts[] = {"default-GM.sf2", "TimGM6mb.sf2", "FluidR3_GM.sf2"};

}  // namespace

// One running audio output: FluidSynth's driver, rendering through
// RenderForDriver on the driver's own thread, what that thread said when it
// failed, and when the driver last rendered, in steady-clock ticks.
struct FluidSynthMidiOut::Output {
    ~Output() {
        if (driver) delete_fluid_audio_driver(driver);
    }
    fluid_synth_t* synth = nullptr;
    fluid_audio_driver_t* driver = nullptr;
    uint32_t latencyMs = 0;
    std::atomic<bool> failed{false};
    std::mutex mutex;
    std::string failure;  // guarded by mutex
    std::atomic<int64_t> renderedAt{0};
};

namespace {

using Clock = std::chrono::steady_clock;

// A sound server that hangs holds the driver's thread inside its write for
// as long as it hangs, and says nothing: an output that has rendered
// nothing for this long has stopped playing. A server back within a second
// goes on.
constexpr auto kSilentLimit = std::chrono::seconds(5);
constexpr char kStoppedPlaying[] = "The sound device stopped playing.";
// Opening the driver asks the sound server, and deleting it waits for its
// thread: how long a caller waits for either before it goes on without.
constexpr auto kOpenLimit = std::chrono::seconds(3);
constexpr auto kReleaseWait = std::chrono::milliseconds(50);
// A driver takes longer than Close waits for to go on a loaded machine: an
// open soon after waits for it this long, well within a user's patience,
// rather than finding the engine taken.
constexpr auto kReleaseLimit = std::chrono::seconds(1);

int64_t Now() { return Clock::now().time_since_epoch().count(); }

// Runs `work` on a thread of its own and waits for it at most `limit`;
// false when it did not end in time, and then `work` goes on by itself
// (it must hold everything it uses). Runs it here when no thread starts.
template <typename Work>
bool RunWithin(Work work, std::chrono::milliseconds limit) {
    struct Ending {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
    };
    auto ending = std::make_shared<Ending>();
    try {
        std::thread([ending, work]() mutable {
            work();
            std::lock_guard lock(ending->mutex);
            ending->done = true;
            ending->ended.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        work();
        return true;
    }
    std::unique_lock lock(ending->mutex);
    return ending->ended.wait_for(lock, limit, [&] { return ending->done; });
}

// FluidSynth tells of a failed audio output only in its log: its driver's
// thread logs the system's error at FLUID_ERR and ends. The log is one for
// the process, and other synthesizers, the mixer and the driver's own
// setup log errors that are no failure of a running output: from other
// threads, before the output runs, or from inside the synthesizer's
// rendering. So a line counts only on a driver's thread between its
// renderings, where the driver itself writes to the device: the output it
// renders for is marked failed. Nothing is printed: the library stays
// quiet.
thread_local FluidSynthMidiOut::Output* tRenderingFor = nullptr;

void MarkRenderingOutputFailed(int, const char* message, void*) {
    FluidSynthMidiOut::Output* const output = tRenderingFor;
    if (output == nullptr || output->failed.load()) return;
    {
        std::lock_guard lock(output->mutex);
        output->failure = message ? message : "";
    }
    output->failed = true;
}

void HookFluidSynthLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) fluid_set_log_function(level, nullptr, nullptr);
        fluid_set_log_function(FLUID_PANIC, MarkRenderingOutputFailed, nullptr);
        fluid_set_log_function(FLUID_ERR, MarkRenderingOutputFailed, nullptr);
    });
}

// The driver's audio callback, on its thread: the synthesizer's mix (its
// effects included) into the driver's two channels. What the mixer logs
// while it renders is its own; what the thread logs after, until it renders
// again, is the driver's. Each call is a beat of a live output.
int RenderForDriver(void* data, int frames, int, float**, int channels, float** out) {
    auto* output = static_cast<FluidSynthMidiOut::Output*>(data);
    output->renderedAt = Now();
    tRenderingFor = nullptr;
    const int rendered =
        channels < 2 ? FLUID_FAILED : fluid_synth_write_float(output->synth, frames, out[0], 0, 1, out[1], 0, 1);
    tRenderingFor = output;
    return rendered;
}

// What the audio driver keeps queued: its periods of frames at the
// synthesizer's rate.
uint32_t DriverBufferMs(fluid_settings_t* settings) {
    int periods = 0;
    int periodSize = 0;
    double rate = 0;
    fluid_settings_getint(settings, "audio.periods", &periods);
    fluid_settings_getint(settings, "audio.period-size", &periodSize);
    fluid_settings_getnum(settings, "synth.sample-rate", &rate);
    if (periods <= 0 || periodSize <= 0 || rate <= 0) return 0;
    return uint32_t(double(periods) * periodSize * 1000.0 / rate + 0.5);
}

}  // namespace

std::string FindGeneralMidiSoundFont() {
    namespace fs = std::filesystem;
    std::error_code error;
    for (const char* name : kPreferredFonts) {
        const fs::path path = fs::path(kSoundFontDir) / name;
        if (fs::is_regular_file(path, error)) return path.string();
    }
    for (const auto& entry : fs::directory_iterator(kSoundFontDir, error)) {
        if (entry.path().extension() == ".sf2" && entry.is_regular_file(error)) return entry.path().string();
    }
    return {};
}

struct FluidSynthEngine::Parts {
    ~Parts() {
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
    }
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
};

MMRESULT FluidSynthEngine::Load(const std::string& soundFont, std::shared_ptr<FluidSynthEngine>& engine) {
    HookFluidSynthLog();
    auto parts = std::make_unique<Parts>();
    parts->settings = new_fluid_settings();
    if (parts->settings == nullptr) return MMSYSERR_NOMEM;
    fluid_settings_setstr(parts->settings, "audio.driver", "alsa");
    parts->synth = new_fluid_synth(parts->settings);
    if (parts->synth == nullptr) return MMSYSERR_NOMEM;
    if (soundFont.empty() || fluid_synth_sfload(parts->synth, soundFont.c_str(), 1) == FLUID_FAILED)
        return MMSYSERR_NODRIVER;
    engine.reset(new FluidSynthEngine(std::move(parts)));
    return MMSYSERR_NOERROR;
}

FluidSynthEngine::FluidSynthEngine(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

FluidSynthEngine::~FluidSynthEngine() = default;

MMRESULT FluidSynthMidiOut::Open(std::shared_ptr<FluidSynthEngine> engine, bool withAudio,
                                 std::unique_ptr<FluidSynthMidiOut>& device) {
    if (!engine) return MMSYSERR_NODRIVER;
    engine->AwaitRelease(kReleaseLimit);
    if (engine->inUse_.exchange(true)) return MMSYSERR_ALLOCATED;
    FluidSynthEngine::Parts& parts = *engine->parts_;
    // Programs, controllers and notes as a freshly made synthesizer has them.
    fluid_synth_system_reset(parts.synth);
    std::unique_ptr<Output> output;
    if (withAudio) {
        auto opening = std::make_shared<std::unique_ptr<Output>>(std::make_unique<Output>());
        Output* const made = opening->get();
        made->synth = parts.synth;
        made->latencyMs = DriverBufferMs(parts.settings);
        made->renderedAt = Now();
        // An open the server does not answer in time is left to end by
        // itself: it then lets the driver go and the engine with it.
        auto answered = std::make_shared<std::atomic<int>>(0);  // 0 open, 1 taken, 2 given up
        const bool inTime = RunWithin(
            [opening, answered, engine, settings = parts.settings] {
                Output& output = **opening;
                output.driver = new_fluid_audio_driver2(settings, RenderForDriver, &output);
                int waited = 0;
                if (answered->compare_exchange_strong(waited, 1)) return;
                opening->reset();
                engine->inUse_ = false;
            },
            kOpenLimit);
        int waiting = 0;
        if (!inTime && answered->compare_exchange_strong(waiting, 2)) return MMSYSERR_NOTENABLED;
        output = std::move(*opening);
        if (output->driver == nullptr) {
            engine->inUse_ = false;
            return MMSYSERR_NODRIVER;
        }
    }
    device.reset(new FluidSynthMidiOut(std::move(engine), std::move(output)));
    return MMSYSERR_NOERROR;
}

FluidSynthMidiOut::FluidSynthMidiOut(std::shared_ptr<FluidSynthEngine> engine, std::unique_ptr<Output> output)
    : engine_(std::move(engine)), output_(std::move(output)) {}

FluidSynthMidiOut::~FluidSynthMidiOut() { Release(); }

void FluidSynthMidiOut::Release() {
    if (!engine_) return;
    if (!output_) {
        engine_->inUse_ = false;
        engine_.reset();
        return;
    }
    // Deleting the driver waits for its thread, which a server that hangs
    // holds in its write: a thread of its own deletes it, and the engine is
    // in use until then.
    auto output = std::make_shared<std::unique_ptr<Output>>(std::move(output_));
    std::shared_ptr<FluidSynthEngine> engine = std::move(engine_);
    engine->BeginRelease();
    auto release = [output, engine] {
        output->reset();
        engine->inUse_ = false;
        engine->EndRelease();
    };
    RunWithin(release, kReleaseWait);
}

void FluidSynthEngine::BeginRelease() {
    std::lock_guard lock(releaseMutex_);
    releasing_ = true;
}

void FluidSynthEngine::EndRelease() {
    {
        std::lock_guard lock(releaseMutex_);
        releasing_ = false;
    }
    released_.notify_all();
}

bool FluidSynthEngine::HeldByAClosedDevice() const {
    std::lock_guard lock(releaseMutex_);
    return releasing_;
}

void FluidSynthEngine::AwaitRelease(std::chrono::milliseconds limit) {
    std::unique_lock lock(releaseMutex_);
    released_.wait_for(lock, limit, [this] { return !releasing_; });
}

bool FluidSynthMidiOut::OutputFailed() const {
    if (!output_) return false;
    if (output_->failed.load()) return true;
    if (Clock::duration(Now() - output_->renderedAt.load()) < kSilentLimit) return false;
    std::lock_guard lock(output_->mutex);
    if (!output_->failed.load()) {
        output_->failure = kStoppedPlaying;
        output_->failed = true;
    }
    return true;
}

MMRESULT FluidSynthMidiOut::ShortMsg(uint32_t message) {
    if (!engine_) return MMSYSERR_INVALHANDLE;
    if (OutputFailed()) return MMSYSERR_NODRIVER;
    fluid_synth_t* synth = engine_->parts_->synth;
    const int status = int(message & 0xFF);
    const int channel = status & 0x0F;
    const int data1 = int((message >> 8) & 0x7F);
    const int data2 = int((message >> 16) & 0x7F);
    switch (status >> 4) {
        case 0x8: fluid_synth_noteoff(synth, channel, data1); break;
        case 0x9: fluid_synth_noteon(synth, channel, data1, data2); break;
        case 0xA: fluid_synth_key_pressure(synth, channel, data1, data2); break;
        case 0xB: fluid_synth_cc(synth, channel, data1, data2); break;
        case 0xC: fluid_synth_program_change(synth, channel, data1); break;
        case 0xD: fluid_synth_channel_pressure(synth, channel, data1); break;
        case 0xE: fluid_synth_pitch_bend(synth, channel, data1 | (data2 << 7)); break;
        default: return MMSYSERR_INVALPARAM;
    }
    return MMSYSERR_NOERROR;
}

MMRESULT FluidSynthMidiOut::PrepareHeader(MidiHeader& header) { return PrepareMidiHeader(header); }

MMRESULT FluidSynthMidiOut::LongMsg(MidiHeader& header) {
    if (!engine_) return MMSYSERR_INVALHANDLE;
    if (OutputFailed()) return MMSYSERR_NODRIVER;
    if (const MMRESULT checked = CheckMidiHeader(header)) return checked;
    // The synthesizer takes the bytes between F0 and F7.
    const uint8_t* data = header.data;
    uint32_t length = header.length;
    if (length > 0 && data[0] == 0xF0) ++data, --length;
    if (length > 0 && data[length - 1] == 0xF7) --length;
    if (length > 0)
        fluid_synth_sysex(engine_->parts_->synth, reinterpret_cast<const char*>(data), int(length), nullptr, nullptr,
                          nullptr, 0);
    header.flags |= MHDR_DONE;
    return MMSYSERR_NOERROR;
}

MMRESULT FluidSynthMidiOut::UnprepareHeader(MidiHeader& header) { return UnprepareMidiHeader(header); }

MMRESULT FluidSynthMidiOut::Reset() {
    if (!engine_) return MMSYSERR_INVALHANDLE;
    for (int channel = 0; channel < 16; ++channel) fluid_synth_all_notes_off(engine_->parts_->synth, channel);
    return MMSYSERR_NOERROR;
}

MMRESULT FluidSynthMidiOut::Close() {
    if (!engine_) return MMSYSERR_INVALHANDLE;
    Release();
    return MMSYSERR_NOERROR;
}

std::string FluidSynthMidiOut::FailureText() const {
    if (!OutputFailed()) return {};
    std::lock_guard lock(output_->mutex);
    return std::string(kName) + ": " + output_->failure;
}

uint32_t FluidSynthMidiOut::LatencyMs() const { return output_ ? output_->latencyMs : 0; }

void FluidSynthMidiOut::Render(float* interleaved, int frames) {
    if (!engine_ || output_) return;
    fluid_synth_write_float(engine_->parts_->synth, frames, interleaved, 0, 2, interleaved, 1, 2);
}
