// The system's MIDI output on Linux.
//
// The devices are the ALSA sequencer's writable ports of other programs and
// hardware (pass-through ports are left out, they sound nowhere), then the
// built-in software synthesizer when a General MIDI soundfont is installed
// and an audio output exists. The mapper opens device 0. The list is read
// again by each GetNumDevs. alsa-lib's own error printing is silenced before
// the first ALSA call. Thread-safe.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/alsa/alsa_errors.h"
#include "platform/midi/midi_out.h"

class AlsaMidiOutSystem final : public IMidiOutSystem {
public:
    AlsaMidiOutSystem();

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

    std::mutex mutex_;
    std::vector<Entry> entries_;
    std::string soundFont_;
};

// True when the machine has a sound card or the default ALSA playback device
// can be opened (a card busy with our own synthesizer still counts).
bool AlsaHasAudioOutput();
