// A complete virtual set of MIDI services for tests: a clock standing at
// `start`, a hand-driven timer service on it, a MIDI output with the given
// devices recording on that clock, and a notice queue.
#pragma once

#include <string>
#include <vector>

#include "platform/midi/midi_services.h"
#include "platform/virtual/virtual_midi_out.h"
#include "support/doubles/virtual_clock.h"
#include "support/doubles/virtual_timer_service.h"

struct VirtualMidiServices {
    explicit VirtualMidiServices(std::vector<std::string> devices = {}, uint64_t start = 0)
        : clock(start), timers(clock), midiOut(clock, std::move(devices)) {}
    VirtualMidiServices(const VirtualMidiServices&) = delete;
    VirtualMidiServices& operator=(const VirtualMidiServices&) = delete;

    MidiServices services() { return MidiServices{clock, timers, midiOut, notify}; }

    VirtualClock clock;
    VirtualTimerService timers;
    VirtualMidiOutSystem midiOut;
    NotifyQueue notify;
};
