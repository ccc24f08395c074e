// The wave player and the WAV file recorder through ALSA's default on a
// sound server of the test's own that keeps time, as on a Linux desktop:
// a server killed mid-play or mid-record ends the playback or the
// recording with the system's word for it, keeps what was recorded, and a
// server started again plays and records again.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "audio/wave_reader.h"
#include "devices/wave_file_recorder.h"
#include "devices/wave_player.h"
#include "support/signals.h"
#include "support/temp_dir.h"
#include "support/timed_sound_server.h"
#include "support/wait_for.h"
#include "support/wav_image.h"

namespace {

using namespace std::chrono_literals;
using testsig::TimedSoundServer;

constexpr int kRate = TimedSoundServer::kSinkRate;
constexpr NotifyWindow kWindow = 9;
constexpr uint32_t kPlayEnd = 2026;
// A device notices a dead server within about a second and the player
// gives up after one open refused; reached only when it does not.
constexpr auto kLimit = 15s;
// The sounding's windows at either end, and the capture's own start.
constexpr double kToleranceSeconds = 0.03;
// What the capture still delivers after a sound ended.
constexpr auto kCaptureLag = 300ms;

double Seconds(size_t frames) { return double(frames) / kRate; }

class WaveDevicesOnATimedServer : public testsig::TimedSoundTest {
protected:
    bool KillsTheServer() const override { return true; }
    // A 1 kHz tone of `seconds` (mono, 16-bit, the sink's rate).
    std::string Tone(const std::string& name, double seconds) {
        const std::string path = dir_.file(name);
        testsig::write_bytes(path, testsig::pcm16_wav(testsig::sine(1000, seconds, kRate, 16000), 1, kRate));
        return path;
    }
    // The samples of a recorded WAV file.
    static testsig::Samples Recorded(const std::string& path) {
        TWaveReader reader;
        EXPECT_TRUE(reader.Identify(path.c_str())) << reader.ErrorText();
        EXPECT_TRUE(reader.Prepare(kRate, 1, 16)) << reader.ErrorText();
        testsig::Samples samples(reader.Frames());
        samples.resize(reader.Read(samples.data(), uint32_t(samples.size())));
        return samples;
    }

    testsig::TempDir dir_;
};

TEST_P(WaveDevicesOnATimedServer, APlaybackWhoseServerDiesEndsSayingWhyAndPlaysWholeOnceItIsBack) {
    NotifyQueue notify;
    TWavePlayer player(SystemWaveOut(), notify);
    player.SetNotify(kWindow, kPlayEnd);
    ASSERT_TRUE(player.Open(Tone("long.wav", 12.0).c_str())) << player.GetErrorText();
    ASSERT_TRUE(player.Play()) << player.GetErrorText();
    std::this_thread::sleep_for(1s);
    ASSERT_EQ(player.GetState(), TWavePlayer::Playing);
    server().kill();

    PostedMessage ended;
    ASSERT_TRUE(notify.WaitTake(ended, kLimit));
    EXPECT_EQ(ended.window, kWindow);
    EXPECT_EQ(ended.message, kPlayEnd);
    EXPECT_EQ(player.GetState(), TWavePlayer::Stopped);
    EXPECT_TRUE(player.EndedByFailure());
    ASSERT_NE(player.GetErrorText(), nullptr);
    EXPECT_STRNE(player.GetErrorText(), "");

    ASSERT_TRUE(server().start()) << server().why_not();
    ASSERT_TRUE(server().start_capture()) << server().why_not();
    ASSERT_TRUE(player.Open(Tone("short.wav", 0.5).c_str())) << player.GetErrorText();
    ASSERT_TRUE(player.Play()) << player.GetErrorText();
    ASSERT_TRUE(notify.WaitTake(ended, kLimit));
    EXPECT_FALSE(player.EndedByFailure());
    std::this_thread::sleep_for(kCaptureLag);
    server().stop_capture();
    EXPECT_NEAR(Seconds(testsig::sounding(server().captured(), kRate).frames()), 0.5, kToleranceSeconds);
}

TEST_P(WaveDevicesOnATimedServer, ARecordingWhoseServerDiesKeepsWhatItHeardAndRecordsAgainOnceItIsBack) {
    TWaveFileRecorder recorder;
    const std::string path = dir_.file("take.wav");
    ASSERT_TRUE(recorder.Prepare(path.c_str(), kRate, 1, 16)) << recorder.GetErrorText();
    ASSERT_TRUE(recorder.Record());
    // The server's default source hears its sink: what is played into it.
    ASSERT_TRUE(server().play(Tone("tone.wav", 1.0)));
    std::this_thread::sleep_for(kCaptureLag);
    EXPECT_EQ(recorder.DeviceFailure(), nullptr);
    server().kill();

    ASSERT_TRUE(testsig::wait_for([&] { return recorder.DeviceFailure() != nullptr; }));
    EXPECT_STRNE(recorder.DeviceFailure(), "");
    recorder.Stop(true);
    EXPECT_EQ(recorder.GetState(), TWaveFileRecorder::Idle);
    EXPECT_EQ(recorder.DeviceFailure(), nullptr);
    const testsig::Samples take = Recorded(path);
    EXPECT_EQ(take.size() * 2, recorder.DataBytes());
    EXPECT_NEAR(Seconds(testsig::sounding(take, kRate).frames()), 1.0, kToleranceSeconds);

    ASSERT_TRUE(server().start()) << server().why_not();
    const std::string again = dir_.file("again.wav");
    ASSERT_TRUE(recorder.Prepare(again.c_str(), kRate, 1, 16)) << recorder.GetErrorText();
    ASSERT_TRUE(recorder.Record());
    ASSERT_TRUE(testsig::wait_for([&] { return recorder.DataBytes() >= uint32_t(kRate) / 5; }));
    recorder.Stop(true);
    EXPECT_EQ(recorder.DeviceFailure(), nullptr);
    EXPECT_FALSE(Recorded(again).empty());
}

INSTANTIATE_TEST_SUITE_P(Servers, WaveDevicesOnATimedServer,
                         testsig::TimedServers({testsig::SoundServerKind::pulseaudio,
                                                testsig::SoundServerKind::pipewire}),
                         testsig::TimedServerName());
// A JACK killed leaves its clients' PCMs standing still, never failing: the
// player's stall watch ends the play, and the recorder's silent limit the
// recording.
INSTANTIATE_TEST_SUITE_P(Jack, WaveDevicesOnATimedServer, testsig::TimedServers({testsig::SoundServerKind::jack}),
                         testsig::TimedServerName());
INSTANTIATE_TEST_SUITE_P(PipeWireAlsaServer, WaveDevicesOnATimedServer,
                         testsig::TimedServers({testsig::SoundServerKind::pipewire_alsa}), testsig::TimedServerName());

}  // namespace
