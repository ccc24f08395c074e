// The shared MIDI player on virtual devices and a hand-driven clock: who owns
// it, what each window is told, and which windows the ticker serves.
#include "app/player/kuvo_midi_out.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/doubles/virtual_midi_services.h"
#include "support/midi_song.h"

namespace {

constexpr NotifyWindow kA = 11;
constexpr NotifyWindow kB = 12;

// Records the windows entered, in slot order, as the real ticker would hold them.
struct RecordingTicker final : PlayTicker {
    // Accepts every window and keeps duplicates, so a test can see a window entered twice.
    bool RegisterWindow(NotifyWindow window) override {
        entered.push_back(window);
        return true;
    }
    // Removes only the first matching entry and refuses a window not entered, so a second
    // Unregister of the same window answers false.
    bool UnregisterWindow(NotifyWindow window) override {
        const auto found = std::find(entered.begin(), entered.end(), window);
        if (found == entered.end()) return false;
        entered.erase(found);
        return true;
    }
    std::vector<NotifyWindow> entered;
};

// Copies the bytes into a player image; the size is narrowed to int32_t for append.
hmb ImageOf(const std::vector<uint8_t>& bytes) {
    hmb image;
    image.append(bytes.data(), static_cast<int32_t>(bytes.size()));
    return image;
}

class KuvoMidiOutTest : public ::testing::Test {
protected:
    // Drains the notify queue, so each call sees only what was posted since the last one.
    std::vector<PostedMessage> Notices() { return devices_.notify.TakeAll(); }
    uintptr_t Sender() const { return reinterpret_cast<uintptr_t>(&player_); }
    // Keys of note-ons with velocity above zero on any channel, in the order sent; a note-on with
    // velocity 0 counts as a note-off and is skipped.
    std::vector<uint8_t> NoteOnKeys() {
        std::vector<uint8_t> keys;
        for (const MidiRecord& record : devices_.midiOut.Records())
            if (record.kind == MidiRecord::Short && (record.bytes[0] & 0xF0) == 0x90 && record.bytes[2] > 0)
                keys.push_back(record.bytes[1]);
        return keys;
    }

    VirtualMidiServices devices_{{"Synth One", "Synth Two"}};
    RecordingTicker ticker_;
    KuvoMidiOut player_{devices_.services(), ticker_};
    // Keys 60, 62 and 64 at positions 0, 500 and 1000, the song ending at 1500; the later-start
    // tests rely on these spacings.
    hmb song_ = ImageOf(testsig::TimedSong({{0, 60}, {500, 62}, {1000, 64}}, 1500));
};

}  // namespace

TEST_F(KuvoMidiOutTest, ASecondWindowTakesThePlayerAndTheFirstIsToldSo) {
    player_.Play(kA, song_);
    EXPECT_EQ(player_.Owner(), kA);
    EXPECT_EQ(ticker_.entered, std::vector<NotifyWindow>{kA});
    EXPECT_TRUE(Notices().empty());
    // Taking the player from kA leaves only kB on the ticker and tells kA with one WM_PLAYSTOPPED,
    // lParam 0.
    player_.Play(kB, song_);
    EXPECT_EQ(player_.Owner(), kB);
    EXPECT_EQ(player_.GetState(), TWinMidi::Playing);
    EXPECT_EQ(ticker_.entered, std::vector<NotifyWindow>{kB});
    const auto notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].window, kA);
    EXPECT_EQ(notices[0].message, WM_PLAYSTOPPED);
    EXPECT_EQ(notices[0].wParam, Sender());
    EXPECT_EQ(notices[0].lParam, 0u);
}

TEST_F(KuvoMidiOutTest, TheEndOfTheSongReachesTheOwnerWhichStaysEntered) {
    player_.Play(kA, song_);
    // Runs the virtual timers until nothing is pending, that is to the end of the 1500-long song.
    ASSERT_TRUE(devices_.timers.RunUntilIdle());
    const auto notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].window, kA);
    EXPECT_EQ(notices[0].message, WM_PLAYEND);
    EXPECT_EQ(notices[0].wParam, Sender());
    EXPECT_EQ(notices[0].lParam, 0u);
    // The end of play leaves the owner in place and on the ticker; only Unregister takes it off.
    EXPECT_EQ(player_.Owner(), kA);
    EXPECT_EQ(ticker_.entered, std::vector<NotifyWindow>{kA});
    player_.Unregister(kA);
    EXPECT_TRUE(ticker_.entered.empty());
}

