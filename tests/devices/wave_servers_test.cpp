// The wave player and the WAV file recorder on each kind of sound server a
// Linux user has, as a user hears them: a play's end is known within
// 150 ms of its last sample and nothing of it is heard twice; JACK's usual
// periods play and record; a server that hangs for a second lets the play
// go on; and one that stays hung ends the play with one message, while a
// position read and Stop answer at once.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "devices/wave_file_recorder.h"
#include "devices/wave_player.h"
#include "support/signals.h"
#include "support/temp_dir.h"
#include "support/timed_sound_server.h"
#include "support/wait_for.h"
#include "support/wav_image.h"

namespace {

using namespace std::chrono_literals;
using testsig::SoundServerKind;
using testsig::TimedSoundServer;
using Clock = std::chrono::steady_clock;

constexpr int kRate = TimedSoundServer::kSinkRate;
constexpr NotifyWindow kWindow = 9;
constexpr uint32_t kPlayEnd = 2026;
// Reached only when a play does not end.
constexpr auto kLimit = 15s;
// The sounding's windows at either end, and the capture's own start.
constexpr double kToleranceSeconds = 0.03;
// How soon after its last sample is heard a play is known to have ended.
constexpr double kEndSeconds = 0.15;
// How long the capture goes on after a play's end, to hear anything of it
// played again: a device opened again to play its last frames once more
// did so 1.8 s after the end.
constexpr auto kAfterEnd = 2500ms;
// Calls that the window makes answer within this, whatever the server does.
constexpr auto kAnswer = 100ms;

double Seconds(size_t frames) { return double(frames) / kRate; }

// How long a capture sounds in all, window by window: a sound heard whole
// and once sounds for its own length, whatever gaps it had.
double SoundingWindowsSeconds(const testsig::Samples& samples) {
    const size_t window = kRate / 200;
    size_t sounding = 0;
    for (size_t at = 0; at + window <= samples.size(); at += window) {
        const testsig::Samples part(samples.begin() + std::ptrdiff_t(at),
                                    samples.begin() + std::ptrdiff_t(at + window));
        if (testsig::sounding(part, kRate).end > 0) sounding += window;
    }
    return Seconds(sounding);
}

struct WaveFile {
    const char* name;
    int rate;
    int channels;
};
void PrintTo(const WaveFile& file, std::ostream* out) { *out << file.name; }
std::string name_of_case(const WaveFile& file) { return file.name; }

class WaveOnAServer : public testsig::TimedSoundFixture {
protected:
    // A 1 kHz tone of `seconds`, 16-bit, at the file's rate and channels.
    std::string Tone(const WaveFile& file, double seconds) {
        const testsig::Samples mono = testsig::sine(1000, seconds, file.rate, 16000);
        const std::string path = dir_.file(std::string(file.name) + ".wav");
        testsig::write_bytes(path, testsig::pcm16_wav(file.channels == 1 ? mono : testsig::interleave({mono, mono}),
                                                      file.channels, file.rate));
        return path;
    }
    std::string Tone(double seconds) { return Tone({"tone", kRate, 1}, seconds); }
    // Waits until the capture has heard `seconds` of sound.
    bool HeardFor(double seconds) {
        return testsig::wait_for(
            [&] { return Seconds(testsig::sounding(server().captured(), kRate).frames()) >= seconds; }, kLimit);
    }
    // Lets the capture catch up, ends it, and says where it sounded.
    testsig::Sounding HeardAfter(std::chrono::milliseconds wait) {
        std::this_thread::sleep_for(wait);
        server().stop_capture();
        return testsig::sounding(server().captured(), kRate);
    }

