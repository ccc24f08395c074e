// The MIDI sequencer: plays a standard MIDI file image from memory on a MIDI
// output device.
//
// Events are sent from one-shot timer callbacks: each callback sends every
// event that is due and arms the next timer for the exact delay to the
// following one. Song time is counted on the clock from where play started,
// and the exact time of the ticks is carried from tempo change to tempo
// change, so no drift accumulates however many changes a song has. Playback
// can start anywhere (tempo, programs and controllers are chased first),
// pause, stop, seek, switch devices while playing, and posts the notify
// message once when the song has played to its end (never on Stop).
//
// Control calls come from one thread (the program's GUI); callbacks run on
// the timer service's thread. One mutex guards every field the two share, so
// a control call never runs beside a callback, and a callback that arrives
// during a control call waits for it and then finds out whether its timer is
// still the armed one. Nothing waits for a callback while holding the mutex.
// No operation throws; the last failure is kept as a text or a device result
// code until the next operation.
//
// A device that stops working for good during play (its sends answer
// MMSYSERR_NODRIVER) ends the play as the song's end does, with the notify
// message, and the device's own account of the failure is kept for whoever
// handles that message (TakeEndFailure). A device that fails while nothing
// is sent to it is found at the next event.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "devices/device_error.h"
#include "devices/device_list.h"
#include "devices/midi_file_reader.h"
#include "platform/midi/midi_services.h"

class TWinMidi {
public:
    enum State : uint8_t { Empty = 0, Loaded = 1, Paused = 2, Playing = 3 };

    // The system's MIDI services.
    TWinMidi();
    explicit TWinMidi(const MidiServices& services);
    ~TWinMidi();
    TWinMidi(const TWinMidi&) = delete;
    TWinMidi& operator=(const TWinMidi&) = delete;

    bool Open(const uint8_t* image, uint32_t bytes);
    bool Close();
    bool Play();
    bool Pause();
    bool Stop();
    void Seek(uint32_t ms);
    uint32_t GetPosition();
    uint32_t TicksToMs(uint32_t tick);
    uint32_t MsToTicks(uint32_t ms);
    // 0: "MIDI Mapper"; 1..count: the device's name; otherwise null.
    const char* GetDeviceName(uint32_t index) const { return devices_.Name(index); }
    uint32_t GetDeviceCount() const { return devices_.Count(); }
    // 0: the mapper; i: device i - 1.
    bool SelectDevice(uint32_t index);
    uint32_t GetErrorCode();
    // The error text, the device's text of the error code, or null. Valid
    // until the next call on this sequencer.
    const char* GetErrorText();
    // Why the last play ended before the song did because its device failed,
    // once (an empty text after that, when the play ended otherwise, and
    // once a new play starts).
    std::string TakeEndFailure();
    // How long after it is sent an event is heard on the open device, as far
    // as the device can tell (0 when none is open or it cannot tell).
    uint32_t GetLatencyMs();

    State GetState() const { return state_.load(); }
    uint32_t GetLengthMs() const { return lengthMs_.load(); }
    // Where the end of play is posted (0: nowhere), with the sequencer as the
    // first parameter and 0 as the second.
    void SetNotify(NotifyWindow window, uint32_t message);

    static void TimerCallback(uint32_t timerId, uint32_t message, uintptr_t user, uintptr_t reserved1, uintptr_t reserved2);

private:
    void OnTimer(uint32_t timerId);
    bool BeginTimerPeriod();
    void EndTimerPeriod();
    uint32_t ArmTimer(uint32_t delay);
    void CancelTimer();
    void SetDivision(uint32_t division);
    void Send(uint32_t message);
    void Silence();
    void StartAt(uint32_t tick);
    void SendEventsUpTo(uint32_t tick);
    void SendEvent(const SmfEvent& event, uint32_t tick);
    void SendSysex(const SmfEvent& event);
    uint32_t SendDueEvents();
    void ContinueAfterStart();
    void EndOfPlay();
    uint32_t SongTime(uint32_t tick) const;
    bool PlayLocked();
    bool PauseLocked();
    bool StopLocked();
    bool CloseLocked();
    MMRESULT OpenDevice();
    // Silenced and closed, whatever it answers.
    void CloseDevice();
    // The lost device's failure as the error, and as the end's failure.
    void KeepDeviceFailure();
    // The timer period begun and the device open, as playing and pausing
    // need them; on failure the error is set and neither is held.
    bool BeginPeriodAndOpen();
    bool Fail(const char* text);

    MidiServices services_;
    std::mutex guard_;

    uint32_t currentTick_ = 0;
    std::atomic<State> state_{Empty};
    std::unique_ptr<IMidiOutDevice> device_;
    uint32_t endTick_ = 0;
    TDeviceList devices_;
    NotifyWindow notifyWindow_ = 0;
    uint32_t notifyMessage_ = 0;
    // A failure kept as a text carries the code 1.
    TDeviceError error_;
    uint32_t division_ = 0;
    bool smpte_ = false;
    uint32_t smpteTicksPerSecond_ = 100;
    uint32_t ticksPerQuarter1000_ = 120000;
    uint32_t lengthTicks_ = 0;
    std::atomic<uint32_t> lengthMs_{0};
    std::unique_ptr<SmfFile> reader_;
    uint32_t timerId_ = 0;
    uint32_t lastArmedId_ = 0;
    uint32_t timerPeriod_ = 0;
    // Song time now = clock now - base time + base ms: the whole ms of the
    // tick play started at, and the clock reading then. Times are counted
    // from the start tick's exact time (microseconds x division); tempo
    // changes move only the base tick and its exact time, so neither a cut
    // millisecond nor a late callback adds up.
    uint64_t startScaledUs_ = 0;
    uint32_t baseTick_ = 0;
    uint64_t baseScaledUs_ = 0;
    uint32_t baseMs_ = 0;
    uint32_t baseTime_ = 0;
    uint32_t tempo_ = 500000;
    SmfEvent nextEvent_;
    uint32_t nextTick_ = 0;
    uint32_t nextMs_ = 0;
    bool endFlag_ = true;
    // A send was answered MMSYSERR_NODRIVER since the device opened.
    bool deviceLost_ = false;
    std::string failureText_;
    bool endFailure_ = false;
};
