/*
 * Builds the system's MidiServices from the four process-wide services.
 */
#include "platform/midi/midi_services.h"

MidiServices SystemMidiServices() {
    return MidiServices{SystemMultimediaClock(), SystemTimerService(), SystemMidiOut(), SystemNotifyQueue()};
}
