/*
 * Plays a standard MIDI file image on a MIDI output device, timed by one-shot multimedia timer
 * events that each send what is due and arm the next. Open moves the state from Empty to Loaded,
 * Play, Pause and Stop move it among Loaded, Paused and Playing, and Close returns it to Empty.
 * guard_ serializes every control call with the timer callback. Song time is kept in scaled units
 * (ticks times tempo) from a base set at each start and each tempo change. A lost device ends
 * play, with its failure kept for TakeEndFailure.
 */
#include "devices/win_midi.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace {

constexpr const char* kMapperName = "MIDI Mapper";
constexpr const char* kInvalidState = "Invalid sequencer state.";
constexpr const char* kCantStartTimer = "Can't start timer.";
constexpr const char* kCantSetTimer = "Can't set timer event.";
// Microseconds per quarter note when the file sets no tempo, or a zero one.
constexpr uint32_t kDefaultTempo = 500000;
constexpr uint8_t kNotSet = 0xFF;
// Controllers 120..127 are channel mode messages: never chased.
constexpr uint8_t kChasedControllers = 120;
constexpr uint8_t kResetAllControllers = 121;
constexpr uint8_t kAllNotesOff = 123;

// Packs a short message low byte first: status, data1, data2; e.g. (0xB3, 123) gives 0x7BB3.
uint32_t ShortMessage(uint8_t status, uint8_t data1, uint8_t data2 = 0) {
    return uint32_t(status) | (uint32_t(data1) << 8) | (uint32_t(data2) << 16);
}

// The chased tempo is three bytes, high first: 0x07 0xA1 0x20 gives 500000; nothing chased, or
// zero, falls back to the default.
uint32_t ChasedTempo(const SmfChaseState& chase) {
    if (chase.tempo[0] == kNotSet && chase.tempo[1] == kNotSet && chase.tempo[2] == kNotSet) return kDefaultTempo;
    const uint32_t tempo = (uint32_t(chase.tempo[0]) << 16) | (uint32_t(chase.tempo[1]) << 8) | chase.tempo[2];
    return tempo == 0 ? kDefaultTempo : tempo;
}

}  // namespace

TWinMidi::TWinMidi() : TWinMidi(SystemMidiServices()) {}

TWinMidi::TWinMidi(const MidiServices& services)
    : services_(services),
      devices_(TDeviceList::Of<MidiOutCaps>(services.midiOut, kMapperName)),
      error_([&system = services.midiOut] { return system.GetNumDevs(); }) {}

TWinMidi::~TWinMidi() {
    uint32_t lastArmed = 0;
    {
        std::lock_guard lock(guard_);
        StopLocked();
        CloseLocked();
        // CloseLocked keeps the device when its close fails; here it is silenced, closed once more
        // and released whatever the answer.
        if (device_) {
            Silence();
            device_->Close();
            device_.reset();
        }
        lastArmed = lastArmedId_;
    }
    // A callback that fired meanwhile waits for the mutex and then finds its
    // timer gone; wait until it has left before the members go.
    services_.timers.CancelAndWait(lastArmed);
}

void TWinMidi::TimerCallback(uint32_t timerId, uint32_t, uintptr_t user, uintptr_t, uintptr_t) {
    // user carries the player's address passed by ArmTimer.
    if (user == 0) return;
    reinterpret_cast<TWinMidi*>(user)->OnTimer(timerId);
}

void TWinMidi::OnTimer(uint32_t timerId) {
    std::lock_guard lock(guard_);
    // A callback whose timer was cancelled or replaced while it waited for guard_ sees another id
    // and does nothing; the one-shot timer is spent, so its id is cleared first.
    if (timerId == 0 || timerId != timerId_) return;
    timerId_ = 0;
    if (state_ != Playing) return;
    const uint32_t delay = SendDueEvents();
    // A delay of zero means the file ended or the device was lost; a timer that cannot be armed
    // also ends play.
    if (delay == 0 || ArmTimer(delay) == 0) EndOfPlay();
}

