/*
 * Tests TWinMidi, the sequencer, on virtual MIDI services: a clock, timers that fire only when the
 * test advances or drains them, a MIDI-out that records every open, message, reset and close, and
 * a queue of posted notices. Each test builds a MIDI image, loads it with Open, drives playback
 * through the virtual timers, and compares the recorded messages, timer delays, held periods, open
 * devices and end notices with times worked out by hand from the file's division and tempo.
 * Messages leaves out the silencing that stop, pause and seek send, so expectations list only the
 * song's own events. State rules, error texts, device choice and device loss are covered too.
 */
#include "devices/win_midi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/doubles/virtual_midi_services.h"
#include "support/midi_image.h"
#include "support/midi_tempo_song.h"

using testsig::ManyTempoSong;
using testsig::MidiImage;
using testsig::TempoSong;

namespace {

// Every end notice must carry this window and this message, since the fixture hands them to
// SetNotify.
constexpr NotifyWindow kWindow = 0x1234;
constexpr uint32_t kPlayEnd = 2026;

// A recorded message cut down to its time after a reference and its bytes, so whole sequences
// compare with the defaulted ==.
struct Sent {
    uint32_t time;  // ms after the reference time
    std::vector<uint8_t> bytes;
    bool operator==(const Sent&) const = default;
};

// Prints the bytes in hex, which keeps gtest's report on a failed comparison readable.
std::ostream& operator<<(std::ostream& out, const Sent& sent) {
    out << "{" << sent.time << ":";
    for (uint8_t b : sent.bytes) out << " " << std::hex << int(b) << std::dec;
    return out << "}";
}

// Matches what the sequencer sends to silence a device: a reset record, or controller 121 (reset
// all controllers) or 123 (all notes off) on any of the 16 channels.
bool IsSilence(const MidiRecord& record) {
    return record.kind == MidiRecord::Reset ||
           (record.kind == MidiRecord::Short && (record.bytes[0] & 0xF0) == 0xB0 && (record.bytes[1] == 121 || record.bytes[1] == 123));
}

// Fixture with two named synths. The recorder numbers devices one below the selection index, so
// selecting 2 shows up as record device 1.
class WinMidiTest : public ::testing::Test {
protected:
    // The clock starts just below the 32-bit wrap, so every test also shows
    // that the song time survives it.
    static constexpr uint64_t kStart = 0xFFFFFF00ull;

    // SetNotify is called once here, so each test's end notice is addressed to kWindow with
    // kPlayEnd.
    WinMidiTest() : mm({"Synth A", "Synth B"}, kStart), midi(mm.services()) { midi.SetNotify(kWindow, kPlayEnd); }

    // The bytes stay in the fixture, so the buffer Open is handed lives as long as the sequencer
    // does, whether or not Open copies it.
    bool Load(const MidiImage& image) {
        bytes = image.bytes();
        return midi.Open(bytes.data(), uint32_t(bytes.size()));
    }

    // Messages sent (short and long), leaving out the silencing, with times
    // after `reference`.
    std::vector<Sent> Messages(uint32_t reference, int device = -1) {
        // Sent times are kept relative to the reference, so expectations read as song
        // milliseconds.
        std::vector<Sent> sent;
        for (const MidiRecord& record : mm.midiOut.Records()) {
            if (record.kind != MidiRecord::Short && record.kind != MidiRecord::Long) continue;
            // A device of -1 keeps messages sent to any device.
            if (IsSilence(record) || (device >= 0 && record.device != device)) continue;
            // Unsigned 32-bit subtraction stays right across the wrap: a reference of 0xFFFFFFF0
            // and a record time of 0x10 give 0x20, that is 32 ms.
            sent.push_back({record.time - reference, record.bytes});
        }
        return sent;
    }

    // Counts every record of the kind, silencing included, unlike Messages.
    int Count(MidiRecord::Kind kind) {
        int count = 0;
        for (const MidiRecord& record : mm.midiOut.Records()) count += record.kind == kind;
        return count;
    }

    // Taking empties the queue, so each call sees only the notices posted since the previous one.
    std::vector<PostedMessage> Notices() { return mm.notify.TakeAll(); }

    uint32_t Now() { return mm.clock.Now(); }