TEST_F(KuvoMidiOutTest, ReleasingWithNothingLoadedPostsNothing) {
    // Nothing is loaded and window 0 owns nothing, so no notice goes out even with true.
    player_.Release(0, true);
    EXPECT_TRUE(Notices().empty());
    player_.Play(kA, song_);
    player_.Release(kB, true);  // not the owner
    EXPECT_EQ(player_.Owner(), kA);
    EXPECT_EQ(player_.GetState(), TWinMidi::Playing);
    // With false the owner is not told; the image is dropped, the device closed and the ticker
    // slot freed.
    player_.Release(kA, false);
    EXPECT_EQ(player_.Owner(), 0u);
    EXPECT_EQ(player_.GetState(), TWinMidi::Empty);
    EXPECT_TRUE(ticker_.entered.empty());
    EXPECT_EQ(devices_.midiOut.OpenDevices(), 0);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(KuvoMidiOutTest, OnlyTheOwnerMovesStopsPausesOrResumesThePlayer) {
    player_.Play(kA, song_);
    // The virtual clock moves 300 and the position follows it exactly.
    devices_.timers.Advance(300);
    EXPECT_FALSE(player_.Seek(kB, 0));
    EXPECT_FALSE(player_.Pause(kB));
    EXPECT_FALSE(player_.Stop(kB));
    EXPECT_FALSE(player_.Resume(kB));
    EXPECT_FALSE(player_.Seek(0, 0));
    EXPECT_EQ(player_.GetState(), TWinMidi::Playing);
    EXPECT_EQ(player_.GetPosition(), 300u);
    EXPECT_EQ(ticker_.entered, std::vector<NotifyWindow>{kA});
    // The owner may seek anywhere in the song, and the position reads the target at once.
    EXPECT_TRUE(player_.Seek(kA, 900));
    EXPECT_EQ(player_.GetPosition(), 900u);
}

TEST_F(KuvoMidiOutTest, PauseAndStopTakeTheOwnerOffTheTickerAndResumeGoesOnWhereItStood) {
    player_.Play(kA, song_);
    devices_.timers.Advance(700);
    EXPECT_EQ(player_.GetPosition(), 700u);
    // Stop differs from Release: the owner and the image stay, and only the state drops to Loaded.
    EXPECT_TRUE(player_.Stop(kA));
    EXPECT_TRUE(ticker_.entered.empty());
    EXPECT_EQ(player_.GetState(), TWinMidi::Loaded);
    EXPECT_EQ(player_.Owner(), kA);
    // Resume from Loaded re-enters the ticker and keeps the position of 700 rather than rewinding.
    EXPECT_TRUE(player_.Resume(kA));
    EXPECT_EQ(ticker_.entered, std::vector<NotifyWindow>{kA});
    EXPECT_EQ(player_.GetPosition(), 700u);
    EXPECT_TRUE(player_.Pause(kA));
    EXPECT_TRUE(ticker_.entered.empty());
    EXPECT_EQ(player_.GetState(), TWinMidi::Paused);
}

TEST_F(KuvoMidiOutTest, AStartFurtherOnSoundsNothingOfTheBeginning) {
    // Started at 1000: the notes at 0 and 500 are skipped, not sounded quickly, and the one at
    // 1000 still sounds.
    player_.Play(kA, song_, 1000);
    EXPECT_EQ(player_.GetPosition(), 1000u);
    ASSERT_TRUE(devices_.timers.RunUntilIdle());
    EXPECT_EQ(NoteOnKeys(), std::vector<uint8_t>{64});
}

TEST_F(KuvoMidiOutTest, AFailedStartLeavesTheImageLoadedWithoutOwnerUntilTheNextPlay) {
    // Every later device open fails with MMSYSERR_ALLOCATED until set back to MMSYSERR_NOERROR.
    devices_.midiOut.FailOpens(MMSYSERR_ALLOCATED);
    try {
        player_.Play(kA, song_);
        ADD_FAILURE() << "played";
    } catch (const char* text) {
        EXPECT_NE(std::string(text), "");
    }
    EXPECT_EQ(player_.GetState(), TWinMidi::Loaded);
    // The image was loaded before the open failed, so it stays, but no window holds the player.
    EXPECT_EQ(player_.Owner(), 0u);
    EXPECT_TRUE(ticker_.entered.empty());
    devices_.midiOut.FailOpens(MMSYSERR_NOERROR);
    player_.Play(kB, song_);
    EXPECT_EQ(player_.Owner(), kB);
    // kA never became the owner, so kB's Play tells no one.
    EXPECT_TRUE(Notices().empty());
}

TEST_F(KuvoMidiOutTest, ARefusedResumeHoldsNoSlotOfTheTicker) {
    player_.Play(kA, song_);
    // A refused Resume must not enter kA a second time; RecordingTicker would show the duplicate.
    EXPECT_FALSE(player_.Resume(kA));  // already playing
    EXPECT_EQ(ticker_.entered, std::vector<NotifyWindow>{kA});
}

TEST_F(KuvoMidiOutTest, ABadImageThrowsTheSequencersText) {
    hmb junk = ImageOf({'n', 'o', 't', ' ', 'M', 'I', 'D', 'I'});
    try {
        player_.Play(kA, junk);
        ADD_FAILURE() << "played";
    } catch (const char* text) {
        // The text comes from parsing the image and is thrown before any window becomes owner.
        EXPECT_STREQ(text, "Invalid MIDI file.");
    }
    EXPECT_EQ(player_.Owner(), 0u);
}

TEST_F(KuvoMidiOutTest, SelectingTheDeviceInUseDoesNothingAndOneBeyondTheListThrows) {
    player_.Play(kA, song_);
    const size_t records = devices_.midiOut.Records().size();
    player_.SelectDevice(0);
    EXPECT_EQ(devices_.midiOut.Records().size(), records);
    EXPECT_EQ(player_.GetState(), TWinMidi::Playing);
    try {
        // Index 3 is out of range here; the throw leaves the selection at 0.
        player_.SelectDevice(3);
        ADD_FAILURE() << "selected";
    } catch (const char* text) {
        EXPECT_STREQ(text, "This MIDI device does not exist");
    }
    EXPECT_EQ(player_.SelectedDevice(), 0u);
    player_.SelectDevice(2);
    EXPECT_EQ(player_.SelectedDevice(), 2u);
    EXPECT_EQ(player_.GetState(), TWinMidi::Playing);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(KuvoMidiOutTest, ADeviceThatFailsAfterTheChangeEndsTheOwnersPlayFirst) {
    player_.Play(kA, song_);
    // Opens fail only from here, so the first Play got its device and the change is what fails.
    devices_.midiOut.FailOpens(MMSYSERR_ALLOCATED);
    try {
        player_.SelectDevice(2);
        ADD_FAILURE() << "selected";
    } catch (const char* text) {
        EXPECT_NE(std::string(text), "");
    }
    const auto notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].window, kA);
    // The owner hears WM_PLAYEND, not WM_PLAYSTOPPED, when the new device cannot be opened.
    EXPECT_EQ(notices[0].message, WM_PLAYEND);
    EXPECT_EQ(notices[0].wParam, Sender());
}

