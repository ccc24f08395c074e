// The paced virtual output under a player: it plays a file out without the
// test letting any frame pass, keeps pace with the clock, and holds a paused
// device while others play on.
#include "platform/virtual/paced_wave_out.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "devices/wave_player.h"
#include "support/temp_dir.h"
#include "support/wav_image.h"

using namespace std::chrono_literals;

namespace {

constexpr auto kPeriod = 10ms;
constexpr NotifyWindow kWindow = 5;
constexpr uint32_t kPlayEnd = 7;

struct Buffer {
    explicit Buffer(uint32_t bytes) : data(bytes, 1) {
        header.data = data.data();
        header.bufferLength = bytes;
    }
    std::vector<uint8_t> data;
    WaveHeader header;
};

TEST(PacedVirtualWaveOut, APlayerOnItPlaysAFileOutByItselfNoFasterThanTheClock) {
    PacedVirtualWaveOut out({"Virtual Wave Output"}, kPeriod);
    testsig::TempDir dir;
    // 0.6 s of 22050 Hz mono, a value of its own for every sample.
    testsig::Samples samples(13230);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(i % 20000 - 10000);
    const std::string path = dir.file("tone.wav");
    testsig::write_bytes(path, testsig::pcm16_wav(samples, 1, 22050));
    NotifyQueue notify;
    TWavePlayer player(out.System(), notify);
    player.SetNotify(kWindow, kPlayEnd);
    ASSERT_TRUE(player.Open(path.c_str()));
    EXPECT_STREQ(player.GetDeviceName(1), "Virtual Wave Output");

    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(player.Play());
    PostedMessage ended{};
    ASSERT_TRUE(notify.WaitTake(ended, 30s));
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(ended.window, kWindow);
    EXPECT_EQ(ended.message, kPlayEnd);
    EXPECT_EQ(player.GetState(), TWavePlayer::Stopped);
    const auto* bytes = reinterpret_cast<const uint8_t*>(samples.data());
    EXPECT_EQ(out.System().Played(0), std::vector<uint8_t>(bytes, bytes + samples.size() * 2));
    // However late the pacer's turns come, the file never plays out sooner
    // than its length after Play queued it.
    EXPECT_GE(took, 600ms);
    player.Close();
}

TEST(PacedVirtualWaveOut, APausedDeviceHoldsItsBufferWhileAnotherPlaysAndGoesOnAfterRestart) {
    PacedVirtualWaveOut out({"Card A", "Card B"}, kPeriod);
    AutoResetEvent doneA;
    AutoResetEvent doneB;
    std::unique_ptr<IWaveOutDevice> a;
    std::unique_ptr<IWaveOutDevice> b;
    ASSERT_EQ(out.System().Open(0, PcmWaveFormat(8000, 1, 8), doneA, a), MMSYSERR_NOERROR);
    ASSERT_EQ(out.System().Open(1, PcmWaveFormat(8000, 1, 8), doneB, b), MMSYSERR_NOERROR);
    Buffer heldA(400);
    Buffer playedB(400);  // 50 ms
    ASSERT_EQ(a->Pause(), MMSYSERR_NOERROR);
    ASSERT_EQ(a->PrepareHeader(heldA.header), MMSYSERR_NOERROR);
    ASSERT_EQ(a->Write(heldA.header), MMSYSERR_NOERROR);
    ASSERT_EQ(b->PrepareHeader(playedB.header), MMSYSERR_NOERROR);
    ASSERT_EQ(b->Write(playedB.header), MMSYSERR_NOERROR);

    ASSERT_TRUE(doneB.Wait(30s));
    EXPECT_TRUE(playedB.header.flags.load() & WHDR_DONE);
    EXPECT_FALSE(heldA.header.flags.load() & WHDR_DONE);
    MMTime time;
    ASSERT_EQ(a->GetPosition(time), MMSYSERR_NOERROR);
    EXPECT_EQ(time.value, 0u);

    ASSERT_EQ(a->Restart(), MMSYSERR_NOERROR);
    ASSERT_TRUE(doneA.Wait(30s));
    EXPECT_TRUE(heldA.header.flags.load() & WHDR_DONE);
    ASSERT_EQ(a->GetPosition(time), MMSYSERR_NOERROR);
    EXPECT_EQ(time.value, 400u);
    EXPECT_EQ(a->Close(), MMSYSERR_NOERROR);
    EXPECT_EQ(b->Close(), MMSYSERR_NOERROR);
}

}  // namespace
