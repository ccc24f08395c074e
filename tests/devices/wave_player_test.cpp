// The wave player against the virtual wave output: the sink plays only the
// frames a test lets pass, so every byte the device received can be checked.
#include "devices/wave_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/virtual/virtual_wave_out.h"
#include "support/doubles/failing_wave_devices.h"
#include "support/signals.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"
#include "support/wav_image.h"

namespace {

using namespace std::chrono_literals;

// Any values will do here; the end notice must carry both back unchanged.
constexpr NotifyWindow kWindow = 77;
constexpr uint32_t kPlayEnd = 2026;
// 10 ms at 44100 Hz: device positions land on whole milliseconds.
constexpr uint64_t kStep = 441;

// Player device 0 is the wave mapper. Device ids 1 and up are these names in order, and they are
// played into out.Played(id - 1).
struct Rig {
    explicit Rig(std::vector<std::string> devices = {"Card A", "Card B"}) : out(std::move(devices)) {}

    // A 44100 Hz stereo 16-bit file of `seconds`; returns its sample bytes.
    // The player reads with `reader` when one is given.
    std::vector<uint8_t> OpenStereo(double seconds, int frames = -1, std::unique_ptr<TWaveReader> reader = nullptr) {
        // A frame count of -1 means "use seconds", so 1.0 seconds is 44100 frames.
        const int count = frames >= 0 ? frames : int(44100 * seconds);
        testsig::Samples samples = testsig::channel_pattern(size_t(count), 2);
        path = dir.file("44100-2-16.wav");
        testsig::write_bytes(path, testsig::pcm16_wav(samples, 2, 44100));
        // The player is built over whatever system points to at this moment, so tests that want
        // the failing system must set it before calling.
        player = reader ? std::make_unique<TWavePlayer>(*system, notify, std::move(reader))
                        : std::make_unique<TWavePlayer>(*system, notify);
        player->SetNotify(kWindow, kPlayEnd);
        EXPECT_TRUE(player->Open(path.c_str()));
        // Two bytes per 16-bit sample make 4 bytes per stereo frame, which matches the default
        // block align of Frames.
        const auto* bytes = reinterpret_cast<const uint8_t*>(samples.data());
        return std::vector<uint8_t>(bytes, bytes + samples.size() * 2);
    }

    // Lets `frames` pass on the device, waiting for the worker to queue them.
    void Pass(uint64_t frames) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (frames > 0 && std::chrono::steady_clock::now() < deadline) {
            // Lets at most 10 ms through per step. When nothing is queued, it waits up to 5 ms for
            // the worker. Frames not passed within 10 s fail the test.
            const uint64_t played = out.Consume(std::min(frames, kStep));
            frames -= played;
            if (played == 0) out.WaitQueued(1, 5ms);
        }
        ASSERT_EQ(frames, 0u);
    }

    // Plays until the end notice; false when none comes.
    bool PlayOut() {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            // Only once the device has nothing left is the notice queue polled. Frames that keep
            // coming are played until the deadline.
            if (out.Consume(kStep) == 0) {
                PostedMessage message;
                if (notify.WaitTake(message, 2ms)) {
                    ended.push_back(message);
                    return true;
                }
            }
        }
        return false;
    }

    // Waits for the end notice without playing anything; false when none
    // comes.
    bool EndsByItself() {
        PostedMessage message;
        // Nothing is consumed, for faults where the playback must end without the device playing.
        if (!notify.WaitTake(message, 15s)) return false;
        ended.push_back(message);
        return true;
    }

    testsig::TempDir dir;
    std::string path;
    VirtualWaveOutSystem out;
    FailingWaveOutSystem failing{out};
    // Where the player plays: the virtual output, or the failing one over it.
    IWaveOutSystem* system = &out;
    NotifyQueue notify;
    std::unique_ptr<TWavePlayer> player;
    std::vector<PostedMessage> ended;
};

// Turns frame indices into bytes: Frames(bytes, 44100, 88200) is the second second of a stereo
// 16-bit file.
std::vector<uint8_t> Frames(const std::vector<uint8_t>& bytes, size_t first, size_t end, size_t blockAlign = 4) {
    return std::vector<uint8_t>(bytes.begin() + first * blockAlign, bytes.begin() + end * blockAlign);
}