    VirtualMidiServices mm;
    TWinMidi midi;
    std::vector<uint8_t> bytes;
};

// One note at tick 96 that ends at tick 192. A tempo of zero or less writes no tempo event, so the
// default of 500000 µs per quarter applies: 500 ms and 1000 ms.
MidiImage NoteAt96(int tempo) {
    MidiImage image(96);
    auto& track = image.track();
    if (tempo > 0) track.tempo(0, uint32_t(tempo));
    track.on(96, 0, 60, 100).off(96, 0, 60).end(0);
    return image;
}

// Index 0 is always the mapper and names are cut to 31 characters; selecting past the list fails
// without setting any error.
TEST_F(WinMidiTest, ListsDeviceNamesCutToFitAndSelectsOnlyListedOnes) {
    VirtualMidiServices other({"Short", "A very long device name that is cut at the end"});
    TWinMidi named(other.services());
    EXPECT_STREQ(named.GetDeviceName(0), "MIDI Mapper");
    EXPECT_STREQ(named.GetDeviceName(1), "Short");
    EXPECT_STREQ(named.GetDeviceName(2), "A very long device name that is");  // 31 characters
    EXPECT_EQ(named.GetDeviceName(3), nullptr);
    EXPECT_FALSE(named.SelectDevice(3));
    EXPECT_EQ(named.GetErrorText(), nullptr);
    EXPECT_EQ(named.GetErrorCode(), 0u);
    EXPECT_TRUE(named.SelectDevice(2));
    EXPECT_TRUE(named.SelectDevice(0));
}

// The tempo in µs per quarter (0: none written) and the ms at which the note-on and note-off are
// expected.
struct TempoCase {
    int tempo;
    uint32_t noteOn, noteOff;
};

class WinMidiTempoTest : public WinMidiTest, public ::testing::WithParamInterface<TempoCase> {};

TEST_P(WinMidiTempoTest, NoteGoesOutAtItsSongTime) {
    ASSERT_TRUE(Load(NoteAt96(GetParam().tempo)));
    const uint32_t start = Now();
    ASSERT_TRUE(midi.Play());
    EXPECT_EQ(midi.GetState(), TWinMidi::Playing);
    mm.timers.RunUntilIdle();
    const std::vector<Sent> expected = {{GetParam().noteOn, {0x90, 60, 100}}, {GetParam().noteOff, {0x80, 60, 0}}};
    EXPECT_EQ(Messages(start), expected);
    EXPECT_EQ(midi.GetState(), TWinMidi::Loaded);
    // The timer period and the device are both given back once the song ends.
    EXPECT_EQ(mm.timers.HeldPeriods(), 0);
    EXPECT_EQ(mm.midiOut.OpenDevices(), 0);
}

// At 1000000 µs per quarter, tick 96 lands at 1000 ms and tick 192 at 2000 ms.
INSTANTIATE_TEST_SUITE_P(Tempos, WinMidiTempoTest,
                         ::testing::Values(TempoCase{0, 500, 1000}, TempoCase{500000, 500, 1000}, TempoCase{1000000, 1000, 2000}));

TEST_F(WinMidiTest, TempoChangeMovesTheBase) {
    MidiImage image(480);
    image.track().tempo(0, 500000).on(480, 0, 60, 1).tempo(480, 250000).on(480, 0, 62, 1).tempo(240, 2000000).on(240, 0, 64, 1).end(0);
    ASSERT_TRUE(Load(image));
    const uint32_t start = Now();
    ASSERT_TRUE(midi.Play());
    mm.timers.RunUntilIdle();
    // Quarters of 500 ms up to tick 960 (1000 ms), of 250 ms up to 1680
    // (1375 ms), then of 2000 ms. Every event, tempo events too, gets its
    // own timer.
    const std::vector<Sent> expected = {{500, {0x90, 60, 1}}, {1250, {0x90, 62, 1}}, {2375, {0x90, 64, 1}}};
    EXPECT_EQ(Messages(start), expected);
    // Each delay is the gap to the next event time, 0 to 500 to 1000 to 1250 to 1375 to 2375; the
    // end event shares the last note's tick and arms no timer of its own.
    EXPECT_EQ(mm.timers.Delays(), (std::vector<uint32_t>{500, 500, 250, 125, 1000}));
    // The length is the time of the last event, the end at tick 1920.
    EXPECT_EQ(midi.GetLengthMs(), 2375u);
}

TEST_F(WinMidiTest, ATempoOfZeroPlaysAsTheDefault) {
    MidiImage image(96);
    image.track().tempo(0, 0).on(96, 0, 60, 100).tempo(0, 0).off(96, 0, 60).end(0);
    ASSERT_TRUE(Load(image));
    const uint32_t start = Now();
    ASSERT_TRUE(midi.Play());
    // Between events the position follows the clock: 250 ms in, half-way to the first note.
    mm.timers.Advance(250);
    EXPECT_EQ(midi.GetPosition(), 250u);
    mm.timers.RunUntilIdle();
    const std::vector<Sent> played = {{500, {0x90, 60, 100}}, {1000, {0x80, 60, 0}}};
    EXPECT_EQ(Messages(start), played);

    // From the middle, the chased tempo of 0 counts the same.
    midi.Seek(750);
    mm.midiOut.ClearRecords();
    const uint32_t resume = Now();
    ASSERT_TRUE(midi.Play());
    mm.timers.RunUntilIdle();
    const std::vector<Sent> rest = {{250, {0x80, 60, 0}}};
    EXPECT_EQ(Messages(resume), rest);
}

TEST_F(WinMidiTest, SmpteFilesPlayInFrameTimeAndIgnoreTempo) {
    MidiImage image(0xE728);  // 25 frames of 40 ticks: 1000 ticks per second
    // The tempo event is ignored, so tick 1000 plays at 1000 ms; under a tempo of 1000000 µs per
    // quarter it would land much later.
    image.track().on(250, 0, 60, 1).tempo(0, 1000000).on(750, 0, 61, 1).end(0);
    ASSERT_TRUE(Load(image));
    const uint32_t start = Now();
    ASSERT_TRUE(midi.Play());
    mm.timers.RunUntilIdle();
    const std::vector<Sent> expected = {{250, {0x90, 60, 1}}, {1000, {0x90, 61, 1}}};
    EXPECT_EQ(Messages(start), expected);
}

// The virtual timers, each event firing `lateness` ms after its delay, as a
// busy system's timer thread would.
class LateTimers final : public ITimerService {
public:
    // Wraps another timer service, which must outlive this one since only a reference is held.
    LateTimers(ITimerService& timers, uint32_t lateness) : timers_(timers), lateness_(lateness) {}
    MMRESULT GetDevCaps(TimerCaps& caps) override { return timers_.GetDevCaps(caps); }
    MMRESULT BeginPeriod(uint32_t period) override { return timers_.BeginPeriod(period); }
    MMRESULT EndPeriod(uint32_t period) override { return timers_.EndPeriod(period); }
    uint32_t SetEvent(uint32_t delay, uint32_t resolution, TimerProc proc, uintptr_t user, uint32_t flags) override {
        // Every delay grows by the lateness, so over a thousand events the lateness would pile up
        // unless each delay is reckoned from the clock rather than from the previous callback.
        return timers_.SetEvent(delay + lateness_, resolution, proc, user, flags);
    }
    MMRESULT KillEvent(uint32_t timerId) override { return timers_.KillEvent(timerId); }
    void CancelAndWait(uint32_t timerId) override { timers_.CancelAndWait(timerId); }

private:
    ITimerService& timers_;
    uint32_t lateness_;
};

// A thousand tempo changes at odd divisions, tempos no division divides
// evenly, played on the test clock.
class WinMidiManyTemposTest : public WinMidiTest, public ::testing::WithParamInterface<uint16_t> {
protected:
    // The parameter is the file's division; the song has a thousand tempo changes.
    WinMidiManyTemposTest() : song(ManyTempoSong(GetParam(), 1000)) {}

