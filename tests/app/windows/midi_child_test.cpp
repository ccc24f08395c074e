/*
 * Tests the MIDI child window over virtual MIDI devices whose clock and timers advance only when a
 * test calls them. Every window built here shares one player, one position ticker and one notice
 * pump, so windows compete for a single player. Notices that the device side posts reach a window
 * only through Deliver, and the ticker's timer fires only through Tick; this lets tests hold a
 * notice "on its way" while another window acts. The tests cover opening and refusing files, track
 * bar steps, play, pause, stop and seek, handing the player between windows, stale notices,
 * closing, sync play, device failures and saving.
 */
#include "app/windows/midi_child.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/player/kuvo_play.h"
#include "app/store/gen_data.h"
#include "app/windows/fake_child_host.h"
#include "support/checks_in_child.h"
#include "support/doubles/virtual_midi_services.h"
#include "support/midi_image.h"
#include "support/midi_notes.h"
#include "support/midi_song.h"
#include "support/midi_tempo_song.h"
#include "support/temp_dir.h"
#include "tests/app/ui/message_log.h"
#include "tests/app/ui/qt_text.h"

using testsig::SongNote;
using testsig::TimedSong;

namespace {

// Notes are given as {milliseconds, key}: keys 60, 62, 64 and 65, half a second apart.
const std::vector<SongNote> kFourNotes{{0, 60}, {500, 62}, {1000, 64}, {1500, 65}};

// MIDI windows over virtual devices on a hand-driven clock, with the shared
// player, its ticker and the notices' pump as the program makes them.
class MidiChildTest : public ::testing::Test {
protected:
    // Sets this global setting to the same value at the start and end of every test, so no test
    // leaks a changed value into the next.
    void SetUp() override { GetGenData().Block.AskSaveMidi = 1; }
    void TearDown() override { GetGenData().Block.AskSaveMidi = 1; }

    // Every window gets the same player, registry, device services and flags, which is what lets
    // one window take the player from another.
    MidiChildServices Services() { return MidiChildServices{player_, windows_, devices_.services(), flags_}; }
    std::string SongFile(const std::string& name, const std::vector<SongNote>& notes, uint32_t lengthMs) {
        const std::string path = dir_.file(name);
        testsig::write_bytes(path, TimedSong(notes, lengthMs));
        return path;
    }
    std::unique_ptr<TMIDIChild> Open(const std::string& path) {
        return std::make_unique<TMIDIChild>(host_, Services(), q(path));
    }
    // The static counter gives each call a new file name for the whole run, so two windows in one
    // test never open the same file.
    std::unique_ptr<TMIDIChild> Song(uint32_t lengthMs = 2000, const std::vector<SongNote>& notes = kFourNotes) {
        static int count = 0;
        return Open(SongFile("song" + std::to_string(++count) + ".mid", notes, lengthMs));
    }
    // An in-memory song: one note on, then its note off 240 ticks later.
    // AResultMeasuresItsLengthAndCountsAsAMidiWindow checks that this makes 1000 ms.
    std::unique_ptr<hmid> Result() {
        auto data = std::make_unique<hmid>();
        data->delta(1, 0);
        data->note_on(1, 1, 60, 100);
        data->delta(1, 240);
        data->note_off(1, 1, 60);
        return data;
    }
    // Notices from the device side reach the pump, then their windows.
    void Deliver() {
        // Repeated passes let events posted while earlier events are handled be delivered too,
        // e.g. a device notice that the pump forwards to a window.
        for (int pass = 0; pass < 3; ++pass) QCoreApplication::sendPostedEvents();
    }
    void Tick() {
        // Fires the ticker's timer by hand, since nothing here runs a real event loop.
        ticker_.Timer1Timer();
        Deliver();
    }
    static bool ShowsStopped(const TMIDIChild& child) {
        return child.PlayButton()->isEnabled() && !child.PauseButton()->isEnabled() && !child.StopButton()->isEnabled();
    }
    static bool ShowsPlaying(const TMIDIChild& child) {
        return !child.PlayButton()->isEnabled() && child.PauseButton()->isEnabled() && child.StopButton()->isEnabled();
    }
    // Keeps only note-on messages with a velocity above zero, since in MIDI a note on with
    // velocity 0 acts as a note off, and pairs each with its send time and key.
    std::vector<std::pair<uint32_t, uint8_t>> NoteOns() {
        std::vector<std::pair<uint32_t, uint8_t>> notes;
        for (const MidiRecord& record : devices_.midiOut.Records())
            if (record.kind == MidiRecord::Short && (record.bytes[0] & 0xF0) == 0x90 && record.bytes[2] > 0)
                notes.emplace_back(record.time, record.bytes[1]);
        return notes;
    }

