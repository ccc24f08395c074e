// The sequencer with its timer callbacks on another thread: the control calls
// and the callbacks never run side by side, and playback always comes to its
// end. Run under ThreadSanitizer as well.
#include "devices/win_midi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/multimedia/notify_post.h"
#include "platform/multimedia/thread_timer_service.h"
#include "platform/virtual/virtual_midi_out.h"
#include "support/doubles/virtual_midi_services.h"
#include "support/midi_image.h"

using testsig::MidiImage;

namespace {

// SetNotify takes these two; the end-of-play notice must carry kPlayEnd as its message, and the
// first test checks that its wParam is the player's address.
constexpr NotifyWindow kWindow = 7;
constexpr uint32_t kPlayEnd = 2026;

// At division 96 and 96000 us per quarter one tick is one millisecond.
std::vector<uint8_t> NoteRun(int notes, uint32_t spacing) {
    MidiImage image(96);
    auto& track = image.track().tempo(0, 96000).program(0, 0, 3).sysex(0, 0xF0, {0x41, 0x10, 0xF7});
    // The first note-on is at tick 0 and each later one comes spacing ticks after the previous
    // note-off, which has delta 0. Pitches cycle through 40..79, so each note-off matches its
    // note-on.
    for (int i = 0; i < notes; ++i) track.on(i == 0 ? 0 : spacing, 0, uint8_t(40 + i % 40), 100).off(0, 0, uint8_t(40 + i % 40));
    track.end(0);
    return image.bytes();
}

// 200 notes 5 ms apart end near 995 ms, so 2000 one-millisecond steps of the virtual timers reach
// the end of play.
TEST(WinMidiThreads, ControlCallsBesideVirtualCallbacksKeepExactTimes) {
    VirtualMidiServices mm({"Synth"});
    TWinMidi midi(mm.services());
    midi.SetNotify(kWindow, kPlayEnd);
    const std::vector<uint8_t> song = NoteRun(200, 5);
    ASSERT_TRUE(midi.Open(song.data(), uint32_t(song.size())));
    ASSERT_TRUE(midi.Play());

    std::atomic<bool> done{false};
    // Advance runs the timer callbacks on the thread that calls it, so this thread takes the part
    // of the timer thread.
    std::thread timer([&] {
        for (int step = 0; step < 2000; ++step) mm.timers.Advance(1);
        done = true;
    });
    uint32_t lastPosition = 0;
    while (!done) {
        const uint32_t position = midi.GetPosition();
        if (midi.GetState() == TWinMidi::Playing) {
            // A reading taken during play may be one below the last one, but never further back.
            EXPECT_GE(position + 1, lastPosition);
            lastPosition = position;
        }
        // While a song plays, Open is refused, and so is SelectDevice with index 5 when the only
        // device is "Synth".
        EXPECT_FALSE(midi.Open(song.data(), uint32_t(song.size())));
        EXPECT_FALSE(midi.SelectDevice(5));
        // These results are dropped; the calls are there only to overlap with the callbacks.
        midi.GetErrorText();
        midi.TicksToMs(100);
    }
    timer.join();

    // The end of play leaves the song loaded and posts exactly one notice.
    EXPECT_EQ(midi.GetState(), TWinMidi::Loaded);
    const auto notices = mm.notify.TakeAll();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].wParam, reinterpret_cast<uintptr_t>(&midi));
    // Every note went out exactly on its millisecond.
    int notesOn = 0;
    for (const MidiRecord& record : mm.midiOut.Records()) {
        if (record.kind == MidiRecord::Short && record.bytes[0] == 0x90) {
            // Records carry the virtual clock's time, so note n must be stamped 5n, e.g. the last
            // at 995.
            EXPECT_EQ(record.time, uint32_t(notesOn * 5));
            ++notesOn;
        }
    }
    EXPECT_EQ(notesOn, 200);
}

// Uses the system multimedia clock and a ThreadTimerService, so the callbacks run on a real timer
// thread; two output devices are offered.
struct RealTimers {
    RealTimers() : midiOut(SystemMultimediaClock(), {"Synth A", "Synth B"}) {}
    MidiServices services() { return MidiServices{SystemMultimediaClock(), timers, midiOut, notify}; }
    ThreadTimerService timers;
    VirtualMidiOutSystem midiOut;
    NotifyQueue notify;
};