    // Microseconds by which a message sent `ms` after play started at `start`
    // came before the exact time from there to `tick` (negative: after it).
    int64_t EarlyUs(uint32_t start, uint32_t tick, uint32_t ms) const {
        // The scaled values are microseconds times the division, so their difference divided once
        // by the division gives exact microseconds. At division 96, a gap of 48000000 scaled is
        // 500000 µs; a message sent 500 ms after play gives 0.
        return int64_t((song.ScaledUs(tick) - song.ScaledUs(start)) / song.image.division) - int64_t(ms) * 1000;
    }

    // Every note from the start tick on was sent in order, each no more than
    // `lateMs` after its exact time and never a whole millisecond before it.
    void ExpectNotesOnTime(const std::vector<Sent>& sent, uint32_t start, uint32_t lateMs) const {
        // Index of the first note at or after the start tick; earlier notes are not expected after
        // a seek.
        const auto first = size_t(std::find_if(song.notes.begin(), song.notes.end(), [&](const auto& note) { return note.tick >= start; }) - song.notes.begin());
        // The count must match exactly, so any note dropped or sent twice fails here.
        ASSERT_EQ(sent.size(), song.notes.size() - first);
        for (size_t i = 0; i < sent.size(); ++i) {
            const auto& note = song.notes[first + i];
            ASSERT_EQ(sent[i].bytes, note.bytes) << i;
            const int64_t early = EarlyUs(start, note.tick, sent[i].time);
            // Times truncated to whole milliseconds may run up to 999 µs early, but never a whole
            // millisecond.
            ASSERT_LT(early, 1000) << "note " << first + i << " at tick " << note.tick;
            ASSERT_GE(early, -int64_t(lateMs) * 1000) << "note " << first + i << " at tick " << note.tick;
        }
    }

