/*
 * Switches the shared MIDI player's output device, remembering the chosen index so a repeat choice
 * does nothing, and posts WM_PLAYEND to a set owner before throwing a failed switch's text.
 */
#include "app/shell/kuvo_midi_out.h"

KuvoMidiOut::KuvoMidiOut(const MidiServices& services) : TWinMidi(services), notify_(services.notify) {}

void KuvoMidiOut::SelectDevice(uint32_t index) {
    if (index == selected_) return;
    if (!TWinMidi::SelectDevice(index)) throw "This MIDI device does not exist";
    selected_ = index;
    if (GetErrorCode() != 0) {
        if (owner_ != 0) notify_.Post(owner_, WM_PLAYEND, reinterpret_cast<uintptr_t>(this), 0);
        const char* text = GetErrorText();
        throw text ? text : "Unknown Error";
    }
}