std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(WavePlayer, PlaysExactlyTheFramesOfItsRange) {
    Rig rig;
    const auto bytes = rig.OpenStereo(3.0);
    // The range is set in milliseconds: 1000..2000 ms is frames 44100..88200.
    rig.player->SetRangeStart(1000);
    rig.player->SetRangeEnd(2000);
    ASSERT_TRUE(rig.player->Play());
    EXPECT_EQ(rig.player->GetState(), TWavePlayer::Playing);
    ASSERT_TRUE(rig.PlayOut());
    EXPECT_EQ(rig.out.Played(0), Frames(bytes, 44100, 88200));
    ASSERT_EQ(rig.ended.size(), 1u);
    EXPECT_EQ(rig.ended[0].window, kWindow);
    EXPECT_EQ(rig.ended[0].message, kPlayEnd);
    // The end notice names the player in wParam and carries 0 in lParam.
    EXPECT_EQ(rig.ended[0].wParam, reinterpret_cast<uintptr_t>(rig.player.get()));
    EXPECT_EQ(rig.ended[0].lParam, 0u);
    rig.player->Stop(false);
    EXPECT_EQ(rig.player->GetState(), TWavePlayer::Stopped);
    EXPECT_EQ(rig.out.OpenDevices(), 0);
    // Stop after the end posts nothing more.
    EXPECT_TRUE(rig.notify.TakeAll().empty());
}

TEST(WavePlayer, PlaysAgainFromTheRangeStartAfterPlayingOut) {
    // The worker that played the range out is still to be joined when Play
    // comes; every later Play must start cleanly all the same.
    Rig rig;
    const auto bytes = rig.OpenStereo(1.0);
    rig.player->SetRangeEnd(300);
    for (int round = 1; round <= 3; ++round) {
        ASSERT_TRUE(rig.player->Play()) << round;
        ASSERT_TRUE(rig.PlayOut()) << round;
    }
    std::vector<uint8_t> expected;
    // 300 ms is 13230 frames, played the same in each of the 3 rounds.
    for (int round = 0; round < 3; ++round) expected = Join(expected, Frames(bytes, 0, 13230));
    EXPECT_EQ(rig.out.Played(0), expected);
    EXPECT_EQ(rig.ended.size(), 3u);
}

TEST(WavePlayer, LengthIsRoundedUpToTheMillisecond) {
    // The length is rounded up: 44101 frames is 1000.02 ms, giving 1001, and 1 frame is 0.023 ms,
    // giving 1. The range end starts at the length.
    for (const auto& [frames, ms] : {std::pair{44101, 1001u}, {44100, 1000u}, {1, 1u}}) {
        Rig rig;
        rig.OpenStereo(0, frames);
        EXPECT_EQ(rig.player->GetLength(), ms) << frames;
        EXPECT_EQ(rig.player->GetRangeEnd(), ms) << frames;
    }
}

struct Negotiation {
    const char* name;
    uint32_t rate;
    uint16_t channels;
    uint16_t bits;
    // An empty list makes the virtual output accept every format.
    std::vector<WaveFormat> accepted;
    std::vector<WaveFormat> tried;  // the first tries, in order
};

class WavePlayerNegotiation : public ::testing::TestWithParam<Negotiation> {};

TEST_P(WavePlayerNegotiation, TriesFormatsInItsOrder) {
    const Negotiation& c = GetParam();
    Rig rig;
    rig.out.SetAcceptedFormats(c.accepted);
    const std::string path = rig.dir.file("in.wav");
    // 100 ms of silence in the file's own format.
    const size_t frames = c.rate / 10;
    if (c.bits == 8)
        testsig::write_bytes(path, testsig::pcm8_wav(std::vector<uint8_t>(frames * c.channels, 128), c.channels, int(c.rate)));
    else
        testsig::write_bytes(path, testsig::pcm16_wav(testsig::Samples(frames * c.channels), c.channels, int(c.rate)));
    TWavePlayer player(rig.out, rig.notify);
    ASSERT_TRUE(player.Open(path.c_str()));
    // Pause opens the device, and its opens are then checked one by one against the expected
    // tries.
    ASSERT_TRUE(player.Pause());
    const auto opens = rig.out.Opens();
    ASSERT_EQ(opens.size(), c.tried.size());
    for (size_t i = 0; i < opens.size(); ++i) {
        // No device is selected, so each try goes to the wave mapper.
        EXPECT_EQ(opens[i].deviceId, WAVE_MAPPER);
        EXPECT_TRUE(opens[i].format == c.tried[i]) << "try " << i << ": " << opens[i].format.samplesPerSec << "/"
                                                    << opens[i].format.channels << "/" << opens[i].format.bitsPerSample;
    }
    player.Close();
    EXPECT_EQ(rig.out.OpenDevices(), 0);
}