    const TempoSong song;
};

TEST_P(WinMidiManyTemposTest, EveryEventGoesOutWithinAMillisecondOfItsExactTime) {
    ASSERT_TRUE(Load(song.image));
    EXPECT_EQ(midi.GetLengthMs(), song.Ms(song.endTick));
    const uint32_t start = Now();
    ASSERT_TRUE(midi.Play());
    mm.timers.RunUntilIdle();
    ExpectNotesOnTime(Messages(start), 0, 0);
    // The whole play takes exactly the song's length on the clock, and posts one end notice.
    EXPECT_EQ(Now() - start, song.Ms(song.endTick));
    EXPECT_EQ(Notices().size(), 1u);
}

TEST_P(WinMidiManyTemposTest, AfterASeekTheRestKeepsItsExactTimes) {
    ASSERT_TRUE(Load(song.image));
    const uint32_t seek = song.Ms(song.endTick) * 2 / 3;
    midi.Seek(seek);
    // Seek lands on a tick, so the position reports that tick's milliseconds, not the ms asked
    // for, both before and after Play.
    const uint32_t tick = song.TickAt(seek);
    EXPECT_EQ(midi.GetPosition(), song.Ms(tick));
    const uint32_t start = Now();
    ASSERT_TRUE(midi.Play());
    EXPECT_EQ(midi.GetPosition(), song.Ms(tick));
    mm.timers.RunUntilIdle();
    ExpectNotesOnTime(Messages(start), tick, 0);
}

TEST_P(WinMidiManyTemposTest, LateCallbacksDoNotAddUp) {
    constexpr uint32_t kLateness = 3;
    LateTimers late(mm.timers, kLateness);
    // Same clock, MIDI-out and notice queue as the fixture; only the timers are late.
    TWinMidi slow(MidiServices{mm.clock, late, mm.midiOut, mm.notify});
    const std::vector<uint8_t> image = song.image.bytes();
    ASSERT_TRUE(slow.Open(image.data(), uint32_t(image.size())));
    const uint32_t start = Now();
    ASSERT_TRUE(slow.Play());
    mm.timers.RunUntilIdle();
    // Each note may be at most the lateness of a single timer late, which holds only if lateness
    // does not accumulate from event to event.
    ExpectNotesOnTime(Messages(start), 0, kLateness);
}

TEST_P(WinMidiManyTemposTest, PausingKeepsTheLastTickNotAfterTheTimePlayed) {
    ASSERT_TRUE(Load(song.image));
    ASSERT_TRUE(midi.Play());
    uint32_t tick = 0;
    for (uint32_t step : {1u, 997u, 12345u, 54321u, 100003u}) {
        const uint32_t shown = midi.GetPosition();
        mm.timers.Advance(step);
        // While playing, the position moves exactly with the clock.
        ASSERT_EQ(midi.GetPosition(), shown + step);
        ASSERT_TRUE(midi.Pause());
        // Paused, the position is that of the tick play resumes from.
        tick = song.TickAtScaledUs(song.ScaledUs(tick) + uint64_t(step) * song.image.division * 1000);
        EXPECT_EQ(midi.GetPosition(), song.Ms(tick)) << step << " ms more";
        ASSERT_TRUE(midi.Play());
    }
}

// 32767 is the largest tick count per quarter, since a division with the top bit set means SMPTE
// time.
INSTANTIATE_TEST_SUITE_P(OddDivisions, WinMidiManyTemposTest, ::testing::Values(7, 96, 479, 32767));

MidiImage ChaseSong() {
    MidiImage image(96);  // 500 ms per quarter, 96 ticks
    image.track()
        .program(0, 2, 40)
        .controller(0, 2, 0, 1)    // bank select
        .controller(0, 2, 120, 0)  // all sound off: never repeated
        .controller(0, 0, 7, 90)
        .program(0, 0, 10)
        .controller(96, 0, 7, 80)  // 500 ms
        .program(0, 2, 41)
        .on(192, 0, 60, 100)       // 1500 ms: the start tick
        .on(0, 2, 64, 100)
        .off(96, 0, 60)            // 2000 ms
        .end(0);
    return image;
}

TEST_F(WinMidiTest, SeekThenPlayChasesProgramsBeforeControllers) {
    ASSERT_TRUE(Load(ChaseSong()));
    // 1500 ms is tick 288, where the two notes sit: they play as events, while everything before
    // them is chased.
    midi.Seek(1500);
    EXPECT_EQ(midi.GetPosition(), 1500u);
    const uint32_t start = Now();
    ASSERT_TRUE(midi.Play());
    mm.timers.RunUntilIdle();
    const std::vector<Sent> expected = {
        {0, {0xC0, 10}}, {0, {0xC2, 41}},                        // programs by channel
        {0, {0xB0, 7, 80}}, {0, {0xB2, 0, 1}},                   // then controllers, no 120
        {0, {0x90, 60, 100}}, {0, {0x92, 64, 100}},              // the events at the start tick
        {500, {0x80, 60, 0}},                                    // the rest on time
    };
    EXPECT_EQ(Messages(start), expected);
    // The chase and the start tick's notes go out at once, so the only delay armed is the 500 ms
    // to the note-off.
    EXPECT_EQ(mm.timers.Delays(), (std::vector<uint32_t>{500}));
}

TEST_F(WinMidiTest, SeekWhilePlayingSilencesAndStartsOver) {
    ASSERT_TRUE(Load(ChaseSong()));
    const uint32_t start = Now();
    ASSERT_TRUE(midi.Play());
    mm.timers.Advance(100);
    mm.midiOut.ClearRecords();
    midi.Seek(1000);  // tick 192: nothing there; the next event is at 1500 ms
    const auto records = mm.midiOut.Records();
    // 16 channels times controllers 121 and 123, then one reset: 33 silencing records come first.
    ASSERT_GE(records.size(), 33u);
    for (size_t i = 0; i < 33; ++i) EXPECT_TRUE(IsSilence(records[i])) << i;
    EXPECT_EQ(midi.GetPosition(), 1000u);
    mm.timers.RunUntilIdle();
    // The seek happened 100 ms into play, so the chase goes out at 100 and tick 288, 500 ms past
    // the 1000 ms position, at 600.
    const std::vector<Sent> expected = {
        {100, {0xC0, 10}}, {100, {0xC2, 41}}, {100, {0xB0, 7, 80}}, {100, {0xB2, 0, 1}},
        {600, {0x90, 60, 100}}, {600, {0x92, 64, 100}}, {1100, {0x80, 60, 0}},
    };
    EXPECT_EQ(Messages(start), expected);
    // The seek posts no notice of its own; only the end does.
    EXPECT_EQ(Notices().size(), 1u);
}

TEST_F(WinMidiTest, NothingAfterThePositionEndsAtOnce) {
    ASSERT_TRUE(Load(NoteAt96(0)));
    // The position clamps to the song's length.
    midi.Seek(5000);  // beyond the length: the end
    EXPECT_EQ(midi.GetPosition(), midi.GetLengthMs());
    // Play with nothing left succeeds, ends at once, and posts the end notice with the sequencer's
    // address as wParam.
    ASSERT_TRUE(midi.Play());
    EXPECT_EQ(midi.GetState(), TWinMidi::Loaded);
    const auto notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].window, kWindow);
    EXPECT_EQ(notices[0].message, kPlayEnd);
    EXPECT_EQ(notices[0].wParam, reinterpret_cast<uintptr_t>(&midi));
    EXPECT_EQ(notices[0].lParam, 0u);
    // An immediate end still gives back the device, the timer period and every pending timer.
    EXPECT_EQ(mm.midiOut.OpenDevices(), 0);
    EXPECT_EQ(mm.timers.HeldPeriods(), 0);
    EXPECT_EQ(mm.timers.PendingCount(), 0u);
}

TEST_F(WinMidiTest, EndPostsOnceAndStopPostsNothing) {
    ASSERT_TRUE(Load(NoteAt96(0)));
    ASSERT_TRUE(midi.Play());
    mm.timers.Advance(600);
    // Stopping before the end posts no notice.
    ASSERT_TRUE(midi.Stop());
    EXPECT_EQ(midi.GetState(), TWinMidi::Loaded);
    EXPECT_TRUE(Notices().empty());
    EXPECT_EQ(mm.midiOut.OpenDevices(), 0);
    EXPECT_EQ(mm.timers.PendingCount(), 0u);

    midi.Seek(0);
    ASSERT_TRUE(midi.Play());
    mm.timers.RunUntilIdle();
    // Time after the end posts nothing more: the end notice goes out once.
    mm.timers.Advance(10000);
    EXPECT_EQ(Notices().size(), 1u);
    EXPECT_TRUE(midi.Stop());  // loaded: nothing to do
    EXPECT_TRUE(Notices().empty());
}