    // Members are built in the order they are declared, so each one comes after the members it
    // takes: the ticker needs the registry, and the player needs the devices and the ticker.
    VirtualMidiServices devices_{{"Virtual MIDI Output"}, 10000};
    ui::WindowRegistry windows_;
    TKuvoPlay ticker_{windows_};
    KuvoMidiOut player_{devices_.services(), ticker_};
    ui::NoticePump pump_{devices_.notify, windows_};
    ShellFlags flags_;
    FakeChildHost host_;
    testsig::TempDir dir_;
    // Collects every message box shown, as title and text pairs.
    MessageLog messages_;
};

}  // namespace

// Length 2000 ms gives a track bar maximum of 40, so each step is 50 ms; a single step is 20 and a
// page is 200.
TEST_F(MidiChildTest, AnOpenedFileShowsItsPathAtPositionZeroAndStopped) {
    const std::string path = SongFile("tune.mid", kFourNotes, 2000);
    {
        auto child = Open(path);
        EXPECT_EQ(child->Kind, ckMIDI);
        EXPECT_EQ(child->Saved, 1);
        EXPECT_EQ(child->windowTitle(), q(path));
        EXPECT_EQ(child->DisplayName, q(path));
        EXPECT_EQ(child->helpContext(), 10660);
        EXPECT_EQ(child->LengthMs(), 2000u);
        EXPECT_EQ(child->PosLabel()->text(), QStringLiteral("0.00"));
        EXPECT_TRUE(child->PosLabel()->font().fixedPitch() || QFontInfo(child->PosLabel()->font()).fixedPitch());
        EXPECT_EQ(child->TrackBar1()->value(), 0);
        EXPECT_EQ(child->TrackBar1()->singleStep(), 20);
        EXPECT_EQ(child->TrackBar1()->pageStep(), 200);
        EXPECT_TRUE(ShowsStopped(*child));
        EXPECT_EQ(flags_.MidiWindowCount, 1);
        EXPECT_TRUE(messages_.shown.empty());
    }
    // Destroying the window drops the window count and adds its path to the host's recent files.
    EXPECT_EQ(flags_.MidiWindowCount, 0);
    EXPECT_EQ(host_.recent, QStringList{q(path)});
}

TEST_F(MidiChildTest, AWindowNeedsATenthOfASecondOfMusic) {
    struct Case {
        uint32_t lengthMs;
        bool opens;
    };
    // The constructor throws a text for songs under 100 ms, including an empty one of 0 ms; 100 ms
    // opens with a maximum of 100 / 50 = 2.
    for (const Case& c : {Case{99, false}, Case{100, true}, Case{0, false}}) {
        const std::string path = SongFile("short" + std::to_string(c.lengthMs) + ".mid", {}, c.lengthMs);
        try {
            auto child = Open(path);
            EXPECT_TRUE(c.opens) << c.lengthMs;
            EXPECT_EQ(child->LengthMs(), c.lengthMs);
            EXPECT_EQ(child->TrackBar1()->maximum(), 2);
        } catch (const char* text) {
            EXPECT_FALSE(c.opens) << c.lengthMs;
            EXPECT_STREQ(text, "MIDI file too short");
        }
    }
    // Refused files leave neither a counted window nor a recent file.
    EXPECT_EQ(flags_.MidiWindowCount, 0);
    // Only the one file that opened reaches the recent list.
    EXPECT_EQ(host_.recent, QStringList{q(dir_.file("short100.mid"))});
}

// An unreadable file and a file that is not MIDI are refused with different texts.
TEST_F(MidiChildTest, AFileThatCannotBeReadOrHoldsNoMidiIsRefusedWithItsText) {
    const std::string junk = dir_.file("junk.mid");
    testsig::write_bytes(junk, {'n', 'o', 't', ' ', 'M', 'I', 'D', 'I'});
    try {
        Open(dir_.file("missing.mid"));
        ADD_FAILURE() << "opened a missing file";
    } catch (const char* text) {
        EXPECT_STREQ(text, "Error reading MIDI file");
    }
    try {
        Open(junk);  // the private sequencer refuses it: no length
        ADD_FAILURE() << "opened a file that holds no MIDI";
    } catch (const char* text) {
        EXPECT_STREQ(text, "MIDI file too short");
    }
    EXPECT_TRUE(host_.recent.isEmpty());
    EXPECT_EQ(flags_.MidiWindowCount, 0);
}

