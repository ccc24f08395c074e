// The built-in software synthesizer as a MIDI output device: General MIDI
// from a soundfont through libfluidsynth, played on the default ALSA output,
// so that a machine without a hardware synthesizer still sounds.
//
// Messages are handed to the synthesizer at once (it is thread-safe); its
// audio runs on the driver's own thread. Made without audio, the device is
// rendered by hand (for tests).
#pragma once

#include <memory>
#include <string>

#include "platform/midi/midi_out.h"

// The General MIDI soundfont to use, or an empty text when none is installed.
std::string FindGeneralMidiSoundFont();

class FluidSynthMidiOut final : public IMidiOutDevice {
public:
    static constexpr const char* kName = "Software Synthesizer";

    // MMSYSERR_NODRIVER when the soundfont cannot be loaded or the audio
    // output cannot be opened, MMSYSERR_NOMEM when the synthesizer cannot be
    // made.
    static MMRESULT Create(const std::string& soundFont, bool withAudio, std::unique_ptr<FluidSynthMidiOut>& device);
    ~FluidSynthMidiOut() override;
    FluidSynthMidiOut(const FluidSynthMidiOut&) = delete;
    FluidSynthMidiOut& operator=(const FluidSynthMidiOut&) = delete;

    MMRESULT ShortMsg(uint32_t message) override;
    MMRESULT PrepareHeader(MidiHeader& header) override;
    MMRESULT LongMsg(MidiHeader& header) override;
    MMRESULT UnprepareHeader(MidiHeader& header) override;
    MMRESULT Reset() override;
    MMRESULT Close() override;

    // Renders `frames` interleaved stereo frames (only without audio).
    void Render(float* interleaved, int frames);

    struct Parts;

private:
    explicit FluidSynthMidiOut(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
};
