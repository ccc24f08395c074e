// The one MIDI player every MIDI window plays through, and the window that
// owns it.
//
// A window that plays takes the player from whichever window had it (that
// one is told with WM_PLAYSTOPPED) and owns it until it is released; only
// the owner may resume, pause, stop or seek it, so a notice that arrives
// late in another window cannot move the owner's playback. The end of play
// reaches the owner as WM_PLAYEND through the notify queue of the services;
// while a window plays, the ticker sends it WM_PLAYTICK. Windows are named
// by the numbers of the program's window registry (0: none).
//
// Failures are thrown as their error text. GUI thread only; the sequencer's
// timer thread only posts the end of play.
#pragma once

#include <cstdint>

#include "devices/win_midi.h"
#include "engine/hmb.h"

constexpr uint32_t WM_PLAYEND = 2026;
constexpr uint32_t WM_PLAYSTOPPED = 2027;
constexpr uint32_t WM_PLAYTICK = 2028;

// Sends play ticks to the windows entered, for as long as they stay entered.
class PlayTicker {
public:
    virtual ~PlayTicker() = default;
    // False when no slot is free.
    virtual bool RegisterWindow(NotifyWindow window) = 0;
    // False when the window holds no slot.
    virtual bool UnregisterWindow(NotifyWindow window) = 0;
};

class KuvoMidiOut : public TWinMidi {
public:
    KuvoMidiOut(const MidiServices& services, PlayTicker& ticker);

    // Takes the player from its owner (WM_PLAYSTOPPED), loads the image and
    // plays it from `startMs` for `window`, the new owner. Throws the
    // sequencer's text; a failed start leaves the image loaded, with no owner.
    void Play(NotifyWindow window, hmb& image, uint32_t startMs = 0);
    // Ends the owner's ownership (`window` not the owner: nothing): playback
    // stops, the image is closed, and with `notify` the owner gets
    // WM_PLAYSTOPPED unless nothing was loaded.
    void Release(NotifyWindow window, bool notify);
    // The owner plays on from where it stands; false when `window` is not the
    // owner or the sequencer refused (its error text says why).
    bool Resume(NotifyWindow window);
    bool Pause(NotifyWindow window);
    bool Stop(NotifyWindow window);
    // Moves the owner's play position; false (nothing moved) for any other
    // window.
    bool Seek(NotifyWindow window, uint32_t ms);
    using TWinMidi::Seek;
    // Takes the window off the ticker only.
    void Unregister(NotifyWindow window);

    // Index 0 the mapper, i device i - 1. The device already selected: nothing.
    // An index beyond the list throws "This MIDI device does not exist"; a
    // failure to carry on playing on the new device tells the owner the play
    // ended, then throws the device's text.
    void SelectDevice(uint32_t index);
    uint32_t SelectedDevice() const { return selected_; }
    NotifyWindow Owner() const { return owner_; }

private:
    [[noreturn]] void ThrowError();

    INotifyPost& notify_;
    PlayTicker& ticker_;
    NotifyWindow owner_ = 0;
    uint32_t selected_ = 0;
};