// Cued for a start together with a wave: the device is open and nothing
// sounds until the owner resumes, which starts where it was cued.
TEST_F(KuvoMidiOutTest, ACuedPlayerHoldsItsDeviceOpenAndSoundsNothingUntilResumed) {
    // The virtual device reports a latency of 23, which OutputLatencyMs must pass on while cued.
    devices_.midiOut.SetLatency(23);
    player_.Play(kB, song_);
    // Cue takes the player from kB as Play does, so kB gets WM_PLAYSTOPPED, but the state is
    // Paused and no ticker slot is taken.
    player_.Cue(kA, song_, 500);
    EXPECT_EQ(player_.Owner(), kA);
    EXPECT_EQ(player_.GetState(), TWinMidi::Paused);
    EXPECT_EQ(devices_.midiOut.OpenDevices(), 1);
    EXPECT_EQ(player_.OutputLatencyMs(), 23u);
    EXPECT_TRUE(ticker_.entered.empty());
    const auto notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].window, kB);
    EXPECT_EQ(notices[0].message, WM_PLAYSTOPPED);
    devices_.midiOut.ClearRecords();
    devices_.timers.Advance(2000);
    EXPECT_TRUE(NoteOnKeys().empty());
    ASSERT_TRUE(player_.Resume(kA));
    ASSERT_TRUE(devices_.timers.RunUntilIdle());
    // Resumed from 500: the note at 500 sounds, and the one at 0 does not.
    EXPECT_EQ(NoteOnKeys(), (std::vector<uint8_t>{62, 64}));
}

TEST_F(KuvoMidiOutTest, ACueThatCannotOpenTheDeviceThrowsAndLeavesNoOwner) {
    devices_.midiOut.FailOpens(MMSYSERR_NODRIVER);
    // A failed open in Cue leaves no owner, no open device and no latency to report.
    EXPECT_THROW(player_.Cue(kA, song_, 0), const char*);
    EXPECT_EQ(player_.Owner(), 0u);
    EXPECT_EQ(player_.OutputLatencyMs(), 0u);
    EXPECT_EQ(devices_.midiOut.OpenDevices(), 0);
}