// A track must end with its end-of-track event: one that just stops leaves
// the sequencer without a song, whose length of 0 is too short, however long
// its notes last.
TEST_F(MidiChildTest, AFileWithATrackThatStopsBeforeItsEndOfTrackEventIsRefusedAsTooShort) {
    struct Case {
        const char* name;
        bool firstEnds;
        bool secondEnds;
    };
    for (const Case& c : {Case{"both_end", true, true}, Case{"second_stops", true, false}, Case{"first_stops", false, true}}) {
        // At 96 ticks a quarter and the default tempo of half a second a quarter, 384 ticks are
        // two seconds.
        testsig::MidiImage image(96);
        for (const bool ends : {c.firstEnds, c.secondEnds}) {
            testsig::MidiTrackImage& track = image.track().on(0, 0, 60, 100).off(384, 0, 60);  // two seconds
            if (ends) track.end(0);
        }
        const std::string path = dir_.file(std::string(c.name) + ".mid");
        testsig::write_bytes(path, image.bytes());
        // The file opens only when both tracks end properly.
        const bool opens = c.firstEnds && c.secondEnds;
        try {
            auto child = Open(path);
            EXPECT_TRUE(opens) << c.name;
            EXPECT_EQ(child->LengthMs(), 2000u) << c.name;
        } catch (const char* text) {
            EXPECT_FALSE(opens) << c.name;
            EXPECT_STREQ(text, "MIDI file too short") << c.name;
        }
    }
    EXPECT_EQ(flags_.MidiWindowCount, 0);
}

TEST_F(MidiChildTest, ATickMarkEveryTwentyStepsUpToFortySecondsThenEveryTwoHundred) {
    struct Case {
        uint32_t lengthMs;
        int tickInterval;
        int maximum;
    };
    // The maximum is the length over 50, truncated: 39999 gives 799 and 40000 gives 800. The tick
    // interval jumps from 20 to 200 at 40 seconds.
    for (const Case& c : {Case{39999, 20, 799}, Case{40000, 200, 800}}) {
        auto child = Song(c.lengthMs, {});
        EXPECT_EQ(child->TrackBar1()->tickInterval(), c.tickInterval) << c.lengthMs;
        EXPECT_EQ(child->TrackBar1()->maximum(), c.maximum) << c.lengthMs;
    }
}

// Names and numbering of results: the document save tests.
TEST_F(MidiChildTest, AResultMeasuresItsLengthAndCountsAsAMidiWindow) {
    // Two results with the same name are separate windows, and both are counted.
    TMIDIChild first(host_, Services(), QStringLiteral("take"), Result());
    TMIDIChild second(host_, Services(), QStringLiteral("take"), Result());
    EXPECT_EQ(first.LengthMs(), 1000u);  // 240 ticks at 120 a quarter and half a second a quarter
    EXPECT_EQ(flags_.MidiWindowCount, 2);
}

TEST_F(MidiChildTest, TheVirtualOutputGetsTheNotesAtTheirTimes) {
    const std::string path = SongFile("timed.mid", {{0, 60}, {250, 62}, {500, 64}, {750, 65}}, 1000);
    auto child = Open(path);
    // The clock is read before Play, so each expected send time is this start plus the note's time
    // in the file.
    const uint32_t start = devices_.clock.Now();
    child->PlayButton()->click();
    EXPECT_TRUE(ShowsPlaying(*child));
    // Runs every pending timer, so the whole song goes out before the records are read.
    ASSERT_TRUE(devices_.timers.RunUntilIdle());
    std::vector<std::pair<uint32_t, uint8_t>> expected;
    // The expected times come from a separate reading of the file, in seconds rounded to whole
    // milliseconds.
    for (const testsig::MidiNote& note : testsig::midi_notes(path))
        expected.emplace_back(start + static_cast<uint32_t>(std::lround(note.seconds * 1000)), note.key);
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_EQ(NoteOns(), expected);
}