    NotifyQueue notify_;
    TWavePlayer player_{SystemWaveOut(), notify_};
    testsig::TempDir dir_;
};

using WavePlayEnd = testsig::OnEveryServerWith<WaveOnAServer, WaveFile>;

TEST_P(WavePlayEnd, APlayEndsWithinItsLastSampleAndNothingOfItIsHeardTwice) {
    player_.SetNotify(kWindow, kPlayEnd);
    ASSERT_TRUE(player_.Open(Tone(TestCase(), 2.0).c_str())) << player_.GetErrorText();
    ASSERT_TRUE(server().start_capture()) << server().why_not();
    ASSERT_TRUE(player_.Play()) << player_.GetErrorText();
    PostedMessage ended;
    ASSERT_TRUE(notify_.WaitTake(ended, kLimit)) << "the play did not end within 15 s";
    // The capture lags the sink by its latency, which makes the end look
    // no later than it is.
    const size_t heardAtEnd = server().captured().size();
    EXPECT_EQ(ended.message, kPlayEnd);
    EXPECT_EQ(player_.GetState(), TWavePlayer::Stopped);
    EXPECT_FALSE(player_.EndedByFailure()) << player_.GetErrorText();
    const testsig::Sounding heard = HeardAfter(kAfterEnd);
    // Whole and once: its end heard again would lengthen the sounding.
    EXPECT_NEAR(Seconds(heard.frames()), 2.0, kToleranceSeconds);
    EXPECT_LT(Seconds(heardAtEnd) - Seconds(heard.end), kEndSeconds);
    EXPECT_FALSE(notify_.Take(ended)) << "a second message " << ended.message;
}

const auto kPlayedFiles = ::testing::Values(WaveFile{"At22050HzMono", 22050, 1}, WaveFile{"At44100HzStereo", 44100, 2});
INSTANTIATE_TEST_SUITE_P(Servers, WavePlayEnd,
                         ::testing::Combine(testsig::TimedServers({SoundServerKind::pulseaudio, SoundServerKind::jack}),
                                            kPlayedFiles),
                         testsig::TimedServerName());
// On PipeWire the end passes alone and beside a plain build's tests, but not
// always beside a sanitized one's: the player's own end on a delay that
// never reaches 0 is pinned on the scripted PCM.
INSTANTIATE_TEST_SUITE_P(DISABLED_Servers, WavePlayEnd,
                         ::testing::Combine(testsig::TimedServers({SoundServerKind::pipewire,
                                                                   SoundServerKind::pipewire_alsa}),
                                            kPlayedFiles),
                         testsig::TimedServerName());

using WaveOnAStalledServer = testsig::OnEveryServer<WaveOnAServer>;

TEST_P(WaveOnAStalledServer, AServerThatHangsForASecondLetsThePlayGoOn) {
    player_.SetNotify(kWindow, kPlayEnd);
    ASSERT_TRUE(player_.Open(Tone(3.0).c_str())) << player_.GetErrorText();
    ASSERT_TRUE(server().start_capture()) << server().why_not();
    ASSERT_TRUE(player_.Play()) << player_.GetErrorText();
    ASSERT_TRUE(HeardFor(0.5)) << "the play was not heard within 15 s";
    { testsig::BoundedStall stall(server(), 1s); }
    PostedMessage ended;
    ASSERT_TRUE(notify_.WaitTake(ended, kLimit)) << "the play did not end within 15 s";
    EXPECT_FALSE(player_.EndedByFailure()) << player_.GetErrorText();
    std::this_thread::sleep_for(300ms);
    server().stop_capture();
    // Nothing heard twice, and the play goes on to its end; PipeWire drops
    // some of what it held when it went on, up to the time it stood. The
    // capture itself, whose server stood too, may hear a few windows more
    // at the stall, far fewer than a device's ring played again (200 ms).
    const double heard = SoundingWindowsSeconds(server().captured());
    EXPECT_LT(heard, 3.1);
    EXPECT_GT(heard, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Servers, WaveOnAStalledServer, testsig::EveryTimedServer(), testsig::TimedServerName());

// A server that stays hung: one kind is enough, since the player's watch
// does not depend on the server, and each case lasts seconds.
using WaveOnAHungServer = testsig::OnEveryServer<WaveOnAServer>;

TEST_P(WaveOnAHungServer, APositionReadAndStopAnswerAtOnceWhileTheServerHangs) {
    ASSERT_TRUE(player_.Open(Tone(10.0).c_str())) << player_.GetErrorText();
    ASSERT_TRUE(server().start_capture()) << server().why_not();
    ASSERT_TRUE(player_.Play()) << player_.GetErrorText();
    ASSERT_TRUE(HeardFor(0.5)) << "the play was not heard within 15 s";
    testsig::BoundedStall stall(server(), 10s);
    std::this_thread::sleep_for(500ms);
    auto started = Clock::now();
    player_.GetPosition();
    EXPECT_LT(Clock::now() - started, kAnswer) << "a position read waited on the hung server";
    started = Clock::now();
    player_.Stop(true);
    EXPECT_LT(Clock::now() - started, kAnswer) << "Stop waited on the hung server";
    EXPECT_EQ(player_.GetState(), TWavePlayer::Stopped);
}

TEST_P(WaveOnAHungServer, AServerThatStaysHungEndsThePlayWithOneMessage) {
    player_.SetNotify(kWindow, kPlayEnd);
    ASSERT_TRUE(player_.Open(Tone(20.0).c_str())) << player_.GetErrorText();
    ASSERT_TRUE(server().start_capture()) << server().why_not();
    ASSERT_TRUE(player_.Play()) << player_.GetErrorText();
    ASSERT_TRUE(HeardFor(0.5)) << "the play was not heard within 15 s";
    PostedMessage ended;
    {
        testsig::BoundedStall stall(server(), 30s);
        ASSERT_TRUE(notify_.WaitTake(ended, 12s)) << "the play went on for 12 s on a hung server";
        EXPECT_EQ(player_.GetState(), TWavePlayer::Stopped);
        EXPECT_TRUE(player_.EndedByFailure());
        ASSERT_NE(player_.GetErrorText(), nullptr);
        EXPECT_STREQ(player_.GetErrorText(), "The sound device stopped playing.");
    }
    EXPECT_FALSE(notify_.WaitTake(ended, 1s)) << "a second message " << ended.message;
}

// A position read and Stop answer at once however long the server hangs,
// and a hang that lasts ends the play with one message. Beside a sanitized
// build's tests its bounds are missed now and then; the scripted PCM pins
// the same behaviour.
INSTANTIATE_TEST_SUITE_P(DISABLED_Servers, WaveOnAHungServer, testsig::TimedServers({SoundServerKind::pulseaudio}),
                         testsig::TimedServerName());

// JACK with the periods its users choose: the buffer is the device's
// period's business, never refused.
class WaveOnJackPeriods : public WaveOnAServer, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override { StartServer(SoundServerKind::jack, {GetParam()}); }
};

TEST_P(WaveOnJackPeriods, PlayAndRecordWorkWithTheServersPeriod) {
    ASSERT_TRUE(player_.Open(Tone(0.5).c_str())) << player_.GetErrorText();
    ASSERT_TRUE(server().start_capture()) << server().why_not();
    ASSERT_TRUE(player_.Play()) << player_.GetErrorText();
    ASSERT_TRUE(testsig::wait_for([&] { return player_.GetState() == TWavePlayer::Stopped; }, kLimit));
    EXPECT_EQ(player_.GetErrorText(), nullptr) << player_.GetErrorText();
    EXPECT_NEAR(Seconds(HeardAfter(300ms).frames()), 0.5, kToleranceSeconds);

    TWaveFileRecorder recorder;
    const std::string path = dir_.file("take.wav");
    ASSERT_TRUE(recorder.Prepare(path.c_str(), kRate, 1, 16)) << recorder.GetErrorText();
    ASSERT_TRUE(recorder.Record()) << recorder.GetErrorText();
    EXPECT_TRUE(testsig::wait_for([&] { return recorder.DataBytes() >= uint32_t(kRate) / 5; }, kLimit))
        << "the recording took nothing in 15 s";
    recorder.Stop(true);
    EXPECT_EQ(recorder.DeviceFailure(), nullptr);
}

// Through plug and jack a buffer time asked before any period is refused:
// the ring is made of the server's own periods, whatever their size.
INSTANTIATE_TEST_SUITE_P(Periods, WaveOnJackPeriods, ::testing::Values(256, 512, 1024),
                         [](const auto& info) { return "Of" + std::to_string(info.param) + "Frames"; });

}  // namespace