bool TWinMidi::BeginTimerPeriod() {
    if (timerPeriod_ != 0) return true;
    TimerCaps caps;
    if (services_.timers.GetDevCaps(caps) != TIMERR_NOERROR) return false;
    // The device minimum raised to at least 1, then capped at the maximum: caps 1..1000000 give 1,
    // and a maximum of 0 gives 0, which fails.
    const uint32_t period = std::min(std::max(caps.periodMin, 1u), caps.periodMax);
    if (period == 0 || services_.timers.BeginPeriod(period) != TIMERR_NOERROR) return false;
    timerPeriod_ = period;
    return true;
}

void TWinMidi::EndTimerPeriod() {
    if (timerPeriod_ == 0) return;
    services_.timers.EndPeriod(timerPeriod_);
    timerPeriod_ = 0;
}

uint32_t TWinMidi::ArmTimer(uint32_t delay) {
    timerId_ = services_.timers.SetEvent(delay, timerPeriod_, &TWinMidi::TimerCallback, reinterpret_cast<uintptr_t>(this), TIME_ONESHOT);
    // lastArmedId_ outlives cancellation so the destructor can wait out the latest callback.
    if (timerId_ != 0) lastArmedId_ = timerId_;
    return timerId_;
}

void TWinMidi::CancelTimer() {
    if (timerId_ == 0) return;
    services_.timers.KillEvent(timerId_);
    timerId_ = 0;
}

void TWinMidi::SetDivision(uint32_t division) {
    division_ = division;
    // Bit 15 marks SMPTE timing: 25 frames of 40 ticks give 1000 ticks a second, and a product of
    // zero falls back to 100. Metrical division 480 gives 480000, the scale that turns ticks times
    // tempo into ms; division 0 counts as 120.
    smpte_ = (division & 0x8000) != 0;
    if (smpte_) {
        smpteTicksPerSecond_ = SmfSmpteTicksPerFrame(division) * SmfSmpteFramesPerSecond(division);
        if (smpteTicksPerSecond_ == 0) smpteTicksPerSecond_ = 100;
    } else {
        ticksPerQuarter1000_ = division == 0 ? 120000 : division * 1000;
    }
}

uint32_t TWinMidi::SongTime(uint32_t tick) const {
    // SMPTE time ignores tempo: tick 250 at 1000 ticks a second is 250 ms.
    if (smpte_) return uint32_t(uint64_t(tick) * 1000 / smpteTicksPerSecond_);
    // Scaled time at the last tempo change, plus ticks since then at the current tempo, less the
    // start tick's scaled time, divided down to ms and added to the start's ms. Example: division
    // 480, tempo 500000, start 0, tick 960: 480000000 / 480000 = 1000 ms.
    const uint64_t sinceStart = baseScaledUs_ + uint64_t(tick - baseTick_) * tempo_ - startScaledUs_;
    return uint32_t(baseMs_ + sinceStart / ticksPerQuarter1000_);
}

void TWinMidi::Send(uint32_t message) {
    // Only MMSYSERR_NODRIVER marks the device lost, which stops sending at the next check; other
    // results are not kept.
    if (device_->ShortMsg(message) == MMSYSERR_NODRIVER) deviceLost_ = true;
}

void TWinMidi::Silence() {
    // Results are not checked here, so it also runs on a lost device.
    for (uint8_t channel = 0; channel < 16; ++channel) device_->ShortMsg(ShortMessage(0xB0 | channel, kResetAllControllers));
    for (uint8_t channel = 0; channel < 16; ++channel) device_->ShortMsg(ShortMessage(0xB0 | channel, kAllNotesOff));
    device_->Reset();
}