TEST_F(MidiChildTest, TicksShowThePlayPositionInSecondsAndOnTheTrackBar) {
    auto child = Song();
    child->PlayButton()->click();
    EXPECT_EQ(ticker_.Count(), 1);
    devices_.timers.Advance(1234);
    // 1234 ms shows as 1.23 on the label and as 1234 / 50 = 24 on the track bar.
    Tick();
    EXPECT_EQ(child->PosLabel()->text(), QStringLiteral("1.23"));
    EXPECT_EQ(child->TrackBar1()->value(), 24);
    EXPECT_EQ(child->PositionMs(), 1234u);
    // The program's own moves of the track bar do not seek.
    EXPECT_EQ(player_.GetPosition(), 1234u);
}

TEST_F(MidiChildTest, APositionChosenWhileStoppedIsWherePlayStarts) {
    auto child = Song();
    // Step 20 of 40 on a 2000 ms song is 20 × 2000 / 40 = 1000 ms.
    child->TrackBar1()->setValue(20);  // of 40 steps
    EXPECT_EQ(child->PositionMs(), 1000u);
    EXPECT_EQ(child->PosLabel()->text(), QStringLiteral("1.00"));
    const uint32_t start = devices_.clock.Now();
    child->PlayButton()->click();
    EXPECT_EQ(player_.GetPosition(), 1000u);
    ASSERT_TRUE(devices_.timers.RunUntilIdle());
    // Nothing of the beginning sounds; the notes from there on keep their times.
    EXPECT_EQ(NoteOns(), (std::vector<std::pair<uint32_t, uint8_t>>{{start, 64}, {start + 500, 65}}));
}

TEST_F(MidiChildTest, AStepOfTheTrackBarIsTheLengthTimesTheStepOverTheMaximumTruncated) {
    struct Case {
        uint32_t lengthMs;
        int step;
        uint32_t positionMs;
    };
    // 1479 × 17 / 29, 1144 × 15 / 22 and 3000000 × 30022 / 60000 are whole
    // numbers that a share of the maximum taken first misses by one; the
    // last product needs more than 32 bits.
    for (const Case& c : {Case{1479, 17, 867}, Case{1144, 15, 780}, Case{2000, 20, 1000}, Case{1479, 29, 1479},
                          Case{1479, 1, 51}, Case{2000001, 39999, 1999950}, Case{3000000, 30022, 1501100}}) {
        // A 1479 ms song has a maximum of 29, so step 1 is 1479 / 29 = 51 ms and step 29 is the
        // full length.
        auto child = Song(c.lengthMs, {});
        ASSERT_EQ(child->LengthMs(), c.lengthMs);
        child->TrackBar1()->setValue(c.step);
        EXPECT_EQ(child->PositionMs(), c.positionMs) << c.lengthMs << " at " << c.step;
    }
}

TEST_F(MidiChildTest, APositionChosenWhilePausedIsWherePlayGoesOn) {
    auto child = Song();
    child->PlayButton()->click();
    devices_.timers.Advance(300);
    // Pausing stops the ticker, so the window gets no ticks until Play.
    child->PauseButton()->click();
    EXPECT_TRUE(child->PausedNow());
    EXPECT_EQ(ticker_.Count(), 0);
    // Step 30 of 40 is 1500 ms, and Play resumes from there, not from the 300 ms where play
    // paused.
    child->TrackBar1()->setValue(30);
    child->PlayButton()->click();
    EXPECT_EQ(player_.GetPosition(), 1500u);
    EXPECT_EQ(child->PosLabel()->text(), QStringLiteral("1.50"));
    EXPECT_TRUE(ShowsPlaying(*child));
}

TEST_F(MidiChildTest, PlayInASecondWindowStopsTheFirstWhichKeepsItsPosition) {
    auto first = Song();
    auto second = Song();
    first->PlayButton()->click();
    devices_.timers.Advance(300);
    Tick();
    // Only after Deliver does the first window learn that it lost the player; from then on, ticks
    // move only the owner's label.
    second->PlayButton()->click();
    Deliver();
    EXPECT_TRUE(ShowsStopped(*first));
    EXPECT_FALSE(first->Playing());
    EXPECT_FALSE(first->OwnsPlayer());
    EXPECT_EQ(first->PosLabel()->text(), QStringLiteral("0.30"));
    EXPECT_TRUE(ShowsPlaying(*second));
    EXPECT_TRUE(second->OwnsPlayer());
    devices_.timers.Advance(100);
    Tick();
    EXPECT_EQ(first->PosLabel()->text(), QStringLiteral("0.30"));
    EXPECT_EQ(second->PosLabel()->text(), QStringLiteral("0.10"));
    // The first window's next Play loads its image again, at its position.
    first->PlayButton()->click();
    Deliver();
    EXPECT_TRUE(first->OwnsPlayer());
    EXPECT_EQ(player_.GetPosition(), 300u);
    EXPECT_TRUE(ShowsStopped(*second));
}