TEST_F(WinMidiTest, PauseKeepsThePositionAndPlayResendsItsTick) {
    ASSERT_TRUE(Load(NoteAt96(0)));
    ASSERT_TRUE(midi.Play());
    mm.timers.Advance(700);
    EXPECT_EQ(midi.GetPosition(), 700u);
    ASSERT_TRUE(midi.Pause());
    EXPECT_EQ(midi.GetState(), TWinMidi::Paused);
    // Paused keeps the device open and arms no timer, having silenced it once with a reset.
    EXPECT_EQ(mm.midiOut.OpenDevices(), 1);
    EXPECT_EQ(mm.timers.PendingCount(), 0u);
    EXPECT_EQ(Count(MidiRecord::Reset), 1);
    // GetPosition moved the current tick to 700 ms (tick 134).
    EXPECT_EQ(midi.GetPosition(), 697u);  // 134 ticks = 697.9 ms, truncated
    mm.timers.Advance(5000);              // paused: nothing happens
    mm.midiOut.ClearRecords();
    const uint32_t resume = Now();
    ASSERT_TRUE(midi.Play());
    mm.timers.RunUntilIdle();
    // From tick 134 (697 ms) to 192: 58 ticks, 302.08 ms, truncated.
    const std::vector<Sent> expected = {{302, {0x80, 60, 0}}};
    EXPECT_EQ(Messages(resume), expected);
    EXPECT_EQ(Notices().size(), 1u);
}

// With no GetPosition call while paused, the current tick stays at the last event played, tick 96,
// so Play resends its note-on at once and the note-off 500 ms later.
TEST_F(WinMidiTest, PauseThenPlayWithoutAPositionResendsTheLastTick) {
    ASSERT_TRUE(Load(NoteAt96(0)));
    ASSERT_TRUE(midi.Play());
    mm.timers.Advance(700);
    ASSERT_TRUE(midi.Pause());
    mm.midiOut.ClearRecords();
    const uint32_t resume = Now();
    ASSERT_TRUE(midi.Play());
    mm.timers.RunUntilIdle();
    const std::vector<Sent> expected = {{0, {0x90, 60, 100}}, {500, {0x80, 60, 0}}};
    EXPECT_EQ(Messages(resume), expected);
}

TEST_F(WinMidiTest, PauseFromLoadedOpensTheDeviceAhead) {
    ASSERT_TRUE(Load(NoteAt96(0)));
    // Pausing from Loaded opens the device and begins a timer period ahead of play; a second Pause
    // is refused, and Stop gives both back.
    ASSERT_TRUE(midi.Pause());
    EXPECT_EQ(midi.GetState(), TWinMidi::Paused);
    EXPECT_EQ(mm.midiOut.OpenDevices(), 1);
    EXPECT_EQ(mm.timers.HeldPeriods(), 1);
    EXPECT_FALSE(midi.Pause());
    EXPECT_STREQ(midi.GetErrorText(), "Invalid sequencer state.");
    ASSERT_TRUE(midi.Stop());
    EXPECT_EQ(mm.midiOut.OpenDevices(), 0);
    EXPECT_EQ(mm.timers.HeldPeriods(), 0);
}

TEST_F(WinMidiTest, OutOfStateCallsAreRefusedAndTheNextCallClearsTheError) {
    ASSERT_TRUE(Load(NoteAt96(0)));
    const std::vector<uint8_t> other = NoteAt96(1000000).bytes();
    // Open while loaded is refused with code 1, and the loaded song stays: 1000 ms, where the
    // other image would last 2000 ms.
    EXPECT_FALSE(midi.Open(other.data(), uint32_t(other.size())));
    EXPECT_STREQ(midi.GetErrorText(), "Invalid sequencer state.");
    EXPECT_EQ(midi.GetErrorCode(), 1u);
    EXPECT_EQ(midi.GetLengthMs(), 1000u);  // the loaded file stays
    ASSERT_TRUE(midi.Play());
    // Close and Play are refused while playing.
    EXPECT_FALSE(midi.Close());
    EXPECT_STREQ(midi.GetErrorText(), "Invalid sequencer state.");
    EXPECT_FALSE(midi.Play());
    // Every operation clears the last error first.
    EXPECT_EQ(midi.GetPosition(), 0u);
    midi.Seek(0);
    EXPECT_EQ(midi.GetErrorText(), nullptr);
    EXPECT_EQ(midi.GetErrorCode(), 0u);
    // Draining the timers ends the song, leaving the Loaded state in which Close is allowed.
    mm.timers.RunUntilIdle();
    EXPECT_TRUE(midi.Close());
    EXPECT_EQ(midi.GetState(), TWinMidi::Empty);
    EXPECT_FALSE(midi.Play());
    EXPECT_STREQ(midi.GetErrorText(), "Invalid sequencer state.");
    // Close on an empty sequencer succeeds and leaves no error.
    EXPECT_TRUE(midi.Close());
    EXPECT_EQ(midi.GetErrorText(), nullptr);
}

