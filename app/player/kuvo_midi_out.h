// The one MIDI player every MIDI window plays through (see
// app/player/midi_player.h for what the windows see of it), with the
// choice of the output device that only the main window makes.
//
// The player owns its sequencer, so nothing can move the sequencer past the
// owner check. The end of play reaches the owner through the notify queue of
// the services. Failures are thrown as their error text. GUI thread only;
// the sequencer's timer thread only posts the end of play.
#pragma once

#include <cstdint>

#include "app/player/midi_player.h"
#include "devices/win_midi.h"
#include "engine/hmb.h"

// Sends play ticks to the windows entered, for as long as they stay entered.
class PlayTicker {
public:
    virtual ~PlayTicker() = default;
    // False when no slot is free.
    virtual bool RegisterWindow(NotifyWindow window) = 0;
    // False when the window holds no slot.
    virtual bool UnregisterWindow(NotifyWindow window) = 0;
};

class KuvoMidiOut final : public IMidiPlayer {
public:
    KuvoMidiOut(const MidiServices& services, PlayTicker& ticker);

    void Play(NotifyWindow window, hmb& image, uint32_t startMs = 0) override;
    void Cue(NotifyWindow window, hmb& image, uint32_t startMs = 0) override;
    void Release(NotifyWindow window, bool notify) override;
    bool Resume(NotifyWindow window) override;
    bool Pause(NotifyWindow window) override;
    bool Stop(NotifyWindow window) override;
    bool Seek(NotifyWindow window, uint32_t ms) override;
    void Unregister(NotifyWindow window) override;

    NotifyWindow Owner() const override { return owner_; }
    uint32_t GetPosition() override { return sequencer_.GetPosition(); }
    TWinMidi::State GetState() const override { return sequencer_.GetState(); }
    uint32_t OutputLatencyMs() override { return sequencer_.GetLatencyMs(); }
    const char* GetErrorText() override { return sequencer_.GetErrorText(); }
    std::string TakeEndFailure(NotifyWindow window) override;

    // Index 0 the mapper, i device i - 1. The device already selected: nothing.
    // An index beyond the list throws "This MIDI device does not exist"; a
    // failure to carry on playing on the new device tells the owner the play
    // ended, then throws the device's text.
    void SelectDevice(uint32_t index);
    uint32_t SelectedDevice() const { return selected_; }

private:
    // Posts the sequencer's notices under the player's name, so that every
    // notice of the player carries the player as its sender.
    class SenderNotify final : public INotifyPost {
    public:
        SenderNotify(INotifyPost& target, uintptr_t sender) : target_(target), sender_(sender) {}
        void Post(NotifyWindow window, uint32_t message, uintptr_t, uintptr_t lParam) override {
            target_.Post(window, message, sender_, lParam);
        }

    private:
        INotifyPost& target_;
        const uintptr_t sender_;
    };

    [[noreturn]] void ThrowError();
    // Takes the player from its owner and loads the image for `window`, at
    // `startMs`; throws the sequencer's text.
    void Load(NotifyWindow window, hmb& image, uint32_t startMs);

    SenderNotify sequencerNotify_;
    TWinMidi sequencer_;
    INotifyPost& notify_;
    PlayTicker& ticker_;
    NotifyWindow owner_ = 0;
    uint32_t selected_ = 0;
};
