// The system's MIDI output on Linux.
//
// The devices are the ALSA sequencer's writable ports of other programs and
// hardware (pass-through ports are left out, they sound nowhere), then the
// built-in software synthesizer when a General MIDI soundfont is installed
// and an audio output exists. The list is read again by each GetNumDevs.
// The mapper is the system's choice at the time it is opened: the first
// sequencer port then, else the synthesizer, whatever the list said when it
// was last read (a sound server started after the program still sounds).
// A port's device notices the port leaving (sequencer_port_out.h).
// The synthesizer's soundfont is loaded at its first open and kept for every
// later one. alsa-lib's own error printing is silenced before the first ALSA
// call. Thread-safe.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/alsa/alsa_errors.h"
#include "platform/midi/fluid_synth_midi_out.h"
#include "platform/midi/midi_out.h"

class AlsaMidiOutSystem final : public IMidiOutSystem {
public:
    // Loads the synthesizer over a soundfont (FluidSynthEngine::Load).
    using SynthLoader = std::function<MMRESULT(const std::string& soundFont, std::shared_ptr<FluidSynthEngine>& engine)>;

    explicit AlsaMidiOutSystem(SynthLoader loadSynth = FluidSynthEngine::Load);

    uint32_t GetNumDevs() override;
    MMRESULT GetDevCaps(uint32_t deviceId, MidiOutCaps& caps) override;
    MMRESULT Open(int32_t deviceId, std::unique_ptr<IMidiOutDevice>& device) override;

    struct Entry {
        std::string name;
        int client = -1;  // sequencer address; -1 for the software synthesizer
        int port = -1;
    };

private:
    void Refresh();
    MMRESULT OpenSynth(std::unique_ptr<IMidiOutDevice>& device);

    std::mutex mutex_;
    std::vector<Entry> entries_;
    const std::string soundFont_;
    const SynthLoader loadSynth_;
    std::mutex synthMutex_;
    std::shared_ptr<FluidSynthEngine> synth_;  // loaded at the first open
};

// True when the machine has a sound card or the default ALSA playback device
// can be opened (a card busy with our own synthesizer still counts).
bool AlsaHasAudioOutput();