TEST_F(WinMidiTest, NotAMidiFileIsRefusedAndLeavesItEmpty) {
    const std::vector<uint8_t> junk = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    // A RIFF WAVE header is refused with code 1; with no song loaded, both conversions give 0.
    EXPECT_FALSE(midi.Open(junk.data(), uint32_t(junk.size())));
    EXPECT_STREQ(midi.GetErrorText(), "Invalid MIDI file.");
    EXPECT_EQ(midi.GetErrorCode(), 1u);
    EXPECT_EQ(midi.GetState(), TWinMidi::Empty);
    EXPECT_EQ(midi.TicksToMs(96), 0u);
    EXPECT_EQ(midi.MsToTicks(500), 0u);
}

TEST_F(WinMidiTest, TickConversionsFollowTheLoadedFile) {
    ASSERT_TRUE(Load(NoteAt96(0)));
    // At the default 500000 µs per quarter and division 96, 96 ticks and 500 ms convert both ways.
    EXPECT_EQ(midi.TicksToMs(96), 500u);
    EXPECT_EQ(midi.MsToTicks(500), 96u);
}

TEST(WinMidiNoDevice, PlayReportsNoDriver) {
    VirtualMidiServices mm;
    TWinMidi midi(mm.services());
    // With no synth the mapper is still listed, but Play fails with the driver code and its text,
    // stays Loaded and holds no period; Pause fails the same way.
    EXPECT_STREQ(midi.GetDeviceName(0), "MIDI Mapper");
    EXPECT_EQ(midi.GetDeviceName(1), nullptr);
    const std::vector<uint8_t> bytes = NoteAt96(0).bytes();
    ASSERT_TRUE(midi.Open(bytes.data(), uint32_t(bytes.size())));
    EXPECT_FALSE(midi.Play());
    EXPECT_EQ(midi.GetErrorCode(), MMSYSERR_NODRIVER);
    EXPECT_STREQ(midi.GetErrorText(), MultimediaResultText(MMSYSERR_NODRIVER));
    EXPECT_EQ(midi.GetState(), TWinMidi::Loaded);
    EXPECT_EQ(mm.timers.HeldPeriods(), 0);
    EXPECT_FALSE(midi.Pause());
    EXPECT_EQ(midi.GetErrorCode(), MMSYSERR_NODRIVER);
}

TEST_F(WinMidiTest, OpenFailureKeepsTheDeviceCode) {
    ASSERT_TRUE(Load(NoteAt96(0)));
    // The device's own code and text are reported, and the period taken before opening is given
    // back.
    mm.midiOut.FailOpens(MMSYSERR_ALLOCATED);
    EXPECT_FALSE(midi.Play());
    EXPECT_EQ(midi.GetErrorCode(), MMSYSERR_ALLOCATED);
    EXPECT_STREQ(midi.GetErrorText(), MultimediaResultText(MMSYSERR_ALLOCATED));
    EXPECT_EQ(mm.timers.HeldPeriods(), 0);
}

TEST_F(WinMidiTest, TimerFaultsRefuseToPlayAndHoldNothing) {
    ASSERT_TRUE(Load(NoteAt96(0)));
    // A failed BeginPeriod and a failed GetDevCaps give the same text.
    mm.timers.FailBeginPeriod(true);
    EXPECT_FALSE(midi.Play());
    EXPECT_STREQ(midi.GetErrorText(), "Can't start timer.");
    EXPECT_EQ(midi.GetState(), TWinMidi::Loaded);
    mm.timers.FailBeginPeriod(false);
    mm.timers.FailDevCaps(true);
    EXPECT_FALSE(midi.Pause());
    EXPECT_STREQ(midi.GetErrorText(), "Can't start timer.");
    mm.timers.FailDevCaps(false);

    // The first SetEvent fails: Play is refused, yet one end notice is posted and the device and
    // period are given back.
    mm.timers.FailSetEvents(1);
    EXPECT_FALSE(midi.Play());
    EXPECT_STREQ(midi.GetErrorText(), "Can't set timer event.");
    EXPECT_EQ(midi.GetState(), TWinMidi::Loaded);
    EXPECT_EQ(Notices().size(), 1u);
    EXPECT_EQ(mm.midiOut.OpenDevices(), 0);
    EXPECT_EQ(mm.timers.HeldPeriods(), 0);
}

TEST_F(WinMidiTest, TimerFailureWhilePlayingEndsWithTheNotice) {
    ASSERT_TRUE(Load(NoteAt96(0)));
    ASSERT_TRUE(midi.Play());
    mm.timers.FailSetEvents(1);
    // The note at 500 ms goes out, arming the next timer fails, and play ends as Loaded with one
    // notice and the device closed.
    mm.timers.Advance(500);  // the note goes out, the next timer cannot be armed
    EXPECT_EQ(midi.GetState(), TWinMidi::Loaded);
    EXPECT_EQ(Notices().size(), 1u);
    EXPECT_EQ(mm.midiOut.OpenDevices(), 0);
}

TEST_F(WinMidiTest, RefusedCloseOnStopLeavesAConsistentState) {
    ASSERT_TRUE(Load(NoteAt96(0)));
    ASSERT_TRUE(midi.Play());
    // The first close fails with HANDLEBUSY: Stop reports it, yet the state, device, period and
    // timers are all left released, and the next Play works.
    mm.midiOut.FailCloses(1, MMSYSERR_HANDLEBUSY);
    EXPECT_FALSE(midi.Stop());
    EXPECT_EQ(midi.GetErrorCode(), MMSYSERR_HANDLEBUSY);
    EXPECT_EQ(midi.GetState(), TWinMidi::Loaded);
    EXPECT_EQ(mm.midiOut.OpenDevices(), 0);  // the handle is let go all the same
    EXPECT_EQ(mm.timers.HeldPeriods(), 0);
    EXPECT_EQ(mm.timers.PendingCount(), 0u);
    ASSERT_TRUE(midi.Play());
    mm.timers.RunUntilIdle();
    EXPECT_EQ(Notices().size(), 1u);
    EXPECT_TRUE(midi.Close());
}

