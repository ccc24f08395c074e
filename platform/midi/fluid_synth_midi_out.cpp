#include "platform/midi/fluid_synth_midi_out.h"

#include <fluidsynth.h>

#include <filesystem>
#include <mutex>
#include <system_error>

namespace {

constexpr const char* kSoundFontDir = "/usr/share/sounds/sf2";
// The distribution's chosen General MIDI font first, then any other.
constexpr const char* kPreferredFonts[] = {"default-GM.sf2", "TimGM6mb.sf2", "FluidR3_GM.sf2"};

}  // namespace

// One running audio output: FluidSynth's driver, rendering through
// RenderForDriver on the driver's own thread, and what that thread said
// when it failed.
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
};

namespace {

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
// again, is the driver's.
int RenderForDriver(void* data, int frames, int, float**, int channels, float** out) {
    auto* output = static_cast<FluidSynthMidiOut::Output*>(data);
    tRenderingFor = nullptr;
    const int rendered = channels < 2 ? FLUID_FAILED : fluid_synth_write_float(output->synth, frames, out[0], 0, 1, out[1], 0, 1);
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
    if (soundFont.empty() || fluid_synth_sfload(parts->synth, soundFont.c_str(), 1) == FLUID_FAILED) return MMSYSERR_NODRIVER;
    engine.reset(new FluidSynthEngine(std::move(parts)));
    return MMSYSERR_NOERROR;
}

FluidSynthEngine::FluidSynthEngine(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

FluidSynthEngine::~FluidSynthEngine() = default;

MMRESULT FluidSynthMidiOut::Open(std::shared_ptr<FluidSynthEngine> engine, bool withAudio,
                                 std::unique_ptr<FluidSynthMidiOut>& device) {
    if (!engine) return MMSYSERR_NODRIVER;
    if (engine->inUse_.exchange(true)) return MMSYSERR_ALLOCATED;
    FluidSynthEngine::Parts& parts = *engine->parts_;
    // Programs, controllers and notes as a freshly made synthesizer has them.
    fluid_synth_system_reset(parts.synth);
    std::unique_ptr<Output> output;
    if (withAudio) {
        output = std::make_unique<Output>();
        output->synth = parts.synth;
        output->latencyMs = DriverBufferMs(parts.settings);
        output->driver = new_fluid_audio_driver2(parts.settings, RenderForDriver, output.get());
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
    output_.reset();
    engine_->inUse_ = false;
    engine_.reset();
}

MMRESULT FluidSynthMidiOut::ShortMsg(uint32_t message) {
    if (!engine_) return MMSYSERR_INVALHANDLE;
    if (output_ && output_->failed.load()) return MMSYSERR_NODRIVER;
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
    if (output_ && output_->failed.load()) return MMSYSERR_NODRIVER;
    if (const MMRESULT checked = CheckMidiHeader(header)) return checked;
    // The synthesizer takes the bytes between F0 and F7.
    const uint8_t* data = header.data;
    uint32_t length = header.length;
    if (length > 0 && data[0] == 0xF0) ++data, --length;
    if (length > 0 && data[length - 1] == 0xF7) --length;
    if (length > 0)
        fluid_synth_sysex(engine_->parts_->synth, reinterpret_cast<const char*>(data), int(length), nullptr, nullptr, nullptr, 0);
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
    if (!output_ || !output_->failed.load()) return {};
    std::lock_guard lock(output_->mutex);
    return std::string(kName) + ": " + output_->failure;
}

uint32_t FluidSynthMidiOut::LatencyMs() const { return output_ ? output_->latencyMs : 0; }

void FluidSynthMidiOut::Render(float* interleaved, int frames) {
    if (!engine_ || output_) return;
    fluid_synth_write_float(engine_->parts_->synth, frames, interleaved, 0, 2, interleaved, 1, 2);
}
