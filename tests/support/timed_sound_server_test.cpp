// The timed sound server heard through its own tools: what a client plays
// is captured from the sink's monitor for as long as it sounds, a killed
// server answers no more, and one started again on the same socket plays.
#include "support/timed_sound_server.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/signals.h"
#include "support/temp_dir.h"
#include "support/wav_image.h"

namespace {

using testsig::TimedSoundServer;

// The server's resampling and the sounding's windows: 5 ms at either end,
// and the capture's own start and end of a tone.
constexpr double kToleranceSeconds = 0.02;

class TimedSoundServerTest : public testsig::TimedSoundTest {
protected:
    // Plays a 0.5 s tone at 22050 Hz through the server while capturing it;
    // how long it sounded in the capture, in seconds.
    double PlayedToneSeconds() {
        const std::string path = dir_.file("tone.wav");
        testsig::write_bytes(path, testsig::pcm16_wav(testsig::sine(1000, 0.5, 22050, 16000), 1, 22050));
        EXPECT_TRUE(server().start_capture()) << server().why_not();
        EXPECT_TRUE(server().play(path));
        server().stop_capture();
        return double(testsig::sounding(server().captured(), TimedSoundServer::kSinkRate).frames()) /
               TimedSoundServer::kSinkRate;
    }

    testsig::TempDir dir_;
};

TEST_F(TimedSoundServerTest, WhatAClientPlaysIsCapturedForItsWholeLength) {
    EXPECT_NEAR(PlayedToneSeconds(), 0.5, kToleranceSeconds);
}

TEST_F(TimedSoundServerTest, AKilledServerAnswersNoMoreAndOneStartedAgainPlays) {
    server().kill();
    EXPECT_FALSE(server().running());
    EXPECT_FALSE(server().start_capture());
    ASSERT_TRUE(server().start()) << server().why_not();
    EXPECT_NEAR(PlayedToneSeconds(), 0.5, kToleranceSeconds);
}

TEST(TimedSoundServer, NothingSoundsInSilenceAndAToneSoundsWhereItIs) {
    testsig::Samples samples = testsig::silence(0.1, 1000);
    const testsig::Samples tone = testsig::dc(8000, 0.02, 1000);
    samples.insert(samples.begin() + 40, tone.begin(), tone.end());
    EXPECT_EQ(testsig::sounding(testsig::silence(0.1, 1000), 1000).end, 0u);
    const testsig::Sounding found = testsig::sounding(samples, 1000);
    EXPECT_EQ(found.first, 40u);
    EXPECT_EQ(found.end, 60u);
}

// Without a pulseaudio program on the PATH the server says why it is not
// there, in one line.
TEST(TimedSoundServer, WithoutItsProgramTheServerSaysWhyItDoesNotRun) {
    const char* path = std::getenv("PATH");
    const std::string saved = path ? path : "";
    testsig::TempDir empty;
    ::setenv("PATH", empty.path().c_str(), 1);
    TimedSoundServer server;
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_FALSE(server.running());
    EXPECT_NE(server.why_not().find("no timed sound server: cannot start pulseaudio"), std::string::npos)
        << server.why_not();
    EXPECT_EQ(server.why_not().find('\n'), std::string::npos);
}

}  // namespace