TEST_F(WinMidiTest, SelectDeviceWhilePlayingContinuesOnTheNewDevice) {
    ASSERT_TRUE(Load(NoteAt96(0)));
    const uint32_t start = Now();
    ASSERT_TRUE(midi.Play());
    mm.timers.Advance(600);
    // Selecting another device while playing reopens there and resends the current tick's events.
    ASSERT_TRUE(midi.SelectDevice(2));
    EXPECT_EQ(midi.GetState(), TWinMidi::Playing);
    mm.timers.RunUntilIdle();
    // The note-on of the current tick is sent again on the new device.
    const std::vector<Sent> first = {{500, {0x90, 60, 100}}};
    const std::vector<Sent> second = {{600, {0x90, 60, 100}}, {1100, {0x80, 60, 0}}};
    // Device 0 got the note-on at 500 ms; device 1 got it again at 600, the switch time, then the
    // note-off at 1100.
    EXPECT_EQ(Messages(start, 0), first);
    EXPECT_EQ(Messages(start, 1), second);
    EXPECT_EQ(Notices().size(), 1u);

    mm.midiOut.ClearRecords();
    EXPECT_TRUE(midi.SelectDevice(2));
    // Selecting the device already in use sends nothing.
    EXPECT_TRUE(mm.midiOut.Records().empty());
}

TEST_F(WinMidiTest, SelectDeviceWhilePausedStaysPaused) {
    ASSERT_TRUE(Load(NoteAt96(0)));
    ASSERT_TRUE(midi.Pause());
    ASSERT_TRUE(midi.SelectDevice(0));  // the mapper: device 0 already
    ASSERT_TRUE(midi.SelectDevice(2));
    EXPECT_EQ(midi.GetState(), TWinMidi::Paused);
    const auto records = mm.midiOut.Records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().kind, MidiRecord::Open);
    EXPECT_EQ(records.back().device, 1);
    // A failed start on the new device is kept for the error calls.
    mm.midiOut.FailOpens(MMSYSERR_ALLOCATED);
    // SelectDevice still returns true when reopening fails; the code is kept and the state drops
    // to Loaded.
    EXPECT_TRUE(midi.SelectDevice(1));
    EXPECT_EQ(midi.GetErrorCode(), MMSYSERR_ALLOCATED);
    EXPECT_EQ(midi.GetState(), TWinMidi::Loaded);
}

TEST_F(WinMidiTest, SysexGoesOutWholeAndInOrder) {
    mm.midiOut.SetStillPlaying(3);
    MidiImage image(96);
    // An 0xF0 event goes out with its status byte in front; an 0xF7 event sends only its bytes.
    // The note at the same tick follows the second.
    image.track().sysex(0, 0xF0, {0x7E, 0x7F, 0x09, 0x01, 0xF7}).sysex(96, 0xF7, {0x43, 0x10}).on(0, 0, 60, 1).end(0);
    ASSERT_TRUE(Load(image));
    const uint32_t start = Now();
    ASSERT_TRUE(midi.Play());
    mm.timers.RunUntilIdle();
    const std::vector<Sent> expected = {
        {0, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}, {500, {0x43, 0x10}}, {500, {0x90, 60, 1}}};
    EXPECT_EQ(Messages(start), expected);
}

TEST_F(WinMidiTest, DataBytesWithTheTopBitAreMasked) {
    MidiImage image(96);
    // Raw bytes: delta 0, 0x90 with 0xBC and 0xFF, then delta 0, 0xC1 with 0x85. Each data byte is
    // masked to 7 bits: 0xBC becomes 0x3C, 0xFF 0x7F, 0x85 0x05.
    image.track().raw({0x00, 0x90, 0xBC, 0xFF, 0x00, 0xC1, 0x85}).end(0);
    ASSERT_TRUE(Load(image));
    const uint32_t start = Now();
    ASSERT_TRUE(midi.Play());
    mm.timers.RunUntilIdle();
    const std::vector<Sent> expected = {{0, {0x90, 0x3C, 0x7F}}, {0, {0xC1, 0x05}}};
    EXPECT_EQ(Messages(start), expected);
}

TEST_F(WinMidiTest, SilenceResetsControllersThenNotesThenTheDevice) {
    ASSERT_TRUE(Load(NoteAt96(0)));
    ASSERT_TRUE(midi.Play());
    mm.midiOut.ClearRecords();
    ASSERT_TRUE(midi.Stop());
    const auto records = mm.midiOut.Records();
    // 16 times controller 121, then 16 times controller 123, then one reset and the close: 34
    // records.
    ASSERT_EQ(records.size(), 34u);
    for (uint8_t channel = 0; channel < 16; ++channel) {
        EXPECT_EQ(records[channel].bytes, (std::vector<uint8_t>{uint8_t(0xB0 | channel), 121, 0}));
        EXPECT_EQ(records[16 + channel].bytes, (std::vector<uint8_t>{uint8_t(0xB0 | channel), 123, 0}));
    }
    EXPECT_EQ(records[32].kind, MidiRecord::Reset);
    EXPECT_EQ(records[33].kind, MidiRecord::Close);
}