void TWinMidi::StartAt(uint32_t tick) {
    SmfChaseState chase;
    // Chasing yields the tempo, programs and controllers 0..119 in force at tick; they are sent
    // first so a start mid-file sounds as it would there.
    SmfChase(*reader_, tick, chase);
    tempo_ = ChasedTempo(chase);
    for (uint8_t channel = 0; channel < 16; ++channel) {
        if (chase.program[channel] != kNotSet) Send(ShortMessage(0xC0 | channel, chase.program[channel]));
    }
    for (uint8_t channel = 0; channel < 16; ++channel) {
        for (uint8_t number = 0; number < kChasedControllers; ++number) {
            const uint8_t value = chase.controller[channel][number];
            if (value != kNotSet) Send(ShortMessage(0xB0 | channel, number, value));
        }
    }
    currentTick_ = tick;
    // Every base is set to the start tick, with baseTime_ as the clock's reading at it; SongTime
    // and GetPosition count from here.
    baseTick_ = tick;
    startScaledUs_ = smpte_ ? 0 : SmfTicksToScaledUs(*reader_, tick);
    baseScaledUs_ = startScaledUs_;
    baseMs_ = SmfTicksToMs(*reader_, tick);
    baseTime_ = services_.clock.Now();
    // One event is always read ahead into nextEvent_, and the reader's currentTick is its tick;
    // endFlag_ is set once SmfNextEvent stops succeeding.
    endFlag_ = SmfNextEvent(*reader_, nextEvent_, endTick_) != SmfSuccess;
    // Events at the start tick itself go out now; the timer takes over from the next event's tick.
    SendEventsUpTo(tick);
    nextTick_ = reader_->currentTick;
    nextMs_ = SongTime(nextTick_);
}

void TWinMidi::SendEventsUpTo(uint32_t tick) {
    // Sends the read-ahead event and reads the next, until one lies after tick, the file ends or
    // the device is lost; currentTick_ follows the last event sent.
    while (!endFlag_ && !deviceLost_ && reader_->currentTick <= tick) {
        currentTick_ = reader_->currentTick;
        SendEvent(nextEvent_, currentTick_);
        endFlag_ = SmfNextEvent(*reader_, nextEvent_, endTick_) != SmfSuccess;
    }
}

void TWinMidi::SendEvent(const SmfEvent& event, uint32_t tick) {
    if (event.status < 0xF0) {
        // Two-byte messages such as program change send 0 as data2.
        const bool threeBytes = MidiShortMessageSize(event.status) == 3;
        Send(ShortMessage(event.status, event.data1, threeBytes ? event.data2 : 0));
    } else if (event.status == 0xF0 || event.status == 0xF7) {
        SendSysex(event);
    } else if (event.status == 0xFF && event.data1 == 0x51 && event.length == 3 && !smpte_) {
        // A tempo change first folds the ticks played at the old tempo into baseScaledUs_, so song
        // time stays continuous; SMPTE files ignore tempo.
        baseScaledUs_ += uint64_t(tick - baseTick_) * tempo_;
        baseTick_ = tick;
        const uint32_t tempo = (uint32_t(event.data[0]) << 16) | (uint32_t(event.data[1]) << 8) | event.data[2];
        tempo_ = tempo == 0 ? kDefaultTempo : tempo;
    }
}

void TWinMidi::SendSysex(const SmfEvent& event) {
    // The reader's buffer holds the largest message of the file as sent.
    std::vector<uint8_t>& buffer = reader_->sysex;
    // The event data lacks the leading 0xF0, which is put in front; an 0xF7 escape goes as it
    // stands, and a message longer than the buffer is skipped.
    const uint32_t length = event.status == 0xF0 ? event.length + 1 : event.length;
    if (length == 0 || buffer.size() < length) return;
    if (event.status == 0xF0) {
        buffer[0] = 0xF0;
        std::copy_n(event.data, event.length, buffer.begin() + 1);
    } else {
        std::copy_n(event.data, event.length, buffer.begin());
    }
    MidiHeader header;
    header.data = buffer.data();
    header.length = length;
    if (device_->PrepareHeader(header) != MMSYSERR_NOERROR) return;
    // The header is unprepared below whatever LongMsg answered, yielding with guard_ held until
    // the device lets it go.
    if (device_->LongMsg(header) == MMSYSERR_NODRIVER) deviceLost_ = true;
    // A SysEx message is fully sent before the next event.
    while (device_->UnprepareHeader(header) == MIDIERR_STILLPLAYING) std::this_thread::yield();
}

