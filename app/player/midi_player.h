// What a window sees of the one MIDI player every MIDI window plays through:
// taking it to play an image, and resuming, pausing, stopping, moving and
// letting go of it by window; who owns it, where it stands, its state and
// the text of its last failure; and the notices it sends.
//
// A window that plays takes the player from whichever window had it (that
// one is told with WM_PLAYSTOPPED) and owns it until it is released; only
// the owner may resume, pause, stop or move it, so a notice that arrives
// late in another window cannot move the owner's playback. The end of play,
// also by a device that fails during play, reaches the owner as WM_PLAYEND;
// while a window plays it gets WM_PLAYTICK from the play ticker. Windows are
// named by the numbers of the program's window registry (0: none). Failures
// of Play are thrown as their error text. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "devices/win_midi.h"
#include "engine/hmb.h"

constexpr uint32_t WM_PLAYEND = 2026;
constexpr uint32_t WM_PLAYSTOPPED = 2027;
constexpr uint32_t WM_PLAYTICK = 2028;

class IMidiPlayer {
public:
    virtual ~IMidiPlayer() = default;

    // Takes the player from its owner (WM_PLAYSTOPPED), loads the image and
    // plays it from `startMs` for `window`, the new owner. Throws the
    // sequencer's text; a failed start leaves the image loaded, with no owner.
    virtual void Play(NotifyWindow window, hmb& image, uint32_t startMs) = 0;
    // The same without sounding: the image loaded and the player paused at
    // `startMs` with its device open, nothing sent, so that Resume starts at
    // once. Throws as Play does.
    virtual void Cue(NotifyWindow window, hmb& image, uint32_t startMs) = 0;
    // Ends the owner's ownership (`window` not the owner: nothing): playback
    // stops, the image is closed, and with `notify` the owner gets
    // WM_PLAYSTOPPED unless nothing was loaded.
    virtual void Release(NotifyWindow window, bool notify) = 0;
    // The owner plays on from where it stands; false when `window` is not the
    // owner or the sequencer refused (its error text says why).
    virtual bool Resume(NotifyWindow window) = 0;
    virtual bool Pause(NotifyWindow window) = 0;
    virtual bool Stop(NotifyWindow window) = 0;
    // Moves the owner's play position; false (nothing moved) for any other
    // window.
    virtual bool Seek(NotifyWindow window, uint32_t ms) = 0;
    // Takes the window off the play ticker only.
    virtual void Unregister(NotifyWindow window) = 0;

    virtual NotifyWindow Owner() const = 0;
    // Milliseconds into the loaded image.
    virtual uint32_t GetPosition() = 0;
    virtual TWinMidi::State GetState() const = 0;
    // How long after it is sent an event is heard on the open device, as far
    // as the device can tell (0 when none is open).
    virtual uint32_t OutputLatencyMs() = 0;
    // The last failure's text; null when there is none.
    virtual const char* GetErrorText() = 0;
    // For the owner, once: why its play ended before the song did because
    // the device failed (empty otherwise), for the window to tell the user
    // when WM_PLAYEND comes.
    virtual std::string TakeEndFailure(NotifyWindow window) = 0;
};
