/*
 * Checks the multimedia helper layer piece by piece: the result-text table and the call that
 * copies a text into a caller's buffer, MIDI short-message lengths by status byte, the cut of
 * device names, the prepare and unprepare bookkeeping of MIDI headers, and the cross-thread
 * NotifyQueue. Each test builds its own objects, so no test depends on another's state.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "platform/midi/midi_out.h"
#include "platform/multimedia/multimedia_result.h"
#include "platform/multimedia/notify_post.h"

namespace {

TEST(MultimediaResult, TextsAndBuffers) {
    const MMRESULT known[] = {MMSYSERR_NOERROR, MMSYSERR_BADDEVICEID, MMSYSERR_NODRIVER, MIDIERR_STILLPLAYING,
                              WAVERR_BADFORMAT, TIMERR_NOCANDO};
    // For every known code the copying call must succeed and give exactly the table's text, so the
    // two cannot drift apart.
    for (MMRESULT code : known) {
        char text[257];
        EXPECT_EQ(GetMultimediaErrorText(code, text, sizeof text), MMSYSERR_NOERROR) << code;
        EXPECT_STREQ(text, MultimediaResultText(code));
    }
    EXPECT_NE(std::string(MultimediaResultText(MMSYSERR_BADDEVICEID)), MultimediaResultText(MMSYSERR_NODRIVER));
    // An 8-byte buffer still succeeds: the text is cut to 7 characters plus the terminator, and
    // those 7 are the start of the full text.
    char small[8];
    EXPECT_EQ(GetMultimediaErrorText(MMSYSERR_NODRIVER, small, sizeof small), MMSYSERR_NOERROR);
    EXPECT_EQ(std::strlen(small), 7u);
    EXPECT_EQ(std::strncmp(small, MultimediaResultText(MMSYSERR_NODRIVER), 7), 0);
    char text[257];
    // Code 999 has no table entry, yet the copying call still fills the buffer with some text
    // while it reports MMSYSERR_BADERRNUM.
    EXPECT_EQ(MultimediaResultText(999), nullptr);
    EXPECT_EQ(GetMultimediaErrorText(999, text, sizeof text), MMSYSERR_BADERRNUM);
    EXPECT_GT(std::strlen(text), 0u);
    // A null buffer or a zero size is refused with MMSYSERR_INVALPARAM, even for a known code.
    EXPECT_EQ(GetMultimediaErrorText(0, nullptr, 10), MMSYSERR_INVALPARAM);
    EXPECT_EQ(GetMultimediaErrorText(0, text, 0), MMSYSERR_INVALPARAM);
}

TEST(MidiOut, ShortMessageSizes) {
    // The length follows the status byte's high nibble whatever the channel: 0xC_ and 0xD_
    // messages take 2 bytes, the rest here take 3.
    const std::pair<uint8_t, uint32_t> cases[] = {{0x80, 3}, {0x9F, 3}, {0xA0, 3}, {0xB5, 3}, {0xC0, 2}, {0xDF, 2}, {0xE1, 3}};
    for (const auto& [status, size] : cases) EXPECT_EQ(MidiShortMessageSize(status), size) << int(status);
}

TEST(MidiOut, NamesAreCutTo31Characters) {
    MidiOutCaps caps;
    SetMidiDeviceName(caps, "0123456789012345678901234567890123456789");
    EXPECT_STREQ(caps.name, "0123456789012345678901234567890");
    SetMidiDeviceName(caps, nullptr);
    EXPECT_STREQ(caps.name, "");
}

TEST(MidiOut, HeaderBookkeeping) {
    const uint8_t bytes[] = {0xF0, 0x01, 0xF7};
    MidiHeader header;
    header.data = bytes;
    header.length = 3;
    EXPECT_EQ(CheckMidiHeader(header), MIDIERR_UNPREPARED);
    EXPECT_EQ(PrepareMidiHeader(header), MMSYSERR_NOERROR);
    EXPECT_EQ(CheckMidiHeader(header), MMSYSERR_NOERROR);
    header.flags |= MHDR_INQUEUE;
    // Unprepare is refused while the header is marked in queue; once the flag is cleared it
    // succeeds and drops MHDR_PREPARED.
    EXPECT_EQ(UnprepareMidiHeader(header), MIDIERR_STILLPLAYING);
    header.flags &= ~MHDR_INQUEUE;
    EXPECT_EQ(UnprepareMidiHeader(header), MMSYSERR_NOERROR);
    EXPECT_EQ(header.flags & MHDR_PREPARED, 0u);
}

TEST(NotifyQueue, WakesItsReaderAfterEachPostFromAnyThread) {
    NotifyQueue queue;
    std::atomic<int> wakeUps{0};
    queue.SetWakeUp([&] { ++wakeUps; });
    std::thread poster([&] {
        queue.Post(3, 2026, 0, 0);
        queue.Post(4, 2027, 0, 0);
    });
    poster.join();
    EXPECT_EQ(wakeUps.load(), 2);
    EXPECT_EQ(queue.TakeAll().size(), 2u);
    // With the wake-up cleared, Post still queues the message but calls nothing.
    queue.SetWakeUp(nullptr);
    queue.Post(5, 2028, 0, 0);
    EXPECT_EQ(wakeUps.load(), 2);
    EXPECT_EQ(queue.TakeAll().size(), 1u);
}

TEST(NotifyQueue, PostOnlyQueues) {
    NotifyQueue queue;
    PostedMessage message{};
    EXPECT_FALSE(queue.Take(message));
    std::thread poster([&] { queue.Post(3, 2026, 11, 0); });
    ASSERT_TRUE(queue.WaitTake(message, std::chrono::seconds(5)));
    poster.join();
    EXPECT_EQ(message.window, 3u);
    EXPECT_EQ(message.message, 2026u);
    EXPECT_EQ(message.wParam, 11u);
    queue.Post(1, 1, 1, 1);
    queue.Post(2, 2, 2, 2);
    const auto all = queue.TakeAll();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].window, 1u);
    EXPECT_EQ(all[1].window, 2u);
}

}  // namespace
