// The contracts of the virtual wave devices.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "platform/virtual/virtual_wave_in.h"
#include "platform/virtual/virtual_wave_out.h"
#include "platform/wave/auto_reset_event.h"
#include "platform/wave/thread_message_queue.h"

namespace {

using namespace std::chrono_literals;

TEST(VirtualWaveOut, QueuedBuffersPlayInOrderAndResetReturnsThemAll) {
    VirtualWaveOutSystem out({"Card"});
    AutoResetEvent done;
    std::unique_ptr<IWaveOutDevice> device;
    EXPECT_EQ(out.Open(3, PcmWaveFormat(8000, 1, 8), done, device), MMSYSERR_BADDEVICEID);
    // Device id 3 is out of range for one card; the mapper opens the card.
    ASSERT_EQ(out.Open(WAVE_MAPPER, PcmWaveFormat(8000, 1, 8), done, device), MMSYSERR_NOERROR);
    uint8_t data[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    WaveHeader headers[2];
    for (int i = 0; i < 2; ++i) {
        headers[i].data = data[i];
        headers[i].bufferLength = 4;
        // Writing an unprepared header is refused, so each buffer is queued only after
        // PrepareHeader.
        EXPECT_EQ(device->Write(headers[i]), WAVERR_UNPREPARED);
        ASSERT_EQ(device->PrepareHeader(headers[i]), MMSYSERR_NOERROR);
        ASSERT_EQ(device->Write(headers[i]), MMSYSERR_NOERROR);
    }
    EXPECT_EQ(device->UnprepareHeader(headers[0]), WAVERR_STILLPLAYING);
    // With both buffers queued, neither unprepare nor Close is allowed.
    EXPECT_EQ(device->Close(), WAVERR_STILLPLAYING);
    // Six bytes play the first 4-byte buffer whole and two bytes of the second, so only the first
    // is done and the event is set; Wait(0ms) checks it without waiting.
    EXPECT_EQ(out.Consume(6), 6u);
    EXPECT_TRUE(done.Wait(0ms));
    EXPECT_TRUE(headers[0].flags.load() & WHDR_DONE);
    EXPECT_FALSE(headers[1].flags.load() & WHDR_DONE);
    MMTime time;
    ASSERT_EQ(device->GetPosition(time), MMSYSERR_NOERROR);
    EXPECT_EQ(time.type, TIME_BYTES);
    // With 8-bit mono the byte position equals the 6 frames played.
    EXPECT_EQ(time.value, 6u);
    EXPECT_EQ(out.Played(0), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    // Reset returns the half-played second buffer marked done and puts the position back to 0.
    ASSERT_EQ(device->Reset(), MMSYSERR_NOERROR);
    EXPECT_TRUE(headers[1].flags.load() & WHDR_DONE);
    ASSERT_EQ(device->GetPosition(time), MMSYSERR_NOERROR);
    EXPECT_EQ(time.value, 0u);
    EXPECT_EQ(device->Close(), MMSYSERR_NOERROR);
    EXPECT_EQ(out.OpenDevices(), 0);
}

TEST(VirtualWaveOut, TimePassedPlaysAtEachDevicesOwnRateCarryingPartsOfAFrame) {
    // Ten steps of 10 ms: each device plays a tenth of a second of its own
    // rate, parts of a frame carried from step to step.
    struct Case {
        uint32_t rate;
        std::vector<uint64_t> firstSteps;
    };
    // At 22050 Hz a 10 ms step is 220.5 frames, so steps go 220, 221, 220 as the half frame
    // carries over, and ten steps make exactly 2205. At 8000 and 44100 Hz each step is a whole
    // number of frames.
    const Case cases[] = {{8000, {80, 80}}, {22050, {220, 221, 220}}, {44100, {441, 441}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        VirtualWaveOutSystem out({"Card"});
        AutoResetEvent done;
        std::unique_ptr<IWaveOutDevice> device;
        ASSERT_EQ(out.Open(0, PcmWaveFormat(c.rate, 1, 8), done, device), MMSYSERR_NOERROR);
        // One second of 8-bit mono, so the buffer never runs out within the 100 ms played.
        std::vector<uint8_t> data(c.rate, 0);
        WaveHeader header;
        header.data = data.data();
        header.bufferLength = c.rate;
        ASSERT_EQ(device->PrepareHeader(header), MMSYSERR_NOERROR);
        ASSERT_EQ(device->Write(header), MMSYSERR_NOERROR);
        uint64_t total = 0;
        for (size_t step = 0; step < 10; ++step) {
            const uint64_t played = out.ConsumeTime(10ms);
            if (step < c.firstSteps.size()) {
                EXPECT_EQ(played, c.firstSteps[step]) << step;
            }
            total += played;
        }
        EXPECT_EQ(total, c.rate / 10);
        // Reset returns the header before it and its data go out of scope.
        ASSERT_EQ(device->Reset(), MMSYSERR_NOERROR);
    }
}

TEST(VirtualWaveOut, NoTimeIsOwedWhilePausedOrEmpty) {
    VirtualWaveOutSystem out({"Card"});
    AutoResetEvent done;
    std::unique_ptr<IWaveOutDevice> device;
    // At 1000 Hz one frame is one millisecond.
    ASSERT_EQ(out.Open(0, PcmWaveFormat(1000, 1, 8), done, device), MMSYSERR_NOERROR);
    // With nothing queued, a second of time plays nothing.
    EXPECT_EQ(out.ConsumeTime(1s), 0u);
    uint8_t data[100] = {};
    WaveHeader header;
    header.data = data;
    header.bufferLength = 100;
    ASSERT_EQ(device->PrepareHeader(header), MMSYSERR_NOERROR);
    ASSERT_EQ(device->Write(header), MMSYSERR_NOERROR);
    ASSERT_EQ(device->Pause(), MMSYSERR_NOERROR);
    EXPECT_EQ(out.ConsumeTime(1s), 0u);
    ASSERT_EQ(device->Restart(), MMSYSERR_NOERROR);
    // Neither the empty second nor the paused one is made up for.
    EXPECT_EQ(out.ConsumeTime(10ms), 10u);
    // 1.5 ms plays one frame and carries half a frame, which the next 0.5 ms completes.
    EXPECT_EQ(out.ConsumeTime(1500us), 1u);
    EXPECT_EQ(out.ConsumeTime(500us), 1u);
    ASSERT_EQ(device->Reset(), MMSYSERR_NOERROR);
}

// On the clock, a device is owed no time from before it came to have
// something to play: the last turn was a second before each way of coming
// to it, and 20 ms after it the device has played those 20 ms and at most
// the moments the step itself took, not the second.
TEST(VirtualWaveOut, OnTheClockNoTimeIsOwedFromBeforeThereWasSomethingToPlay) {
    using Clock = VirtualWaveOutSystem::Clock;
    // A fresh device per case at 1000 Hz with a prepared 10 s buffer, so 20 ms never drains it.
    struct Rig {
        VirtualWaveOutSystem out{{"Card"}};
        AutoResetEvent done;
        std::unique_ptr<IWaveOutDevice> device;
        std::vector<uint8_t> data = std::vector<uint8_t>(10000, 0);  // 10 s at 1000 Hz
        WaveHeader header;
    };
    // before leaves the device with nothing it can play and step gives it something, so time
    // should count only from step on.
    const struct {
        const char* what;
        std::function<void(Rig&)> before;
        std::function<void(Rig&)> step;
    } cases[] = {
        {"a buffer queued on an empty device", [](Rig&) {}, [](Rig& r) { r.device->Write(r.header); }},
        {"a restart",
         [](Rig& r) {
             r.device->Write(r.header);
             r.device->Pause();
         },
         [](Rig& r) { r.device->Restart(); }},
        {"the end of a stall",
         [](Rig& r) {
             r.device->Write(r.header);
             r.out.SetStalled(true);
         },
         [](Rig& r) { r.out.SetStalled(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        ASSERT_EQ(rig.out.Open(0, PcmWaveFormat(1000, 1, 8), rig.done, rig.device), MMSYSERR_NOERROR);
        rig.header.data = rig.data.data();
        rig.header.bufferLength = static_cast<uint32_t>(rig.data.size());
        ASSERT_EQ(rig.device->PrepareHeader(rig.header), MMSYSERR_NOERROR);
        c.before(rig);
        const Clock::time_point before = Clock::now();
        // The turn a second earlier plays nothing, since nothing could play then.
        EXPECT_EQ(rig.out.PlayUntil(before - 1s), 0u);
        c.step(rig);
        const Clock::time_point after = Clock::now();
        const uint64_t played = rig.out.PlayUntil(after + 20ms);
        EXPECT_GE(played, 20u);
        // Upper bound: at one frame per millisecond, the 20 ms plus the milliseconds the step
        // took, plus one for the millisecond truncation; owing the earlier second would give about
        // 1020.
        EXPECT_LE(played, 20u + std::chrono::duration_cast<std::chrono::milliseconds>(after - before).count() + 1);
        ASSERT_EQ(rig.device->Reset(), MMSYSERR_NOERROR);
    }
}

TEST(VirtualWaveIn, ResetPostsEveryAddedBufferBeforeItReturns) {
    VirtualWaveInSystem in({"Mic"});
    // Each sample is its frame index, so the recorded bytes show which frames were delivered.
    in.SetSignal([](uint64_t frame, uint16_t) { return int16_t(frame); });
    ThreadMessageQueue queue;
    std::unique_ptr<IWaveInDevice> device;
    ASSERT_EQ(in.Open(WAVE_MAPPER, PcmWaveFormat(8000, 1, 16), queue, device), MMSYSERR_NOERROR);
    uint8_t data[3][4] = {};
    WaveHeader headers[3];
    for (int i = 0; i < 3; ++i) {
        headers[i].data = data[i];
        headers[i].bufferLength = 4;
        ASSERT_EQ(device->PrepareHeader(headers[i]), MMSYSERR_NOERROR);
        ASSERT_EQ(device->AddBuffer(headers[i]), MMSYSERR_NOERROR);
    }
    // Delivering before Start fills nothing.
    EXPECT_EQ(in.Deliver(1), 0u);  // not started
    ASSERT_EQ(device->Start(), MMSYSERR_NOERROR);
    // After Start one delivery fills the first 4-byte buffer with frames 0 and 1.
    EXPECT_EQ(in.Deliver(1), 1u);
    ASSERT_EQ(device->Reset(), MMSYSERR_NOERROR);
    // Quit is posted after Reset returns, so the three buffer messages must already be ahead of it
    // for Get to see them before it.
    queue.Post(WM_QUIT, 0, 0);
    ThreadMessage message;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(queue.Get(message));
        EXPECT_EQ(message.lParam, reinterpret_cast<uintptr_t>(&headers[i]));
        // Headers come back in order; only the first holds data, and the two never filled have 0
        // bytes recorded.
        EXPECT_EQ(headers[i].bytesRecorded, i == 0 ? 4u : 0u);
    }
    EXPECT_FALSE(queue.Get(message));
    EXPECT_EQ(data[0][0], 0);
    // Bytes 0 and 2 begin frames 0 and 1 of the 16-bit samples, which hold 0 and 1.
    EXPECT_EQ(data[0][2], 1);
    EXPECT_EQ(device->Close(), MMSYSERR_NOERROR);
}

}  // namespace