TEST_F(WinMidiTest, DestroyWhilePlayingLeavesNothingBehind) {
    {
        TWinMidi local(mm.services());
        const std::vector<uint8_t> image = NoteAt96(0).bytes();
        ASSERT_TRUE(local.Open(image.data(), uint32_t(image.size())));
        ASSERT_TRUE(local.Play());
        mm.timers.Advance(100);
    }
    EXPECT_EQ(mm.timers.PendingCount(), 0u);
    EXPECT_EQ(mm.midiOut.OpenDevices(), 0);
    EXPECT_EQ(mm.timers.HeldPeriods(), 0);
    // Nothing is left to fire into the destroyed sequencer.
    mm.timers.RunUntilIdle();
}

// Four notes a second for four seconds.
MidiImage Melody() {
    MidiImage image(96);
    auto& track = image.track();
    // 24 ticks at division 96 and 500 ms per quarter is 125 ms, so each note sounds 125 ms and
    // starts 250 ms after the last: 16 notes over four seconds.
    for (int i = 0; i < 16; ++i) track.on(i == 0 ? 0 : 24, 0, uint8_t(60 + i), 100).off(24, 0, uint8_t(60 + i));
    track.end(0);
    return image;
}

TEST_F(WinMidiTest, ADeviceLostDuringPlayEndsThePlayWithItsOwnAccountOnce) {
    ASSERT_TRUE(Load(Melody()));
    ASSERT_TRUE(midi.Play());
    mm.timers.Advance(1000);
    ASSERT_EQ(midi.GetState(), TWinMidi::Playing);
    EXPECT_TRUE(Notices().empty());
    // The loss is found at the next event, and play ends as Loaded with one notice; the loss text
    // becomes the error text under the driver code.
    mm.midiOut.LoseOpenDevices("Software Synthesizer: Input/output error");
    // Found at the next event, a quarter of a second on at most.
    mm.timers.Advance(250);
    EXPECT_EQ(midi.GetState(), TWinMidi::Loaded);
    EXPECT_EQ(mm.midiOut.OpenDevices(), 0);
    EXPECT_EQ(mm.timers.HeldPeriods(), 0);
    EXPECT_EQ(mm.timers.PendingCount(), 0u);
    const std::vector<PostedMessage> notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].message, kPlayEnd);
    EXPECT_EQ(midi.GetErrorCode(), MMSYSERR_NODRIVER);
    EXPECT_STREQ(midi.GetErrorText(), "Software Synthesizer: Input/output error");
    EXPECT_EQ(midi.TakeEndFailure(), "Software Synthesizer: Input/output error");
    // TakeEndFailure hands the loss text over once, then returns empty.
    EXPECT_EQ(midi.TakeEndFailure(), "");
    // The device is back: playing goes on from where it stopped.
    const uint32_t restart = Now();
    ASSERT_TRUE(midi.Play());
    mm.timers.RunUntilIdle();
    EXPECT_EQ(midi.GetState(), TWinMidi::Loaded);
    EXPECT_EQ(midi.TakeEndFailure(), "");
    const std::vector<Sent> after = Messages(restart, -1);
    ASSERT_FALSE(after.empty());
    // The last note, key 75, is 60 plus 15: play resumes and reaches the song's end.
    EXPECT_EQ(after.back().bytes, (std::vector<uint8_t>{0x80, 75, 0}));
}

TEST_F(WinMidiTest, ASongThatEndsLeavesNoFailureToTell) {
    ASSERT_TRUE(Load(NoteAt96(0)));
    ASSERT_TRUE(midi.Play());
    mm.timers.RunUntilIdle();
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_EQ(midi.TakeEndFailure(), "");
    // A song that simply ends sets neither an end failure nor an error.
    EXPECT_EQ(midi.GetErrorText(), nullptr);
}

TEST_F(WinMidiTest, ADeviceLostWhilePausedIsOpenedAnewByPlay) {
    ASSERT_TRUE(Load(Melody()));
    ASSERT_TRUE(midi.Play());
    mm.timers.Advance(500);
    ASSERT_TRUE(midi.Pause());
    mm.midiOut.LoseOpenDevices("gone");
    mm.midiOut.ClearRecords();
    ASSERT_TRUE(midi.Play());
    EXPECT_EQ(midi.GetState(), TWinMidi::Playing);
    EXPECT_EQ(mm.midiOut.OpenDevices(), 1);
    // Play from a pause whose device was lost opens it exactly once more and plays on without
    // failure.
    EXPECT_EQ(Count(MidiRecord::Open), 1);
    mm.timers.RunUntilIdle();
    EXPECT_EQ(midi.TakeEndFailure(), "");
    EXPECT_GT(Count(MidiRecord::Short), 16);
}

TEST_F(WinMidiTest, ADeviceThatCannotBeOpenedAfterALossFailsPlayWithItsText) {
    ASSERT_TRUE(Load(Melody()));
    ASSERT_TRUE(midi.Play());
    mm.timers.Advance(500);
    ASSERT_TRUE(midi.Pause());
    mm.midiOut.LoseOpenDevices("gone");
    mm.midiOut.FailOpens(MMSYSERR_NODRIVER);
    // Reopening fails: Play is refused with the driver text, leaves Loaded, holds nothing and
    // posts no notice.
    EXPECT_FALSE(midi.Play());
    EXPECT_EQ(midi.GetState(), TWinMidi::Loaded);
    EXPECT_EQ(mm.midiOut.OpenDevices(), 0);
    EXPECT_EQ(mm.timers.HeldPeriods(), 0);
    EXPECT_STREQ(midi.GetErrorText(), MultimediaResultText(MMSYSERR_NODRIVER));
    EXPECT_TRUE(Notices().empty());
    // Clearing the fault lets Play open the device again.
    mm.midiOut.FailOpens(MMSYSERR_NOERROR);
    EXPECT_TRUE(midi.Play());
}

}  // namespace