TEST_F(MidiChildTest, ASongOfManyTempoChangesShowsItsExactLengthUpToItsEnd) {
    const testsig::TempoSong song = testsig::ManyTempoSong(479, 1000);
    const std::string path = dir_.file("ritardando.mid");
    testsig::write_bytes(path, song.image.bytes());
    auto child = Open(path);
    const uint32_t length = song.Ms(song.endTick);
    ASSERT_EQ(child->LengthMs(), length);
    // The track bar maximum follows the exact length, 50 ms a step, even across many tempo
    // changes.
    EXPECT_EQ(child->TrackBar1()->maximum(), int(length / 50));
    const uint32_t start = devices_.clock.Now();
    child->PlayButton()->click();
    // Just before the end the position and the track bar stand at the end's
    // time, and the last note went out at its own.
    devices_.timers.Advance(length - 1);
    // One millisecond before the end, the song has not ended yet, so the position and label still
    // show length - 1 rather than returning to zero.
    Tick();
    EXPECT_EQ(child->PositionMs(), length - 1);
    EXPECT_EQ(child->PosLabel()->text(), QString::asprintf("%0.2lf", (length - 1) * 0.001));
    EXPECT_EQ(child->TrackBar1()->value(), int((length - 1) / 50));
    const auto notes = NoteOns();
    ASSERT_EQ(notes.size(), 1000u);
    const testsig::TimedEvent& last = song.notes[song.notes.size() - 2];
    EXPECT_EQ(notes.back(), (std::pair<uint32_t, uint8_t>{start + song.Ms(last.tick), last.bytes[1]}));
}

TEST_F(MidiChildTest, TheEndOfTheSongBringsThePositionBackToZero) {
    auto child = Song();
    child->PlayButton()->click();
    devices_.timers.Advance(1200);
    Tick();
    // Running every timer lets the song reach its end, and Deliver brings the end notice to the
    // window.
    ASSERT_TRUE(devices_.timers.RunUntilIdle());
    Deliver();
    EXPECT_EQ(child->PosLabel()->text(), QStringLiteral("0.00"));
    EXPECT_EQ(child->TrackBar1()->value(), 0);
    EXPECT_TRUE(ShowsStopped(*child));
    // Reaching the end keeps the player with the window but stops the ticker.
    EXPECT_TRUE(child->OwnsPlayer());
    EXPECT_EQ(ticker_.Count(), 0);
    // Played again, it starts from the beginning.
    child->PlayButton()->click();
    EXPECT_EQ(player_.GetPosition(), 0u);
    EXPECT_EQ(player_.GetState(), TWinMidi::Playing);
}

TEST_F(MidiChildTest, SpaceTogglesBetweenPlayingAndPaused) {
    auto child = Song();
    child->show();
    // Space plays from stopped, pauses while playing and resumes while paused.
    QTest::keyClick(child.get(), Qt::Key_Space);
    EXPECT_TRUE(child->Playing());
    QTest::keyClick(child.get(), Qt::Key_Space);
    EXPECT_TRUE(child->PausedNow());
    EXPECT_EQ(player_.GetState(), TWinMidi::Paused);
    QTest::keyClick(child.get(), Qt::Key_Space);
    EXPECT_TRUE(child->Playing());
    EXPECT_EQ(player_.GetState(), TWinMidi::Playing);
}

TEST_F(MidiChildTest, StopReturnsToZeroAndKeepsThePlayer) {
    auto child = Song();
    child->PlayButton()->click();
    devices_.timers.Advance(700);
    child->StopButton()->click();
    EXPECT_TRUE(ShowsStopped(*child));
    EXPECT_EQ(child->PosLabel()->text(), QStringLiteral("0.00"));
    // Stop keeps the song loaded in the player but closes the output device.
    EXPECT_EQ(player_.GetState(), TWinMidi::Loaded);
    EXPECT_TRUE(child->OwnsPlayer());
    EXPECT_EQ(ticker_.Count(), 0);
    EXPECT_EQ(devices_.midiOut.OpenDevices(), 0);
}

