// A sound server that goes while the player writes to it, as JACK's client
// library writes to its server's socket: with broken pipes ignored, as the
// program's start-up ignores them, the write fails with EPIPE, the process
// lives, and the playback ends with the device's failure, as for any other
// failure. The server is a named pipe that ALSA's default writes to
// (support/alsa_config.h, FixedPeriods); the checks run in a child, since a
// signal's disposition is the whole process's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "devices/wave_player.h"
#include "platform/signals/broken_pipes.h"
#include "support/alsa_config.h"
#include "support/checks_in_child.h"
#include "support/signals.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"
#include "support/wav_image.h"

namespace {

using namespace std::chrono_literals;

TEST(WaveBrokenPipe, APlaybackWhoseServerGoesEndsWithTheDevicesFailureAndTheProgramLives) {
    testsig::check_in_child(
        [] {
            IgnoreBrokenPipes();
            testsig::AlsaConfig alsa(testsig::FixedPeriods{1024, 22050, 1, "S16_LE"});
            ASSERT_EQ(::mkfifo(alsa.played_file().c_str(), 0600), 0);
            const int server = ::open(alsa.played_file().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(server, 0);
            testsig::TempDir dir;
            const std::string path = dir.file("22050-1-16.wav");
            // 2 s, more than the pipe holds: the device's write waits on
            // the server when the server goes.
            testsig::write_bytes(path, testsig::pcm16_wav(testsig::sine(440, 2.0, 22050), 1, 22050));
            TWavePlayer player;
            ASSERT_TRUE(player.Open(path.c_str()));
            ASSERT_TRUE(player.Play()) << player.GetErrorText();
            pollfd played{server, POLLIN, 0};
            ASSERT_EQ(::poll(&played, 1, 10000), 1) << "the server was given no frames within 10 s";
            ::close(server);
            ASSERT_TRUE(testsig::wait_for([&] { return player.GetState() == TWavePlayer::Stopped; }, 10s));
            EXPECT_TRUE(player.EndedByFailure());
            EXPECT_STREQ(player.GetErrorText(), "Input/output error");
        },
        false);
}

}  // namespace
