// The multimedia services a MIDI player needs, chosen together: the system's
// (ALSA, the timer thread, the steady clock, the process's notice queue) by
// default, or a virtual set in tests. The services outlive every player
// made with them.
#pragma once

#include "platform/midi/midi_out.h"
#include "platform/multimedia/multimedia_clock.h"
#include "platform/multimedia/notify_post.h"
#include "platform/multimedia/timer_service.h"

struct MidiServices {
    IMultimediaClock& clock;
    ITimerService& timers;
    IMidiOutSystem& midiOut;
    INotifyPost& notify;
};

MidiServices SystemMidiServices();
