#include "platform/midi/fluid_synth_midi_out.h"

#include <fluidsynth.h>

#include <filesystem>
#include <mutex>
#include <system_error>

namespace {

constexpr const char* kSoundFontDir = "/usr/share/sounds/sf2";
// The distribution's chosen General MIDI font first, then any other.
constexpr const char* kPreferredFonts[] = {"default-GM.sf2", "TimGM6mb.sf2", "FluidR3_GM.sf2"};

void SilenceFluidSynthLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) fluid_set_log_function(level, nullptr, nullptr);
    });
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

struct FluidSynthMidiOut::Parts {
    ~Parts() {
        if (driver) delete_fluid_audio_driver(driver);
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
    }
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_audio_driver_t* driver = nullptr;
};

MMRESULT FluidSynthMidiOut::Create(const std::string& soundFont, bool withAudio, std::unique_ptr<FluidSynthMidiOut>& device) {
    SilenceFluidSynthLog();
    auto parts = std::make_unique<Parts>();
    parts->settings = new_fluid_settings();
    if (parts->settings == nullptr) return MMSYSERR_NOMEM;
    fluid_settings_setstr(parts->settings, "audio.driver", "alsa");
    parts->synth = new_fluid_synth(parts->settings);
    if (parts->synth == nullptr) return MMSYSERR_NOMEM;
    if (soundFont.empty() || fluid_synth_sfload(parts->synth, soundFont.c_str(), 1) == FLUID_FAILED) return MMSYSERR_NODRIVER;
    if (withAudio) {
        parts->driver = new_fluid_audio_driver(parts->settings, parts->synth);
        if (parts->driver == nullptr) return MMSYSERR_NODRIVER;
    }
    device.reset(new FluidSynthMidiOut(std::move(parts)));
    return MMSYSERR_NOERROR;
}

FluidSynthMidiOut::FluidSynthMidiOut(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

FluidSynthMidiOut::~FluidSynthMidiOut() = default;

MMRESULT FluidSynthMidiOut::ShortMsg(uint32_t message) {
    if (!parts_) return MMSYSERR_INVALHANDLE;
    fluid_synth_t* synth = parts_->synth;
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
    if (!parts_) return MMSYSERR_INVALHANDLE;
    if (const MMRESULT checked = CheckMidiHeader(header)) return checked;
    // The synthesizer takes the bytes between F0 and F7.
    const uint8_t* data = header.data;
    uint32_t length = header.length;
    if (length > 0 && data[0] == 0xF0) ++data, --length;
    if (length > 0 && data[length - 1] == 0xF7) --length;
    if (length > 0) fluid_synth_sysex(parts_->synth, reinterpret_cast<const char*>(data), int(length), nullptr, nullptr, nullptr, 0);
    header.flags |= MHDR_DONE;
    return MMSYSERR_NOERROR;
}

MMRESULT FluidSynthMidiOut::UnprepareHeader(MidiHeader& header) { return UnprepareMidiHeader(header); }

MMRESULT FluidSynthMidiOut::Reset() {
    if (!parts_) return MMSYSERR_INVALHANDLE;
    for (int channel = 0; channel < 16; ++channel) fluid_synth_all_notes_off(parts_->synth, channel);
    return MMSYSERR_NOERROR;
}

MMRESULT FluidSynthMidiOut::Close() {
    if (!parts_) return MMSYSERR_INVALHANDLE;
    parts_.reset();
    return MMSYSERR_NOERROR;
}

void FluidSynthMidiOut::Render(float* interleaved, int frames) {
    if (!parts_ || parts_->driver) return;
    fluid_synth_write_float(parts_->synth, frames, interleaved, 0, 2, interleaved, 1, 2);
}