uint32_t TWinMidi::SendDueEvents() {
    if (endFlag_ || deviceLost_) return 0;
    for (;;) {
        // Song time now, as clock time since the start plus the start's ms. Example: baseMs_ 1000,
        // 300 ms on the clock and nextMs_ 1450 give 150. A delay returned is at least 1, so 0 only
        // means end or a lost device, and events that fell due while sending go out in the same
        // call.
        const uint32_t elapsed = services_.clock.Now() - baseTime_ + baseMs_;
        if (elapsed < nextMs_) return nextMs_ - elapsed;
        SendEventsUpTo(nextTick_);
        if (endFlag_ || deviceLost_) return 0;
        nextTick_ = reader_->currentTick;
        nextMs_ = SongTime(nextTick_);
    }
}

void TWinMidi::ContinueAfterStart() {
    const uint32_t delay = SendDueEvents();
    if (delay == 0 || ArmTimer(delay) == 0) EndOfPlay();
}

void TWinMidi::EndOfPlay() {
    // The failure is taken before CloseDevice drops the device and its text.
    if (deviceLost_) KeepDeviceFailure();
    CloseDevice();
    EndTimerPeriod();
    state_ = Loaded;
    // The notice carries the player as the first parameter and 0 as the second.
    if (notifyWindow_ != 0) services_.notify.Post(notifyWindow_, notifyMessage_, reinterpret_cast<uintptr_t>(this), 0);
}

MMRESULT TWinMidi::OpenDevice() {
    deviceLost_ = false;
    return services_.midiOut.Open(devices_.Selected(), device_);
}

void TWinMidi::CloseDevice() {
    if (!device_) return;
    Silence();
    // device_ is cleared before Close, so the handle is forgotten whatever Close answers.
    std::unique_ptr<IMidiOutDevice> device = std::move(device_);
    device->Close();
}

void TWinMidi::KeepDeviceFailure() {
    failureText_ = device_ ? device_->FailureText() : std::string();
    // Without a device text, the text of MMSYSERR_NODRIVER is used.
    if (failureText_.empty()) failureText_ = MultimediaResultText(MMSYSERR_NODRIVER);
    error_.SetCode(MMSYSERR_NODRIVER);
    error_.Fail(failureText_.c_str());
    endFailure_ = true;
}

bool TWinMidi::BeginPeriodAndOpen() {
    if (!BeginTimerPeriod()) return Fail(kCantStartTimer);
    // A device kept through a pause is used again.
    if (device_) return true;
    const MMRESULT opened = OpenDevice();
    if (opened == MMSYSERR_NOERROR) return true;
    // The period just begun is ended, so a failed open leaves none behind.
    CancelTimer();
    EndTimerPeriod();
    error_.SetCode(opened);
    return false;
}

bool TWinMidi::Fail(const char* text) {
    // Failures of the sequencer itself carry code 1 with their own text.
    error_.SetCode(1);
    return error_.Fail(text);
}

bool TWinMidi::Open(const uint8_t* image, uint32_t bytes) {
    std::lock_guard lock(guard_);
    error_.Clear();
    // Only an empty sequencer takes a file: Close comes first.
    if (state_ != Empty) return Fail(kInvalidState);
    std::unique_ptr<SmfFile> reader;
    const int code = SmfOpen(image, bytes, reader);
    if (code != SmfSuccess) return Fail(SmfErrorText(code));
    reader_ = std::move(reader);
    SetDivision(reader_->division);
    lengthTicks_ = reader_->lengthTicks;
    lengthMs_ = SmfTicksToMs(*reader_, lengthTicks_);
    endTick_ = lengthTicks_ + 1;  // the reader keeps every tick below 2^32 - 1
    currentTick_ = 0;
    state_ = Loaded;
    return true;
}