TEST_F(MidiChildTest, AnEndThatArrivesAfterAnotherWindowTookThePlayerLeavesThatWindowPlaying) {
    // A 200 ms song whose end is queued before the second window takes the player.
    auto first = Song(200, {{0, 60}});
    auto second = Song();
    first->PlayButton()->click();
    ASSERT_TRUE(devices_.timers.RunUntilIdle());  // the first song's end is on its way
    second->PlayButton()->click();
    devices_.timers.Advance(400);
    // The queued end reaches the first window late: it stops that window without touching the
    // second's playback, which is at 400 ms.
    Deliver();
    EXPECT_TRUE(ShowsStopped(*first));
    EXPECT_EQ(player_.GetState(), TWinMidi::Playing);
    EXPECT_EQ(player_.GetPosition(), 400u);
    EXPECT_TRUE(ShowsPlaying(*second));
    EXPECT_EQ(ticker_.Count(), 1);
    Tick();
    EXPECT_EQ(second->PosLabel()->text(), QStringLiteral("0.40"));
}

TEST_F(MidiChildTest, PauseOrStopInAWindowThatLostThePlayerLeavesTheOwnerPlaying) {
    // Runs once with Pause and once with Stop on the window that has lost the player.
    for (const bool pause : {true, false}) {
        auto first = Song();
        auto second = Song();
        first->PlayButton()->click();
        devices_.timers.Advance(100);
        second->PlayButton()->click();  // the first window is not told yet
        devices_.timers.Advance(600);
        (pause ? first->PauseButton() : first->StopButton())->click();
        EXPECT_EQ(player_.GetState(), TWinMidi::Playing) << pause;
        EXPECT_EQ(player_.GetPosition(), 600u) << pause;
        EXPECT_TRUE(second->OwnsPlayer());
        EXPECT_EQ(ticker_.Count(), 1);
        Deliver();
        EXPECT_TRUE(ShowsStopped(*first));
        EXPECT_TRUE(ShowsPlaying(*second));
        // Stops the second window so the next pass starts with the player loaded and the ticker
        // idle.
        second->StopButton()->click();
    }
}

TEST_F(MidiChildTest, AWindowThatTookThePlayerBackBeforeItWasToldItLostItPlaysOn) {
    auto first = Song();
    auto second = Song();
    first->PlayButton()->click();
    second->PlayButton()->click();  // the first window is not told yet
    // Pause and Play let the first window take the player back before any notice arrives, so the
    // stale notice of losing it must be ignored.
    first->PauseButton()->click();
    first->PlayButton()->click();
    Deliver();
    EXPECT_TRUE(first->OwnsPlayer());
    EXPECT_TRUE(ShowsPlaying(*first));
    EXPECT_TRUE(ShowsStopped(*second));
    EXPECT_EQ(player_.GetState(), TWinMidi::Playing);
    EXPECT_EQ(ticker_.Count(), 1);
}

TEST_F(MidiChildTest, ATickOnItsWayWhenAnotherWindowTookThePlayerShowsNothingOfThatWindow) {
    auto first = Song();
    auto second = Song();
    first->PlayButton()->click();
    devices_.timers.Advance(500);
    Tick();
    // A tick is posted for the first window but not delivered before the second takes the player.
    ticker_.Timer1Timer();  // on its way to the first window
    second->PlayButton()->click();
    devices_.timers.Advance(300);
    Deliver();
    // The late tick must not show the second window's 300 ms on the first window.
    EXPECT_EQ(first->PosLabel()->text(), QStringLiteral("0.50"));
    EXPECT_EQ(first->PositionMs(), 500u);
}

TEST_F(MidiChildTest, AnEndOfAnEarlierPlaybackLeavesTheWindowsNewPlaybackAlone) {
    auto child = Song(300, {{0, 60}});
    child->PlayButton()->click();
    ASSERT_TRUE(devices_.timers.RunUntilIdle());  // the end is on its way
    // Stop and a seek come after the end notice of the first playback was posted but before it
    // arrives.
    child->StopButton()->click();
    // On a 300 ms song, the maximum is 6, so step 2 is 100 ms.
    child->TrackBar1()->setValue(2);
    child->PlayButton()->click();
    Deliver();
    EXPECT_TRUE(ShowsPlaying(*child));
    EXPECT_EQ(player_.GetState(), TWinMidi::Playing);
    EXPECT_EQ(player_.GetPosition(), 100u);
    EXPECT_EQ(ticker_.Count(), 1);
}

