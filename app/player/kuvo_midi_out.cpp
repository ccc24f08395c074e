/*
 * Implements the shared MIDI player over its own TWinMidi sequencer. Play and Cue both go through
 * Load, which first releases the current owner, then opens, seeks and sets the end notice. The
 * window becomes owner_ only after the sequencer accepts it. Every other call checks the window
 * against owner_ before it touches the sequencer, and ticker slots are taken on Play and Resume
 * and given back on Pause, Stop, Release and a failed Resume.
 */
#include "app/player/kuvo_midi_out.h"

// sequencerNotify_ is built first because it is declared before sequencer_, whose copied services
// name it as their notify target.
KuvoMidiOut::KuvoMidiOut(const MidiServices& services, PlayTicker& ticker)
    : sequencerNotify_(services.notify, reinterpret_cast<uintptr_t>(this)),
      sequencer_(MidiServices{services.clock, services.timers, services.midiOut, sequencerNotify_}),
      notify_(services.notify),
      ticker_(ticker) {}

// A null text still throws a const char*, so callers catch one type.
void KuvoMidiOut::ThrowError() {
    const char* text = sequencer_.GetErrorText();
    throw text ? text : "Unknown Error";
}

void KuvoMidiOut::Load(NotifyWindow window, hmb& image, uint32_t startMs) {
    // Release called with owner_ always passes its owner check, so the previous owner loses the
    // player and gets WM_PLAYSTOPPED if something was loaded.
    Release(owner_, true);
    if (!sequencer_.Open(image.buf(), static_cast<uint32_t>(image.size()))) ThrowError();
    // Placed before the start, so nothing of the song's beginning sounds
    // when it starts further on.
    sequencer_.Seek(startMs);
    sequencer_.SetNotify(window, WM_PLAYEND);
}

void KuvoMidiOut::Play(NotifyWindow window, hmb& image, uint32_t startMs) {
    Load(window, image, startMs);
    if (!sequencer_.Play()) ThrowError();
    // Set only after Play succeeds; a throw above leaves owner_ at 0, as Load's Release left it.
    owner_ = window;
    ticker_.RegisterWindow(window);
}

void KuvoMidiOut::Cue(NotifyWindow window, hmb& image, uint32_t startMs) {
    Load(window, image, startMs);
    // A pause from loaded opens the device and sends nothing.
    if (!sequencer_.Pause()) ThrowError();
    owner_ = window;
}

void KuvoMidiOut::Release(NotifyWindow window, bool notify) {
    if (window != owner_) return;
    ticker_.UnregisterWindow(owner_);
    switch (sequencer_.GetState()) {
        case TWinMidi::Paused:
        case TWinMidi::Playing:
            sequencer_.Stop();
            sequencer_.Close();
            break;
        case TWinMidi::Loaded:
            sequencer_.Close();
            break;
        case TWinMidi::Empty:
            owner_ = 0;
            return;
    }
    if (notify && owner_ != 0) notify_.Post(owner_, WM_PLAYSTOPPED, reinterpret_cast<uintptr_t>(this), 0);
    owner_ = 0;
}

bool KuvoMidiOut::Resume(NotifyWindow window) {
    if (window == 0 || window != owner_) return false;
    ticker_.RegisterWindow(window);
    if (sequencer_.Play()) return true;
    // A window that does not play holds no slot of the ticker.
    ticker_.UnregisterWindow(window);
    return false;
}

bool KuvoMidiOut::Pause(NotifyWindow window) {
    if (window == 0 || window != owner_) return false;
    ticker_.UnregisterWindow(window);
    return sequencer_.Pause();
}

bool KuvoMidiOut::Stop(NotifyWindow window) {
    if (window == 0 || window != owner_) return false;
    ticker_.UnregisterWindow(window);
    return sequencer_.Stop();
}

bool KuvoMidiOut::Seek(NotifyWindow window, uint32_t ms) {
    if (window == 0 || window != owner_) return false;
    sequencer_.Seek(ms);
    return true;
}

std::string KuvoMidiOut::TakeEndFailure(NotifyWindow window) {
    if (window == 0 || window != owner_) return {};
    return sequencer_.TakeEndFailure();
}

void KuvoMidiOut::Unregister(NotifyWindow window) { ticker_.UnregisterWindow(window); }

void KuvoMidiOut::SelectDevice(uint32_t index) {
    if (index == selected_) return;
    if (!sequencer_.SelectDevice(index)) throw "This MIDI device does not exist";
    selected_ = index;
    // The switch itself succeeded but play could not carry over. The owner gets WM_PLAYEND before
    // the throw, and selected_ already names the new device.
    if (sequencer_.GetErrorCode() != 0) {
        if (owner_ != 0) notify_.Post(owner_, WM_PLAYEND, reinterpret_cast<uintptr_t>(this), 0);
        ThrowError();
    }
}
