// The one MIDI player every MIDI window plays through, with the window that
// owns it. Here: the choice of its output device as the options ask.
// GUI thread.
#pragma once

#include <cstdint>

#include "devices/win_midi.h"

constexpr uint32_t WM_PLAYEND = 2026;
constexpr uint32_t WM_PLAYSTOPPED = 2027;
constexpr uint32_t WM_PLAYTICK = 2028;

class KuvoMidiOut : public TWinMidi {
public:
    explicit KuvoMidiOut(const MidiServices& services);

    // Index 0 the mapper, i device i - 1. The device already selected: nothing.
    // An index beyond the list throws "This MIDI device does not exist"; a
    // failure to carry on playing on the new device tells the owner the play
    // ended, then throws the device's text.
    void SelectDevice(uint32_t index);
    uint32_t SelectedDevice() const { return selected_; }
    NotifyWindow Owner() const { return owner_; }

private:
    INotifyPost& notify_;
    NotifyWindow owner_ = 0;
    uint32_t selected_ = 0;
};