TEST_F(MidiChildTest, AWindowClosedWhilePlayingPausedOrStoppedLetsThePlayerGo) {
    enum class Left { Playing, Paused, Stopped };
    for (const Left left : {Left::Playing, Left::Paused, Left::Stopped}) {
        // Ownership passes to the QPointer, which becomes null once the window is deleted.
        QPointer<TMIDIChild> child(Song().release());
        child->PlayButton()->click();
        devices_.timers.Advance(200);
        if (left == Left::Paused) child->PauseButton()->click();
        if (left == Left::Stopped) child->StopButton()->click();
        EXPECT_TRUE(child->close());
        // Closing in any of the three states releases the player, empties it, closes the device
        // and stops the ticker.
        EXPECT_EQ(player_.Owner(), 0u);
        EXPECT_EQ(player_.GetState(), TWinMidi::Empty);
        EXPECT_EQ(devices_.midiOut.OpenDevices(), 0);
        EXPECT_EQ(ticker_.Count(), 0);
        EXPECT_EQ(flags_.MidiWindowCount, 0);
        // Deletion runs only when deferred deletes are processed, so the window is still alive
        // until this line.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(child.isNull());
        Deliver();  // nothing is told to anyone
        EXPECT_TRUE(devices_.notify.TakeAll().empty());
    }
}

TEST_F(MidiChildTest, ClosingAWindowThatDoesNotOwnThePlayerLeavesTheOwnerPlaying) {
    auto owner = Song();
    QPointer<TMIDIChild> other(Song().release());
    other->PlayButton()->click();
    owner->PlayButton()->click();
    Deliver();
    // Closing a window that does not own the player changes nothing for the owner; only the count
    // drops.
    EXPECT_TRUE(other->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(player_.GetState(), TWinMidi::Playing);
    EXPECT_TRUE(owner->OwnsPlayer());
    EXPECT_EQ(flags_.MidiWindowCount, 1);
}

// Cued, it sounds nothing until the main window starts it.
TEST_F(MidiChildTest, SyncPlayPreparationLeavesTheWindowPausedAtZeroWithTheDeviceOpen) {
    auto child = Song();
    // The window is cued paused at zero with the device open, so the main window can start it
    // without delay.
    child->PrepareSyncPlay();
    EXPECT_TRUE(child->PausedNow());
    EXPECT_EQ(player_.GetState(), TWinMidi::Paused);
    EXPECT_EQ(player_.GetPosition(), 0u);
    EXPECT_EQ(devices_.midiOut.OpenDevices(), 1);
    // A whole second passes without a note, because a cued window waits.
    devices_.timers.Advance(1000);
    EXPECT_TRUE(NoteOns().empty());
    child->PlayButton()->click();
    devices_.timers.Advance(100);
    // Cueing again while playing goes back to zero, paused.
    child->PrepareSyncPlay();
    EXPECT_TRUE(child->PausedNow());
    EXPECT_EQ(player_.GetPosition(), 0u);
}

TEST_F(MidiChildTest, AFailedStartIsShownAndTheWindowStaysStopped) {
    auto child = Song();
    // Every open of the device fails from here until the failure is cleared.
    devices_.midiOut.FailOpens(MMSYSERR_ALLOCATED);
    child->PlayButton()->click();
    // The failed Play shows exactly one message, and the window neither plays nor takes the
    // player.
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].first, QStringLiteral("Error Playing MIDI"));
    EXPECT_FALSE(messages_.shown[0].second.isEmpty());
    EXPECT_TRUE(ShowsStopped(*child));
    EXPECT_FALSE(child->OwnsPlayer());
    devices_.midiOut.FailOpens(MMSYSERR_NOERROR);
    child->PlayButton()->click();
    EXPECT_TRUE(ShowsPlaying(*child));
}

