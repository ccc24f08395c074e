// The timed sound servers heard through their own tools: what a client
// plays is captured from the sink for as long as it sounds, a killed
// server answers no more, one started again on the same socket plays, and
// a stalled server is heard again once it goes on.
#include "support/timed_sound_server.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/signals.h"
#include "support/temp_dir.h"
#include "support/wav_image.h"

namespace {

using namespace std::chrono_literals;
using testsig::SoundServerKind;
using testsig::TimedSoundServer;

// The server's resampling and the sounding's windows: 5 ms at either end,
// and the capture's own start and end of a tone.
constexpr double kToleranceSeconds = 0.02;

class TimedSoundServerTest : public testsig::TimedSoundTest {
protected:
    std::string Tone(double seconds) {
        const std::string path = dir_.file("tone.wav");
        testsig::write_bytes(path, testsig::pcm16_wav(testsig::sine(1000, seconds, 22050, 16000), 1, 22050));
        return path;
    }
    double SoundingSeconds() {
        return double(testsig::sounding(server().captured(), TimedSoundServer::kSinkRate).frames()) /
               TimedSoundServer::kSinkRate;
    }
    // Plays a 0.5 s tone at 22050 Hz through the server while capturing it;
    // how long it sounded in the capture, in seconds.
    double PlayedToneSeconds() {
        const std::string path = Tone(0.5);
        EXPECT_TRUE(server().start_capture()) << server().why_not();
        EXPECT_TRUE(server().play(path));
        server().stop_capture();
        return SoundingSeconds();
    }

    testsig::TempDir dir_;
};

TEST_P(TimedSoundServerTest, WhatAClientPlaysIsCapturedForItsWholeLength) {
    EXPECT_NEAR(PlayedToneSeconds(), 0.5, kToleranceSeconds);
}

TEST_P(TimedSoundServerTest, AKilledServerAnswersNoMoreAndOneStartedAgainPlays) {
    server().kill();
    EXPECT_FALSE(server().running());
    EXPECT_FALSE(server().start_capture());
    ASSERT_TRUE(server().start()) << server().why_not();
    EXPECT_NEAR(PlayedToneSeconds(), 0.5, kToleranceSeconds);
}

// A client that plays into a stalled server is held with it: nothing is
// heard while the server stands, and the tone is heard whole once it goes
// on.
TEST_P(TimedSoundServerTest, AStalledServerIsSilentAndPlaysOnOnceItGoesOn) {
    const std::string path = Tone(0.5);
    ASSERT_TRUE(server().start_capture()) << server().why_not();
    bool played = false;
    {
        testsig::ScopedStall stall(server());
        EXPECT_TRUE(server().stalled());
        std::thread client([&] { played = server().play(path, 10s); });
        std::this_thread::sleep_for(1s);
        EXPECT_EQ(testsig::sounding(server().captured(), TimedSoundServer::kSinkRate).end, 0u);
        server().resume();
        client.join();
    }
    EXPECT_FALSE(server().stalled());
    EXPECT_TRUE(played);
    server().stop_capture();
    EXPECT_NEAR(SoundingSeconds(), 0.5, kToleranceSeconds);
}

// A test plays through two clients of its own at once, as Synchronous
// Playback does (the synthesizer's and the wave's), each on ALSA's default.
TEST_P(TimedSoundServerTest, TwoClientsOfTheTestPlayAtOnce) {
    snd_pcm_t* first = nullptr;
    snd_pcm_t* second = nullptr;
    ASSERT_EQ(snd_pcm_open(&first, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK), 0);
    const int opened = snd_pcm_open(&second, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    EXPECT_EQ(opened, 0) << snd_strerror(opened);
    if (opened == 0) snd_pcm_close(second);
    snd_pcm_close(first);
}

// PipeWire's own ALSA plugin changes nothing of what these cases hear (the
// server's own tools, on the same server as PipeWire's); the device tests
// play through it.
INSTANTIATE_TEST_SUITE_P(Servers, TimedSoundServerTest,
                         testsig::TimedServers({SoundServerKind::pulseaudio, SoundServerKind::pipewire,
                                                SoundServerKind::jack}),
                         testsig::TimedServerName());

TEST(TimedSoundServer, NothingSoundsInSilenceAndAToneSoundsWhereItIs) {
    testsig::Samples samples = testsig::silence(0.1, 1000);
    const testsig::Samples tone = testsig::dc(8000, 0.02, 1000);
    samples.insert(samples.begin() + 40, tone.begin(), tone.end());
    EXPECT_EQ(testsig::sounding(testsig::silence(0.1, 1000), 1000).end, 0u);
    const testsig::Sounding found = testsig::sounding(samples, 1000);
    EXPECT_EQ(found.first, 40u);
    EXPECT_EQ(found.end, 60u);
}

// Without the server's programs on the PATH each server says which it is
// and why it does not run, in one line.
class TimedSoundServerWithoutPrograms : public ::testing::TestWithParam<SoundServerKind> {};

TEST_P(TimedSoundServerWithoutPrograms, TheServerSaysWhichItIsAndWhyItDoesNotRun) {
    const char* path = std::getenv("PATH");
    const std::string saved = path ? path : "";
    testsig::TempDir empty;
    ::setenv("PATH", empty.path().c_str(), 1);
    TimedSoundServer server(GetParam());
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_FALSE(server.running());
    EXPECT_EQ(server.why_not().rfind("no timed sound server " + testsig::name_of(GetParam()) + ": ", 0), 0u)
        << server.why_not();
    EXPECT_EQ(server.why_not().find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Servers, TimedSoundServerWithoutPrograms, testsig::EveryTimedServer(),
                         testsig::TimedServerName());

}  // namespace
