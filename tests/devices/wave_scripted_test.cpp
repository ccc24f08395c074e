// The wave player and recorder through ALSA's default made the tests'
// scripted PCM (support/doubles/scripted_pcm.h), which keeps time as a card
// and behaves as a sound server's PCM where told: a playback ends in its
// time though the PCM's delay never reaches 0, and a server that hangs
// never holds a control call, ends a play or a recording with one account
// when it hangs for good, and lets them go on when it is back within a
// second.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "devices/wave_file_recorder.h"
#include "devices/wave_player.h"
#include "support/doubles/scripted_pcm.h"
#include "support/signals.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"
#include "support/wav_image.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 22050;
constexpr NotifyWindow kWindow = 5;
constexpr uint32_t kPlayEnd = 2026;
// What the pulse plugin on PipeWire was seen to report for good after the
// last write.
constexpr uint32_t kStuckDelay = 277;
// Far below a hang, which holds a call for good, and well above a call
// that only books, or closes a device that waits for its thread 50 ms, on
// a loaded machine under a sanitizer.
constexpr auto kAnswer = 250ms;
// A server hung for good: the player's stall time, then an open that is
// not answered, ends the play; reached only when nothing does.
constexpr auto kGivingUp = 12s;

class WavePlayerOnAScriptedPcm : public ::testing::Test {
protected:
    // A tone of `seconds` at kRate, mono, 16-bit, opened by the player.
    void Open(double seconds) {
        const std::string path = dir_.file("tone.wav");
        testsig::write_bytes(path, testsig::pcm16_wav(testsig::sine(1000, seconds, kRate, 16000), 1, kRate));
        player_.SetNotify(kWindow, kPlayEnd);
        ASSERT_TRUE(player_.Open(path.c_str())) << player_.GetErrorText();
    }
    bool Ended(std::chrono::milliseconds limit) {
        PostedMessage message;
        return notify_.WaitTake(message, limit);
    }

    scripted_pcm::ScriptedDefault pcm_;
    testsig::TempDir dir_;
    NotifyQueue notify_;
    TWavePlayer player_{SystemWaveOut(), notify_};
};

TEST_F(WavePlayerOnAScriptedPcm, APlaybackEndsInItsTimeThoughTheDelayNeverReachesZeroAndPlaysNothingTwice) {
    scripted_pcm::SetDelayFloor(kStuckDelay);
    Open(0.5);
    const auto start = Clock::now();
    ASSERT_TRUE(player_.Play()) << player_.GetErrorText();
    ASSERT_TRUE(Ended(5s)) << "waited for the end of a play whose last frames the delay never counts";
    // Long before the stall time; the tolerance is the polls of the device
    // and the player on a loaded machine.
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_FALSE(player_.EndedByFailure()) << player_.GetErrorText();
    EXPECT_EQ(player_.GetErrorText(), nullptr);
    EXPECT_EQ(scripted_pcm::Opens(), 1);
    EXPECT_EQ(scripted_pcm::FramesWritten(), uint64_t(kRate / 2));
}

TEST_F(WavePlayerOnAScriptedPcm, EveryControlCallAnswersAtOnceWhileTheServerHangs) {
    Open(5.0);
    ASSERT_TRUE(player_.Play()) << player_.GetErrorText();
    std::this_thread::sleep_for(300ms);
    scripted_pcm::Hang(true);
    EXPECT_TRUE(scripted_pcm::AnswersWithin([&] { player_.GetPosition(); }, kAnswer)) << "GetPosition";
    EXPECT_TRUE(scripted_pcm::AnswersWithin([&] { EXPECT_TRUE(player_.Pause()); }, kAnswer)) << "Pause";
    EXPECT_TRUE(scripted_pcm::AnswersWithin([&] { EXPECT_TRUE(player_.Play()); }, kAnswer)) << "Play";
    EXPECT_TRUE(scripted_pcm::AnswersWithin([&] { player_.SetPosition(1000); }, kAnswer)) << "SetPosition";
    // Past the stall time: the worker is then closing the device or opening
    // it again, both held by the server.
    std::this_thread::sleep_for(2500ms);
    EXPECT_TRUE(scripted_pcm::AnswersWithin([&] { player_.GetPosition(); }, kAnswer)) << "GetPosition, later";
    EXPECT_TRUE(scripted_pcm::AnswersWithin([&] { player_.Stop(true); }, kAnswer)) << "Stop";
    EXPECT_EQ(player_.GetState(), TWavePlayer::Stopped);
    EXPECT_EQ(player_.GetPosition(), 0u);
    EXPECT_TRUE(notify_.TakeAll().empty());
}