// The sound server goes during play: the play ends at the next event with
// one message in the device's own words, the window stops, and Play plays
// again once the device is back.
TEST_F(MidiChildTest, ADeviceLostDuringPlayStopsTheWindowWithOneMessageAndPlayPlaysAgain) {
    auto child = Song();
    child->PlayButton()->click();
    devices_.timers.Advance(600);
    Tick();
    ASSERT_TRUE(ShowsPlaying(*child));
    // The open device is lost with this text, which must reach the message box unchanged.
    devices_.midiOut.LoseOpenDevices("Software Synthesizer: The audio device error: Input/output error");
    devices_.timers.Advance(500);
    Deliver();
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].first, QStringLiteral("Error Playing MIDI"));
    EXPECT_EQ(messages_.shown[0].second, QStringLiteral("Software Synthesizer: The audio device error: Input/output error"));
    EXPECT_TRUE(ShowsStopped(*child));
    // The lost play ends like a stop: the position is zero and the device is closed.
    EXPECT_EQ(child->PositionMs(), 0u);
    EXPECT_EQ(devices_.midiOut.OpenDevices(), 0);
    // A later tick and delivery must not show the message a second time.
    Tick();
    Deliver();
    EXPECT_EQ(messages_.shown.size(), 1u);
    // Clears the records so that NoteOns counts only the replay.
    devices_.midiOut.ClearRecords();
    child->PlayButton()->click();
    EXPECT_TRUE(ShowsPlaying(*child));
    // 2100 ms passes the 2000 ms end, so all four notes sound and the window stops by itself.
    devices_.timers.Advance(2100);
    Deliver();
    EXPECT_EQ(NoteOns().size(), 4u);
    EXPECT_TRUE(ShowsStopped(*child));
    EXPECT_EQ(messages_.shown.size(), 1u);
}

TEST_F(MidiChildTest, SaveAsWritesTheImageByteForByte) {
    const std::string path = SongFile("source.mid", kFourNotes, 2000);
    const std::string copy = dir_.file("copy.mid");
    {
        auto child = Open(path);
        // Save As moves the file name and title to the copy, but the display name keeps the opened
        // path.
        EXPECT_TRUE(child->Save(q(copy)));
        EXPECT_EQ(child->Saved, 1);
        EXPECT_EQ(child->FileName, q(copy));
        EXPECT_EQ(child->windowTitle(), q(copy));
        EXPECT_EQ(child->DisplayName, q(path));
        EXPECT_TRUE(messages_.shown.empty());
    }
    EXPECT_EQ(testsig::read_bytes(copy), testsig::read_bytes(path));
    TMIDIChild result(host_, Services(), QStringLiteral("take"), Result());
    const std::string saved = dir_.file("take.mid");
    EXPECT_TRUE(result.Save(q(saved)));
    // A result is saved as its in-memory image, byte for byte.
    hmb& image = result.Data().image();
    EXPECT_EQ(testsig::read_bytes(saved), std::vector<uint8_t>(image.buf(), image.buf() + image.size()));
    EXPECT_EQ(result.Saved, 1);
    // The folder holds exactly the three files, so no other file is left behind by either save.
    EXPECT_EQ(dir_.entries(), (std::set<std::string>{"source.mid", "copy.mid", "take.mid"}));
}

// Root writes into any folder: the save runs as nobody then, in a folder of
// root's that every user may enter. The window is made before, and the save
// is checked in the child; the file afterwards.
TEST_F(MidiChildTest, ASaveIntoAReadOnlyFolderKeepsTheFileThere) {
    testsig::TempDir open(testsig::TempReach::every_user);
    const std::string path = open.file("locked.mid");
    testsig::write_bytes(path, TimedSong({{0, 60}}, 150));
    const auto before = testsig::read_bytes(path);
    // Mode 0555 makes the folder readable and enterable by everyone but writable by nobody except
    // root.
    ASSERT_EQ(::chmod(open.path().c_str(), 0555), 0);
    TMIDIChild child(host_, Services(), QStringLiteral("take"), Result());
    // The save runs in a child process as nobody. The failed save returns false and leaves the
    // window unsaved.
    testsig::check_in_child(
        [&] {
            EXPECT_FALSE(child.Save(q(path)));
            EXPECT_EQ(child.Saved, 0);
        },
        testsig::checks_run_as_nobody());
    ::chmod(open.path().c_str(), 0755);
    // The failed save must leave the file's earlier bytes in place.
    EXPECT_EQ(testsig::read_bytes(path), before);
}

