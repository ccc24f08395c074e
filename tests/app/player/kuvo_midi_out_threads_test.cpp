// The shared MIDI player while the sequencer's timer thread plays: windows
// take it from each other beside the callbacks, and the end of play always
// reaches the owner. Run under ThreadSanitizer as well.
#include "app/player/kuvo_midi_out.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/multimedia/multimedia_clock.h"
#include "platform/multimedia/thread_timer_service.h"
#include "platform/virtual/virtual_midi_out.h"
#include "support/doubles/virtual_midi_services.h"
#include "support/midi_song.h"

namespace {

constexpr NotifyWindow kA = 21;
constexpr NotifyWindow kB = 22;

struct CountingTicker final : PlayTicker {
    bool RegisterWindow(NotifyWindow) override { return ++entered, true; }
    // Refuses below zero, so an unmatched Unregister shows as false rather than as a negative
    // count.
    bool UnregisterWindow(NotifyWindow) override { return entered > 0 ? (--entered, true) : false; }
    int entered = 0;  // the GUI thread's alone
};

hmb ImageOf(const std::vector<uint8_t>& bytes) {
    hmb image;
    image.append(bytes.data(), static_cast<int32_t>(bytes.size()));
    return image;
}

// Count notes spacing apart from 0, keys cycling through 40 to 79; NotesEvery(3, 60) ends at 177,
// inside the 200-long song.
std::vector<testsig::SongNote> NotesEvery(uint32_t spacing, int count) {
    std::vector<testsig::SongNote> notes;
    for (int i = 0; i < count; ++i) notes.push_back({uint32_t(i) * spacing, uint8_t(40 + i % 40)});
    return notes;
}

}  // namespace

TEST(KuvoMidiOutThreads, WindowsTakeThePlayerBesideTheTimerCallbacks) {
    VirtualMidiServices devices({"Synth"});
    CountingTicker ticker;
    KuvoMidiOut player(devices.services(), ticker);
    hmb song = ImageOf(testsig::TimedSong(NotesEvery(3, 60), 200));

    std::atomic<bool> done{false};
    // The clock is driven from a second thread, so the sequencer's callbacks run while the loop
    // below plays, seeks and takes the player from the other window.
    std::thread timer([&] {
        for (int step = 0; step < 3000; ++step) devices.timers.Advance(1);
        done = true;
    });
    // At least a hundred rounds, also when the timer thread is through first.
    int round = 0;
    while (!done || round < 100) {
        // Windows alternate, so nearly every Play takes the player from the other window and posts
        // it WM_PLAYSTOPPED.
        const NotifyWindow window = (round++ % 2 == 0) ? kA : kB;
        // Start points 0 to 149 stay within the song.
        player.Play(window, song, uint32_t(round % 150));
        player.Seek(window, 20);
        player.GetPosition();
        // These may be refused when the state does not allow them; results are ignored, since only
        // the interleaving matters.
        if (round % 3 == 0) player.Pause(window);
        if (round % 5 == 0) player.Resume(window);
        if (round % 7 == 0) player.Stop(window);
    }
    // From here only this thread drives the clock.
    timer.join();
    const NotifyWindow last = player.Owner();
    // Seeking to 0 and then resuming makes the song run to its end, whatever state the loop left.
    player.Seek(last, 0);
    player.Resume(last);
    ASSERT_TRUE(devices.timers.RunUntilIdle());

    std::vector<PostedMessage> notices = devices.notify.TakeAll();
    ASSERT_FALSE(notices.empty());
    for (const PostedMessage& notice : notices) {
        EXPECT_TRUE(notice.window == kA || notice.window == kB);
        EXPECT_TRUE(notice.message == WM_PLAYEND || notice.message == WM_PLAYSTOPPED);
        EXPECT_EQ(notice.wParam, reinterpret_cast<uintptr_t>(&player));
    }
    // However the rounds interleaved, the last notice is the end of play for the last owner.
    EXPECT_EQ(notices.back().window, last);
    EXPECT_EQ(notices.back().message, WM_PLAYEND);
    EXPECT_EQ(player.GetState(), TWinMidi::Loaded);
    // The end of play closes the device but keeps the image Loaded.
    EXPECT_EQ(devices.midiOut.OpenDevices(), 0);
    player.Release(last, false);
    EXPECT_EQ(player.Owner(), 0u);
    EXPECT_EQ(player.GetState(), TWinMidi::Empty);
}

TEST(KuvoMidiOutThreads, TheEndOfASongPlayedOnTheSystemTimerReachesTheOwner) {
    // A real timer service and the system clock, instead of the hand-driven ones.
    ThreadTimerService timers;
    VirtualMidiOutSystem midiOut(SystemMultimediaClock(), {"Synth"});
    NotifyQueue notify;
    CountingTicker ticker;
    KuvoMidiOut player(MidiServices{SystemMultimediaClock(), timers, midiOut, notify}, ticker);
    hmb song = ImageOf(testsig::TimedSong(NotesEvery(10, 5), 100));
    player.Play(kA, song);
    PostedMessage notice{};
    // The wait only bounds a failure; the song lasts a tenth of a second.
    ASSERT_TRUE(notify.WaitTake(notice, std::chrono::seconds(20)));
    EXPECT_EQ(notice.window, kA);
    EXPECT_EQ(notice.message, WM_PLAYEND);
    EXPECT_EQ(player.Owner(), kA);
    EXPECT_EQ(ticker.entered, 1);
    // Release with true tells the owner even after its song has ended.
    player.Release(kA, true);
    ASSERT_TRUE(notify.Take(notice));
    EXPECT_EQ(notice.message, WM_PLAYSTOPPED);
}