// The open of every format would wait in vain alike.
TEST_F(WavePlayerOnAScriptedPcm, APlayOnAServerThatHangsIsRefusedAfterOneOpenNotAnswered) {
    Open(1.0);
    scripted_pcm::Hang(true);
    EXPECT_TRUE(scripted_pcm::AnswersWithin([&] { EXPECT_FALSE(player_.Play()); }, 5s)) << "Play";
    EXPECT_EQ(player_.GetErrorCode(), MMSYSERR_NOTENABLED);
    EXPECT_EQ(player_.GetState(), TWavePlayer::Stopped);
}

TEST_F(WavePlayerOnAScriptedPcm, AServerHungForGoodEndsThePlayWithOneAccount) {
    Open(20.0);
    ASSERT_TRUE(player_.Play()) << player_.GetErrorText();
    std::this_thread::sleep_for(300ms);
    scripted_pcm::Hang(true);
    ASSERT_TRUE(Ended(kGivingUp)) << "waited for a play on a hung server to end";
    EXPECT_EQ(player_.GetState(), TWavePlayer::Stopped);
    EXPECT_TRUE(player_.EndedByFailure());
    ASSERT_NE(player_.GetErrorText(), nullptr);
    EXPECT_STREQ(player_.GetErrorText(), "The sound device stopped playing.");
    EXPECT_FALSE(Ended(500ms));
}

TEST_F(WavePlayerOnAScriptedPcm, AServerBackWithinASecondLetsThePlayGoOnToItsEnd) {
    Open(2.0);
    ASSERT_TRUE(player_.Play()) << player_.GetErrorText();
    std::this_thread::sleep_for(500ms);
    scripted_pcm::Hang(true);
    std::this_thread::sleep_for(800ms);
    scripted_pcm::Hang(false);
    ASSERT_TRUE(Ended(10s)) << "waited for the play to end";
    EXPECT_FALSE(player_.EndedByFailure()) << player_.GetErrorText();
    EXPECT_EQ(scripted_pcm::Opens(), 1);
    EXPECT_EQ(scripted_pcm::FramesWritten(), uint64_t(2 * kRate));
}

class WaveRecorderOnAScriptedPcm : public ::testing::Test {
protected:
    scripted_pcm::ScriptedDefault pcm_;
    testsig::TempDir dir_;
    TWaveFileRecorder recorder_;
};

TEST_F(WaveRecorderOnAScriptedPcm, AServerHungForGoodEndsTheRecordingWithItsAccountAndStopAnswersAtOnce) {
    const std::string path = dir_.file("take.wav");
    ASSERT_TRUE(recorder_.Prepare(path.c_str(), kRate, 1, 16)) << recorder_.GetErrorText();
    ASSERT_TRUE(recorder_.Record());
    ASSERT_TRUE(testsig::wait_for([&] { return recorder_.DataBytes() > 0; }, 5s)) << "waited for a first buffer";
    scripted_pcm::Hang(true);
    ASSERT_TRUE(testsig::wait_for([&] { return recorder_.DeviceFailure() != nullptr; }, kGivingUp))
        << "waited for a recording on a hung server to end";
    EXPECT_STRNE(recorder_.DeviceFailure(), "");
    EXPECT_TRUE(scripted_pcm::AnswersWithin([&] { recorder_.Stop(true); }, kAnswer)) << "Stop";
    EXPECT_EQ(recorder_.GetState(), TWaveFileRecorder::Idle);
}

TEST_F(WaveRecorderOnAScriptedPcm, AServerBackWithinASecondLetsTheRecordingGoOn) {
    const std::string path = dir_.file("take.wav");
    ASSERT_TRUE(recorder_.Prepare(path.c_str(), kRate, 1, 16)) << recorder_.GetErrorText();
    ASSERT_TRUE(recorder_.Record());
    ASSERT_TRUE(testsig::wait_for([&] { return recorder_.DataBytes() > 0; }, 5s)) << "waited for a first buffer";
    scripted_pcm::Hang(true);
    std::this_thread::sleep_for(800ms);
    scripted_pcm::Hang(false);
    const uint32_t before = recorder_.DataBytes();
    ASSERT_TRUE(testsig::wait_for([&] { return recorder_.DataBytes() >= before + kRate; }, 5s))
        << "waited for half a second more of recording";
    EXPECT_EQ(recorder_.DeviceFailure(), nullptr);
    recorder_.Stop(true);
}

}  // namespace