bool TWinMidi::Close() {
    std::lock_guard lock(guard_);
    return CloseLocked();
}

bool TWinMidi::CloseLocked() {
    error_.Clear();
    if (state_ == Empty) return true;
    if (state_ == Paused || state_ == Playing) return Fail(kInvalidState);
    // The file goes first, so that whatever the device answers the sequencer
    // is empty and cannot play without a file.
    reader_.reset();
    state_ = Empty;
    currentTick_ = 0;
    lengthTicks_ = 0;
    lengthMs_ = 0;
    endTick_ = 0;
    if (device_) {
        Silence();
        const MMRESULT closed = device_->Close();
        // On a failed close the device is kept and false returned, though the file is already gone
        // and the state is Empty.
        if (closed != MMSYSERR_NOERROR) {
            error_.SetCode(closed);
            return false;
        }
        device_.reset();
    }
    return true;
}

bool TWinMidi::Play() {
    std::lock_guard lock(guard_);
    return PlayLocked();
}

bool TWinMidi::PlayLocked() {
    error_.Clear();
    if (state_ != Loaded && state_ != Paused) return Fail(kInvalidState);
    // Whether a device survived a pause decides the retry below.
    const bool keptDevice = device_ != nullptr;
    if (!BeginPeriodAndOpen()) return false;
    endFailure_ = false;
    // Play resumes at currentTick_: the last event sent, a Seek target or GetPosition's last
    // reckoning.
    StartAt(currentTick_);
    uint32_t delay = SendDueEvents();
    if (deviceLost_ && keptDevice) {
        // The device kept through a pause went meanwhile: once more on one
        // opened anew, so a sound server that came back sounds.
        CloseDevice();
        if (!BeginPeriodAndOpen()) {
            state_ = Loaded;
            return false;
        }
        StartAt(currentTick_);
        delay = SendDueEvents();
    }
    if (deviceLost_) {
        // Told by Play's own answer, not by the end of play.
        KeepDeviceFailure();
        // Cleared so TakeEndFailure does not report again what Play's return already told.
        endFailure_ = false;
        CloseDevice();
        EndTimerPeriod();
        state_ = Loaded;
        return false;
    }
    // Nothing is left to play: the end comes at once, with its notice, and counts as success.
    if (delay == 0) {
        EndOfPlay();
        return true;
    }
    // OnTimer sends nothing unless the state is Playing.
    state_ = Playing;
    if (ArmTimer(delay) == 0) {
        Fail(kCantSetTimer);
        EndOfPlay();
        return false;
    }
    return true;
}

bool TWinMidi::Pause() {
    std::lock_guard lock(guard_);
    return PauseLocked();
}

bool TWinMidi::PauseLocked() {
    error_.Clear();
    // Pausing from Loaded opens the device and period ahead of play; pausing from Playing stops
    // only the timer and keeps both for the resume.
    if (state_ != Playing && state_ != Loaded) return Fail(kInvalidState);
    const bool sounding = device_ != nullptr;
    if (!BeginPeriodAndOpen()) return false;
    if (state_ == Playing) {
        CancelTimer();
        if (sounding) Silence();
    }
    state_ = Paused;
    return true;
}

bool TWinMidi::Stop() {
    std::lock_guard lock(guard_);
    return StopLocked();
}

bool TWinMidi::StopLocked() {
    error_.Clear();
    // Stopping a Loaded or Empty sequencer does nothing and succeeds; currentTick_ is never
    // rewound.
    if (state_ != Paused && state_ != Playing) return true;
    CancelTimer();
    MMRESULT closed = MMSYSERR_NOERROR;
    if (device_) {
        Silence();
        // The handle is forgotten whatever the device answers: a device that
        // refused to close is released when its object goes.
        std::unique_ptr<IMidiOutDevice> device = std::move(device_);
        closed = device->Close();
        // A failed close leaves its code in the error fields and makes the result false.
        error_.SetCode(closed);
    }
    EndTimerPeriod();
    state_ = Loaded;
    return closed == MMSYSERR_NOERROR;
}