TEST(WinMidiThreads, PlaysToTheEndOnTheTimerThreadWhilePolled) {
    RealTimers mm;
    TWinMidi midi(mm.services());
    midi.SetNotify(kWindow, kPlayEnd);
    const std::vector<uint8_t> song = NoteRun(60, 2);
    ASSERT_TRUE(midi.Open(song.data(), uint32_t(song.size())));
    ASSERT_TRUE(midi.Play());
    PostedMessage notice{};
    bool ended = false;
    // The deadline turns a missing end notice into a failure rather than a hang; 60 notes 2 ms
    // apart take about 120 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        midi.GetPosition();
        ended = mm.notify.Take(notice);
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(notice.message, kPlayEnd);
    EXPECT_EQ(midi.GetState(), TWinMidi::Loaded);
    // Nothing more arrives within 50 ms, and the end of play has closed every device.
    EXPECT_FALSE(mm.notify.WaitTake(notice, std::chrono::milliseconds(50)));
    EXPECT_EQ(mm.midiOut.OpenDevices(), 0);
}

// The device goes while the timer thread plays and the control thread polls:
// one end of play, and the failure taken once on the control thread.
TEST(WinMidiThreads, ADeviceLostOnTheTimerThreadEndsThePlayOnceWithItsFailure) {
    RealTimers mm;
    TWinMidi midi(mm.services());
    midi.SetNotify(kWindow, kPlayEnd);
    const std::vector<uint8_t> song = NoteRun(2000, 2);
    ASSERT_TRUE(midi.Open(song.data(), uint32_t(song.size())));
    ASSERT_TRUE(midi.Play());
    // 2000 notes 2 ms apart last about 4 s, so play is still running on the timer thread when the
    // devices are lost.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    mm.midiOut.LoseOpenDevices("gone");
    PostedMessage notice{};
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        midi.GetPosition();
        midi.GetErrorText();
        ended = mm.notify.Take(notice);
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(midi.GetState(), TWinMidi::Loaded);
    EXPECT_EQ(mm.midiOut.OpenDevices(), 0);
    // The failure text is handed out once; the second call gets an empty string.
    EXPECT_EQ(midi.TakeEndFailure(), "gone");
    EXPECT_EQ(midi.TakeEndFailure(), "");
    EXPECT_FALSE(mm.notify.WaitTake(notice, std::chrono::milliseconds(50)));
}

TEST(WinMidiThreads, AFinalPlayEndsAfterRandomControlOnTheTimerThread) {
    RealTimers mm;
    TWinMidi midi(mm.services());
    midi.SetNotify(kWindow, kPlayEnd);
    const std::vector<uint8_t> song = NoteRun(100, 1);
    ASSERT_TRUE(midi.Open(song.data(), uint32_t(song.size())));
    std::mt19937 random(5);
    // Seed 5 repeats the same mix of calls each run. Seeks reach tick 119, past the last note at
    // tick 99, and device indices reach 2 with only two devices offered.
    for (int round = 0; round < 300; ++round) {
        switch (random() % 6) {
        case 0: midi.Play(); break;
        case 1: midi.Pause(); break;
        case 2: midi.Stop(); break;
        case 3: midi.Seek(random() % 120); break;
        case 4: midi.SelectDevice(random() % 3); break;
        default: midi.GetPosition(); break;
        }
        if (random() % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(random() % 1500));
    }
    // Whatever happened, a final play ends by itself.
    midi.Stop();
    // TakeAll drops any notices from the random rounds, so WaitTake below sees only the end of
    // this final play.
    midi.Seek(0);
    mm.notify.TakeAll();
    ASSERT_TRUE(midi.Play());
    PostedMessage notice{};
    ASSERT_TRUE(mm.notify.WaitTake(notice, std::chrono::seconds(10)));
    EXPECT_EQ(midi.GetState(), TWinMidi::Loaded);
    EXPECT_EQ(mm.midiOut.OpenDevices(), 0);
    EXPECT_TRUE(midi.Close());
}

TEST(WinMidiThreads, DestroyingWhilePlayingOnTheTimerThreadLeavesNoDeviceOpen) {
    RealTimers mm;
    const std::vector<uint8_t> song = NoteRun(50, 1);
    std::mt19937 random(9);
    // Seed 9 makes the 40 destruction points, each up to 3 ms into play, the same on every run.
    for (int round = 0; round < 40; ++round) {
        auto midi = std::make_unique<TWinMidi>(mm.services());
        ASSERT_TRUE(midi->Open(song.data(), uint32_t(song.size())));
        ASSERT_TRUE(midi->Play());
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        midi.reset();
    }
    // Destroying a player at any of these points must leave no device open.
    EXPECT_EQ(mm.midiOut.OpenDevices(), 0);
}

}  // namespace
