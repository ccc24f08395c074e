// The sound devices the program plays and records on, chosen once at start:
// the system's (ALSA, the sequencer and the software synthesizer), or with
// KUVO_DEVICES=virtual virtual ones, so the program runs where there is no
// sound hardware. The object outlives every player and recorder made on it.
#pragma once

#include <memory>

#include "platform/midi/midi_services.h"
#include "platform/wave/wave_in.h"
#include "platform/wave/wave_out.h"

class ProgramDevices {
public:
    virtual ~ProgramDevices() = default;
    virtual MidiServices Midi() = 0;
    virtual IWaveOutSystem& WaveOut() = 0;
    virtual IWaveInSystem& WaveIn() = 0;

    // Reads KUVO_DEVICES.
    static std::unique_ptr<ProgramDevices> FromEnvironment();
};