void TWinMidi::Seek(uint32_t ms) {
    std::lock_guard lock(guard_);
    error_.Clear();
    if (!reader_) {
        currentTick_ = 0;
        return;
    }
    // Clamped to the length: 90000 on a 60000 ms file goes to the end.
    ms = std::min(ms, lengthMs_.load());
    const uint32_t tick = SmfMsToTicks(*reader_, ms);
    // Outside Playing only the position moves, and a later Play or resume starts there.
    if (state_ != Playing) {
        currentTick_ = tick;
        return;
    }
    // Playing restarts at the new tick with a fresh chase, and may end at once if nothing is left.
    Silence();
    CancelTimer();
    StartAt(tick);
    ContinueAfterStart();
}

uint32_t TWinMidi::GetPosition() {
    std::lock_guard lock(guard_);
    if (state_ != Playing) return reader_ ? SmfTicksToMs(*reader_, currentTick_) : 0;
    const uint32_t elapsed = services_.clock.Now() - baseTime_;
    if (smpte_) {
        // SMPTE: 500 ms at 1000 ticks a second from tick 0 is tick 500.
        currentTick_ = uint32_t(uint64_t(elapsed) * smpteTicksPerSecond_ / 1000 + baseTick_);
    } else {
        // The last tick whose exact time is not after the time played; a
        // tempo change just sent may lie up to a millisecond after it.
        const uint64_t playedScaledUs = std::max(startScaledUs_ + uint64_t(elapsed) * ticksPerQuarter1000_, baseScaledUs_);
        currentTick_ = uint32_t((playedScaledUs - baseScaledUs_) / tempo_ + baseTick_);
    }
    // The ms returned comes from the clock, not from the tick.
    return baseMs_ + elapsed;
}

uint32_t TWinMidi::TicksToMs(uint32_t tick) {
    std::lock_guard lock(guard_);
    return reader_ ? SmfTicksToMs(*reader_, tick) : 0;
}

uint32_t TWinMidi::MsToTicks(uint32_t ms) {
    std::lock_guard lock(guard_);
    return reader_ ? SmfMsToTicks(*reader_, ms) : 0;
}

bool TWinMidi::SelectDevice(uint32_t index) {
    std::lock_guard lock(guard_);
    error_.Clear();
    int32_t device = MIDI_MAPPER;
    // An index out of range fails with no text.
    if (!devices_.IdOf(index, device)) return false;
    if (device == devices_.Selected()) return true;
    const State was = state_;
    // The device changes only while stopped; play or pause is taken up again on the new one from
    // the same tick.
    if (was == Paused || was == Playing) StopLocked();
    devices_.Select(device);
    // A failure to start again stays in the error fields.
    if (was == Playing) PlayLocked();
    else if (was == Paused) PauseLocked();
    return true;
}

uint32_t TWinMidi::GetErrorCode() {
    std::lock_guard lock(guard_);
    return error_.Code();
}

const char* TWinMidi::GetErrorText() {
    std::lock_guard lock(guard_);
    return error_.Text();
}

uint32_t TWinMidi::GetLatencyMs() {
    std::lock_guard lock(guard_);
    return device_ ? device_->LatencyMs() : 0;
}

std::string TWinMidi::TakeEndFailure() {
    std::lock_guard lock(guard_);
    // An end by a lost device is reported once, then cleared.
    if (!endFailure_) return {};
    endFailure_ = false;
    return failureText_;
}

void TWinMidi::SetNotify(NotifyWindow window, uint32_t message) {
    std::lock_guard lock(guard_);
    notifyWindow_ = window;
    notifyMessage_ = message;
}