// At 22050 Hz the tries run over 1 then 2 channels before the rate rises to 44100. The 13th try,
// 44100/2/16, is the one accepted.
INSTANTIATE_TEST_SUITE_P(
    Formats, WavePlayerNegotiation,
    ::testing::Values(
        Negotiation{"OwnFormatFirst", 44100, 2, 16, {}, {PcmWaveFormat(44100, 2, 16)}},
        Negotiation{"LowRateStartsAt11025",
                    8000,
                    1,
                    8,
                    {PcmWaveFormat(11025, 1, 16)},
                    {PcmWaveFormat(11025, 1, 8), PcmWaveFormat(11025, 1, 16)}},
        Negotiation{"ChannelsBeforeRates",
                    22050,
                    1,
                    16,
                    {PcmWaveFormat(44100, 2, 16)},
                    {PcmWaveFormat(22050, 1, 16), PcmWaveFormat(22050, 1, 16), PcmWaveFormat(22050, 1, 8),
                     PcmWaveFormat(22050, 2, 16), PcmWaveFormat(22050, 2, 16), PcmWaveFormat(22050, 2, 8),
                     PcmWaveFormat(22050, 1, 16), PcmWaveFormat(22050, 1, 16), PcmWaveFormat(22050, 1, 8),
                     PcmWaveFormat(44100, 1, 16), PcmWaveFormat(44100, 1, 16), PcmWaveFormat(44100, 1, 8),
                     PcmWaveFormat(44100, 2, 16)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WavePlayer, NoAcceptedFormatReportsTheLastTriesResult) {
    Rig rig;
    rig.out.SetAcceptedFormats({PcmWaveFormat(96000, 2, 16)});
    rig.OpenStereo(0.5);
    EXPECT_FALSE(rig.player->Play());
    // 36 formats are tried before Play gives up, and the code and text are those of the last try.
    EXPECT_EQ(rig.out.Opens().size(), 36u);
    EXPECT_EQ(rig.player->GetErrorCode(), WAVERR_BADFORMAT);
    EXPECT_STREQ(rig.player->GetErrorText(), MultimediaResultText(WAVERR_BADFORMAT));
    EXPECT_EQ(rig.player->GetState(), TWavePlayer::Stopped);
    EXPECT_EQ(rig.player->GetPosition(), 0u);
    // Nothing is left behind: the next try asks the device again.
    rig.out.SetAcceptedFormats({});
    EXPECT_TRUE(rig.player->Play());
}

TEST(WavePlayer, PauseHoldsPlaybackAndPlayGoesOn) {
    Rig rig;
    const auto bytes = rig.OpenStereo(1.0);
    ASSERT_TRUE(rig.player->Play());
    // 8820 frames is 200 ms; the pause holds the device, so nothing more passes.
    rig.Pass(8820);
    ASSERT_TRUE(rig.player->Pause());
    EXPECT_EQ(rig.player->GetState(), TWavePlayer::Paused);
    EXPECT_TRUE(rig.out.Paused());
    EXPECT_EQ(rig.out.Consume(kStep), 0u);
    const uint32_t held = rig.player->GetPosition();
    // The position follows what the device has played, so it cannot run past the 200 ms let
    // through.
    EXPECT_LE(held, 200u);
    EXPECT_EQ(rig.player->GetPosition(), held);
    // A second Pause is refused, since the player is already paused.
    EXPECT_FALSE(rig.player->Pause());
    EXPECT_STREQ(rig.player->GetErrorText(), "Invalid state.");
    ASSERT_TRUE(rig.player->Play());
    ASSERT_TRUE(rig.PlayOut());
    // Resuming plays every byte once, with no gap and no repeat.
    EXPECT_EQ(rig.out.Played(0), bytes);
}

TEST(WavePlayer, SetPositionWhilePausedTakesEffectAtPlay) {
    Rig rig;
    const auto bytes = rig.OpenStereo(1.0);
    ASSERT_TRUE(rig.player->Pause());
    // 500 ms is frame 22050; the paused device only starts from there at Play.
    rig.player->SetPosition(500);
    EXPECT_EQ(rig.player->GetPosition(), 500u);
    ASSERT_TRUE(rig.player->Play());
    ASSERT_TRUE(rig.PlayOut());
    EXPECT_EQ(rig.out.Played(0), Frames(bytes, 22050, 44100));
}

TEST(WavePlayer, SetPositionWhilePlayingJumps) {
    Rig rig;
    const auto bytes = rig.OpenStereo(2.0);
    ASSERT_TRUE(rig.player->Play());
    rig.Pass(8820);
    rig.player->SetPosition(1500);
    ASSERT_TRUE(rig.PlayOut());
    // After 200 ms the jump to 1500 ms (frame 66150) drops what was queued in between, so the next
    // frame played is 66150.
    EXPECT_EQ(rig.out.Played(0), Join(Frames(bytes, 0, 8820), Frames(bytes, 66150, 88200)));
}

TEST(WavePlayer, RangeEndBelowThePositionRestartsAtTheRangeStart) {
    Rig rig;
    const auto bytes = rig.OpenStereo(2.0);
    rig.player->SetRangeStart(100);
    ASSERT_TRUE(rig.player->Play());
    // The range starts at 100 ms (frame 4410); 22050 more frames bring the position to 600 ms.
    rig.Pass(22050);  // to 600 ms
    EXPECT_EQ(rig.player->GetPosition(), 600u);
    rig.player->SetRangeEnd(400);
    ASSERT_TRUE(rig.PlayOut());
    // Setting the end below the position restarts at the range start and plays 4410..17640, up to
    // 400 ms.
    EXPECT_EQ(rig.out.Played(0), Join(Frames(bytes, 4410, 26460), Frames(bytes, 4410, 17640)));
}

TEST(WavePlayer, RangeStartBeyondThePositionRestartsThere) {
    Rig rig;
    const auto bytes = rig.OpenStereo(2.0);
    ASSERT_TRUE(rig.player->Play());
    rig.Pass(4410);
    // 1800 ms is frame 79380, reached after the first 100 ms without playing the frames in
    // between.
    rig.player->SetRangeStart(1800);
    ASSERT_TRUE(rig.PlayOut());
    EXPECT_EQ(rig.out.Played(0), Join(Frames(bytes, 0, 4410), Frames(bytes, 79380, 88200)));
}

TEST(WavePlayer, StopKeepsOrRewindsThePositionAndPostsNothing) {
    Rig rig;
    rig.OpenStereo(2.0);
    ASSERT_TRUE(rig.player->Play());
    // 13230 frames is 300 ms.
    rig.Pass(13230);
    EXPECT_EQ(rig.player->GetPosition(), 300u);
    rig.player->Stop(false);
    EXPECT_EQ(rig.player->GetState(), TWavePlayer::Stopped);
    // Stop(false) keeps the position and Stop(true) rewinds it to 0.
    EXPECT_EQ(rig.player->GetPosition(), 300u);
    ASSERT_TRUE(rig.player->Play());
    rig.player->Stop(true);
    EXPECT_EQ(rig.player->GetPosition(), 0u);
    // A Stop that meets the worker closing its device stands stopped at
    // once and leaves the close to it.
    EXPECT_TRUE(testsig::wait_for([&] { return rig.out.OpenDevices() == 0; }, 2s))
        << "waited for the device to be closed";
    EXPECT_TRUE(rig.notify.TakeAll().empty());
}

TEST(WavePlayer, StopAfterPlayingOutKeepsThePositionAndCloseZeroesIt) {
    // A worker that played its range out has ended by itself: Stop only joins
    // it, rewind or not, so the position stays where playing ended.
    Rig rig;
    rig.OpenStereo(1.0);
    rig.player->SetRangeEnd(300);
    ASSERT_TRUE(rig.player->Play());
    ASSERT_TRUE(rig.PlayOut());
    const uint32_t ended = rig.player->GetPosition();
    EXPECT_GE(ended, 250u);  // at least the first 250 ms buffer was heard
    EXPECT_LE(ended, 300u);
    rig.player->Stop(true);
    EXPECT_EQ(rig.player->GetState(), TWavePlayer::Stopped);
    EXPECT_EQ(rig.player->GetPosition(), ended);
    rig.player->Close();
    EXPECT_EQ(rig.player->GetState(), TWavePlayer::None);
    EXPECT_EQ(rig.player->GetPosition(), 0u);
    EXPECT_EQ(rig.out.OpenDevices(), 0);
}

TEST(WavePlayer, SwitchingDevicesWhilePlayingGoesOnFromThePosition) {
    Rig rig;
    const auto bytes = rig.OpenStereo(1.0);
    // Device 1 plays into out.Played(0) and device 2 into out.Played(1).
    ASSERT_TRUE(rig.player->SelectDevice(1));
    ASSERT_TRUE(rig.player->Play());
    rig.Pass(8820);
    ASSERT_TRUE(rig.player->SelectDevice(2));
    EXPECT_EQ(rig.player->GetState(), TWavePlayer::Playing);
    ASSERT_TRUE(rig.PlayOut());
    EXPECT_EQ(rig.out.Played(0), Frames(bytes, 0, 8820));
    // The second device goes on from frame 8820, with one end notice for the whole play.
    EXPECT_EQ(rig.out.Played(1), Frames(bytes, 8820, 44100));
    EXPECT_EQ(rig.ended.size(), 1u);
}

TEST(WavePlayer, DeviceList) {
    Rig rig({"Card A", "A device name much longer than thirty-one characters"});
    TWavePlayer player(rig.out, rig.notify);
    // The count leaves out the wave mapper, which still has the name of device 0.
    EXPECT_EQ(player.GetDeviceCount(), 2u);
    EXPECT_STREQ(player.GetDeviceName(0), "Wave Mapper");
    EXPECT_STREQ(player.GetDeviceName(1), "Card A");
    // The name is cut to 31 characters.
    EXPECT_STREQ(player.GetDeviceName(2), "A device name much longer than ");
    EXPECT_EQ(player.GetDeviceName(3), nullptr);
    EXPECT_TRUE(player.SelectDevice(0));
    EXPECT_FALSE(player.SelectDevice(3));
    EXPECT_STREQ(player.GetErrorText(), "Device ID out of range.");
}

TEST(WavePlayer, NoDeviceFailsWithNoDriver) {
    Rig rig(std::vector<std::string>{});
    rig.OpenStereo(0.5);
    EXPECT_EQ(rig.player->GetDeviceCount(), 0u);
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Done twice to show each try asks again and stays Stopped.
        EXPECT_FALSE(rig.player->Pause());
        EXPECT_EQ(rig.player->GetErrorCode(), MMSYSERR_NODRIVER);
        EXPECT_STREQ(rig.player->GetErrorText(), MultimediaResultText(MMSYSERR_NODRIVER));
        EXPECT_EQ(rig.player->GetState(), TWavePlayer::Stopped);
    }
}

TEST(WavePlayer, InvalidStatesAndAFileThatDoesNotOpen) {
    Rig rig;
    TWavePlayer player(rig.out, rig.notify);
    EXPECT_FALSE(player.Play());
    EXPECT_STREQ(player.GetErrorText(), "Invalid state.");
    EXPECT_FALSE(player.Pause());
    // A missing file and a truncated RIFF header both leave the player with no file.
    EXPECT_FALSE(player.Open(rig.dir.file("missing.wav").c_str()));
    EXPECT_NE(player.GetErrorText(), nullptr);
    EXPECT_EQ(player.GetState(), TWavePlayer::None);
    testsig::write_bytes(rig.dir.file("garbage.wav"), {'R', 'I', 'F', 'F', 1, 2, 3});
    EXPECT_FALSE(player.Open(rig.dir.file("garbage.wav").c_str()));
    EXPECT_EQ(player.GetState(), TWavePlayer::None);
}

TEST(WavePlayer, PositionFollowsEveryAnswerTypeOfTheDevice) {
    for (const uint32_t type : {TIME_BYTES, TIME_SAMPLES, TIME_MS}) {
        Rig rig;
        rig.OpenStereo(2.0);
        // Whatever unit the device reports its position in, starting at 250 ms and playing 22050
        // frames (500 ms) gives 750.
        rig.out.SetPositionType(type);
        rig.player->SetPosition(250);
        ASSERT_TRUE(rig.player->Play());
        rig.Pass(22050);
        EXPECT_EQ(rig.player->GetPosition(), 750u) << type;
    }
}

TEST(WavePlayer, CloseWhilePlayingEndsEverything) {
    Rig rig;
    rig.OpenStereo(2.0);
    ASSERT_TRUE(rig.player->Play());
    rig.Pass(4410);
    // Closing mid-play closes the device, forgets the file and posts no notice.
    rig.player->Close();
    EXPECT_EQ(rig.player->GetState(), TWavePlayer::None);
    EXPECT_EQ(rig.player->GetLength(), 0u);
    EXPECT_EQ(rig.out.OpenDevices(), 0);
    EXPECT_TRUE(rig.notify.TakeAll().empty());
}

TEST(WavePlayer, AStalledDeviceIsRestartedWhereItWas) {
    Rig rig;
    const auto bytes = rig.OpenStereo(1.0);
    ASSERT_TRUE(rig.player->Play());
    rig.Pass(4410);
    const int resets = rig.out.Resets();
    // A stalled device consumes nothing. The player must notice and reset it within 5 s, then play
    // every byte exactly once.
    rig.out.SetStalled(true);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (rig.out.Resets() == resets && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    ASSERT_GT(rig.out.Resets(), resets);
    rig.out.SetStalled(false);
    ASSERT_TRUE(rig.PlayOut());
    EXPECT_EQ(rig.out.Played(0), bytes);
}

// A device opened again while the last buffers play out, and which then
// plays one of them, has proved itself: a later stall gets a new open of
// its own, not the end of the play.
TEST(WavePlayer, ADeviceOpenedAgainThatPlaysABufferOfTheLastOnesIsOpenedAgainAtALaterStall) {
    Rig rig;
    const auto bytes = rig.OpenStereo(1.0);
    ASSERT_TRUE(rig.player->Play());
    // The whole file is queued at once: the worker only waits for its end.
    ASSERT_TRUE(rig.out.WaitQueued(4, 10s));
    rig.Pass(4410);
    // After the first stall, the reopened device plays one 250 ms buffer before the second stall,
    // which must then be recovered from the same way.
    for (int stall = 1; stall <= 2; ++stall) {
        const int resets = rig.out.Resets();
        rig.out.SetStalled(true);
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (rig.out.Resets() == resets && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        ASSERT_GT(rig.out.Resets(), resets) << "stall " << stall;
        rig.out.SetStalled(false);
        if (stall == 1) rig.Pass(11025);
    }
    ASSERT_TRUE(rig.PlayOut());
    EXPECT_FALSE(rig.player->EndedByFailure()) << rig.player->GetErrorText();
    EXPECT_EQ(rig.out.Played(0), bytes);
    EXPECT_EQ(rig.ended.size(), 1u);
}

TEST(WavePlayer, ADeviceThatFailsForGoodIsOpenedAgainWhereItWas) {
    Rig rig;
    rig.system = &rig.failing;
    const auto bytes = rig.OpenStereo(1.0);
    ASSERT_TRUE(rig.player->Play());
    rig.Pass(4410);
    // Every open device now fails. The player opens one again (2 opens in all) and ends with no
    // failure.
    rig.failing.FailOpenDevices("Connection terminated");
    ASSERT_TRUE(rig.PlayOut());
    EXPECT_EQ(rig.out.Played(0), bytes);
    EXPECT_EQ(rig.failing.Opened(), 2);
    EXPECT_FALSE(rig.player->EndedByFailure());
    EXPECT_EQ(rig.player->GetErrorText(), nullptr);
}

struct LostDevice {
    const char* name;
    // Makes the device fail; the player opens it again once.
    std::function<void(Rig&)> fail;
    // Makes the device of the second open fail too, before it plays.
    std::function<void(Rig&)> failAgain;
    // Undoes the fault so the next Play can open and play.
    std::function<void(Rig&)> comeBack;
    std::string text;
};

void PrintTo(const LostDevice& c, std::ostream* os) { *os << c.name; }

class WavePlayerLosingItsDevice : public ::testing::TestWithParam<LostDevice> {};

TEST_P(WavePlayerLosingItsDevice, EndsThePlaybackSaysWhyAndPlaysAgainOnceTheDeviceIsBack) {
    const LostDevice& c = GetParam();
    Rig rig;
    rig.system = &rig.failing;
    const auto bytes = rig.OpenStereo(3.0);
    ASSERT_TRUE(rig.player->Play());
    // Waits until all buffers are queued, so the fault meets a device with queued work.
    ASSERT_TRUE(rig.out.WaitQueued(TWavePlayer::kBufferCount, 10s));
    rig.Pass(4410);
    c.fail(rig);
    if (c.failAgain) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // The second fault can only be set up on the second open, so the loop waits up to 10 s for
        // it.
        while (rig.failing.Opened() < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(2ms);
        ASSERT_EQ(rig.failing.Opened(), 2);
        c.failAgain(rig);
    }
    ASSERT_TRUE(rig.EndsByItself());
    EXPECT_EQ(rig.ended[0].window, kWindow);
    EXPECT_EQ(rig.ended[0].message, kPlayEnd);
    EXPECT_EQ(rig.player->GetState(), TWavePlayer::Stopped);
    EXPECT_TRUE(rig.player->EndedByFailure());
    ASSERT_NE(rig.player->GetErrorText(), nullptr);
    EXPECT_EQ(std::string(rig.player->GetErrorText()), c.text);
    EXPECT_EQ(rig.out.OpenDevices(), 0);

    c.comeBack(rig);
    // Rewinds, and keeps only the bytes of the new play to compare.
    rig.player->SetPosition(0);
    const size_t before = rig.out.Played(0).size();
    ASSERT_TRUE(rig.player->Play());
    EXPECT_FALSE(rig.player->EndedByFailure());
    ASSERT_TRUE(rig.PlayOut());
    const auto played = rig.out.Played(0);
    EXPECT_EQ(std::vector<uint8_t>(played.begin() + before, played.end()), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WavePlayerLosingItsDevice,
    ::testing::Values(
        LostDevice{"OpenRefusedAfterTheFailure",
                   [](Rig& rig) {
                       rig.out.FailOpens(MMSYSERR_ALLOCATED);
                       // The device's own failure text wins over the refused open's code.
                       rig.failing.FailOpenDevices("Connection refused");
                   },
                   nullptr, [](Rig& rig) { rig.out.FailOpens(MMSYSERR_NOERROR); }, "Connection refused"},
        LostDevice{"OpenRefusedWithoutAText",
                   [](Rig& rig) {
                       rig.out.FailOpens(MMSYSERR_ALLOCATED);
                       // The stall leads to a reopen that is refused; with no failure text, the
                       // open's code text is reported.
                       rig.out.SetStalled(true);
                   },
                   nullptr,
                   [](Rig& rig) {
                       rig.out.SetStalled(false);
                       rig.out.FailOpens(MMSYSERR_NOERROR);
                   },
                   MultimediaResultText(MMSYSERR_ALLOCATED)},
        LostDevice{"FailsAgainAtOnce", [](Rig& rig) { rig.failing.FailOpenDevices("Broken pipe"); },
                   [](Rig& rig) { rig.failing.FailOpenDevices("Connection terminated"); }, [](Rig&) {},
                   "Connection terminated"},
        LostDevice{"RefusesEveryWriteAsWithoutADriver",
                   [](Rig& rig) {
                       rig.out.FailWrites(1000000, MMSYSERR_NODRIVER);
                       rig.Pass(11025 - 4410);  // the first buffer done: the refill is refused
                   },
                   nullptr, [](Rig& rig) { rig.out.FailWrites(0, MMSYSERR_NOERROR); },
                   MultimediaResultText(MMSYSERR_NODRIVER)},
        LostDevice{"StallsOnTheNewDeviceToo", [](Rig& rig) { rig.out.SetStalled(true); }, nullptr,
                   [](Rig& rig) { rig.out.SetStalled(false); }, "The sound device stopped playing."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WavePlayer, ARefusedWriteIsPlayedLaterNotSkipped) {
    Rig rig;
    const auto bytes = rig.OpenStereo(0.5);
    // Only the first write is refused; its buffer still plays in order.
    rig.out.FailWrites(1, MMSYSERR_NOMEM);
    ASSERT_TRUE(rig.player->Play());
    ASSERT_TRUE(rig.PlayOut());
    EXPECT_EQ(rig.out.Played(0), bytes);
}

// A reader whose next read, once armed, waits until the test lets it go.
// A control call that needed the worker's lock during that read would wait
// with it, and the read would then give up waiting and say so.
class HeldBackReader final : public TWaveReader {
public:
    uint32_t Read(void* buffer, uint32_t frames) override {
        {
            std::unique_lock lock(mutex_);
            // Only one read is held. It signals that it is reading, then waits up to 10 s for
            // Release; gaveUp_ records a timeout.
            if (armed_) {
                armed_ = false;
                reading_ = true;
                changed_.notify_all();
                // Only a player that waits on its reading runs this out.
                gaveUp_ = !changed_.wait_for(lock, 10s, [&] { return released_; });
            }
        }
        // Held or not, the actual read follows.
        return TWaveReader::Read(buffer, frames);
    }

    void Arm() {
        std::lock_guard lock(mutex_);
        armed_ = true;
    }
    bool WaitUntilReading() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return reading_; });
    }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    bool GaveUp() {
        std::lock_guard lock(mutex_);
        return gaveUp_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool armed_ = false;
    bool reading_ = false;
    bool released_ = false;
    bool gaveUp_ = false;
};

struct CallDuringARead {
    const char* name;
    // Made while the worker reads the buffer after the first 250 ms.
    std::function<void(TWavePlayer&)> call;
    // What the device plays in all, in frames of the 3 s file.
    std::vector<std::pair<size_t, size_t>> played;
};

class WavePlayerReadingOutsideItsLock : public ::testing::TestWithParam<CallDuringARead> {};

TEST_P(WavePlayerReadingOutsideItsLock, AControlCallAnswersWhileTheWorkerReads) {
    const CallDuringARead& c = GetParam();
    Rig rig;
    auto owned = std::make_unique<HeldBackReader>();
    HeldBackReader& reader = *owned;
    const auto bytes = rig.OpenStereo(3.0, -1, std::move(owned));
    ASSERT_TRUE(rig.player->Play());
    ASSERT_TRUE(rig.out.WaitQueued(TWavePlayer::kBufferCount, 10s));
    // Arming only now leaves the initial fill of the queue unheld.
    reader.Arm();
    rig.Pass(11025);  // one buffer done: the worker reads the next one
    ASSERT_TRUE(reader.WaitUntilReading());
    // Made on the test thread while the worker is held in Read. A call that waited for the worker
    // would only return after the reader gave up.
    c.call(*rig.player);
    reader.Release();
    EXPECT_FALSE(reader.GaveUp());
    // The Pause case is resumed so the play can finish.
    if (rig.player->GetState() == TWavePlayer::Paused) {
        ASSERT_TRUE(rig.player->Play());
    }
    ASSERT_TRUE(rig.PlayOut());
    std::vector<uint8_t> expected;
    for (const auto& [first, end] : c.played) expected = Join(expected, Frames(bytes, first, end));
    EXPECT_EQ(rig.out.Played(0), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, WavePlayerReadingOutsideItsLock,
    ::testing::Values(
        CallDuringARead{"GetPosition", [](TWavePlayer& player) { EXPECT_EQ(player.GetPosition(), 250u); },
                        {{0, 132300}}},
        CallDuringARead{"Pause",
                        [](TWavePlayer& player) {
                            EXPECT_TRUE(player.Pause());
                            EXPECT_EQ(player.GetPosition(), 250u);
                        },
                        {{0, 132300}}},
        // The buffer read for the old place is dropped, never played.
        CallDuringARead{"SetPosition", [](TWavePlayer& player) { player.SetPosition(500); },
                        {{0, 11025}, {22050, 132300}}},
        CallDuringARead{"SetRangeEnd",
                        [](TWavePlayer& player) {
                            // 2100 ms is frame 92610, where playing now ends.
                            player.SetRangeEnd(2100);
                            EXPECT_EQ(player.GetRangeEnd(), 2100u);
                        },
                        {{0, 92610}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
