// The wave player and recorder on the system's ALSA devices, under an ALSA
// configuration of the test's own. The devices listed are the machine's
// cards (CI machines have none); the mapper is ALSA's default, which plays
// and records there too when it opens, as through a sound server: the
// `file` plugin, which keeps no time and shows the bytes, or a sound server
// of the test's own that keeps time, as on a desktop, heard through its
// sink's capture.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "devices/wave_file_recorder.h"
#include "devices/wave_player.h"
#include "platform/wave/alsa_pcm.h"
#include "platform/wave/wave_in.h"
#include "platform/wave/wave_out.h"
#include "support/alsa_config.h"
#include "support/signals.h"
#include "support/temp_dir.h"
#include "support/timed_sound_server.h"
#include "support/wait_for.h"
#include "support/wav_image.h"

namespace {

using namespace std::chrono_literals;

bool HasSoundCard() {
    int card = -1;
    return snd_card_next(&card) >= 0 && card >= 0;
}

// The samples of a PCM WAV image made by testsig: its data chunk, after a
// 44-byte header, without the pad byte of an odd size.
std::vector<uint8_t> DataOf(const std::vector<uint8_t>& wav) {
    const uint32_t size = uint32_t(wav[40] | wav[41] << 8 | wav[42] << 16 | wav[43] << 24);
    return {wav.begin() + 44, wav.begin() + 44 + size};
}

// What the file plugin has written of a play of `wav`, once it has written
// all of it: the plugin writes the last of a play as the device closes,
// which the player's worker does after the player has counted the end.
std::vector<uint8_t> PlayedOnceWritten(const testsig::AlsaConfig& alsa, const std::vector<uint8_t>& wav) {
    const size_t bytes = DataOf(wav).size();
    testsig::wait_for([&] { return alsa.played_size() >= bytes; }, 5s);
    return alsa.played();
}

// Everything the recorder hands over, kept in order.
class KeptBuffers final : public IWaveProcessor {
public:
    void Process(const void* data, uint32_t bytes) override {
        const auto* begin = static_cast<const uint8_t*>(data);
        std::lock_guard lock(mutex_);
        bytes_.insert(bytes_.end(), begin, begin + bytes);
    }
    std::vector<uint8_t> Bytes() {
        std::lock_guard lock(mutex_);
        return bytes_;
    }

private:
    std::mutex mutex_;
    std::vector<uint8_t> bytes_;
};

TEST(WaveAlsa, WithoutASoundCardOrADefaultThePlayerListsOnlyTheMapperAndCannotOpen) {
    if (HasSoundCard()) GTEST_SKIP() << "this machine has a sound card";
    testsig::AlsaConfig alsa(testsig::AlsaDefault::unopenable);
    testsig::TempDir dir;
    const std::string path = dir.file("44100-1-16.wav");
    testsig::write_bytes(path, testsig::pcm16_wav(testsig::sine(440, 0.2, 44100), 1, 44100));
    TWavePlayer player;
    EXPECT_EQ(player.GetDeviceCount(), 0u);
    EXPECT_STREQ(player.GetDeviceName(0), "Wave Mapper");
    EXPECT_EQ(player.GetDeviceName(1), nullptr);
    ASSERT_TRUE(player.Open(path.c_str()));
    EXPECT_FALSE(player.Play());
    EXPECT_EQ(player.GetErrorCode(), MMSYSERR_NODRIVER);
    EXPECT_STREQ(player.GetErrorText(), MultimediaResultText(MMSYSERR_NODRIVER));
    EXPECT_EQ(player.GetState(), TWavePlayer::Stopped);
}

TEST(WaveAlsa, WithoutASoundCardOrADefaultTheRecorderListsOnlyTheMapperAndCannotOpen) {
    if (HasSoundCard()) GTEST_SKIP() << "this machine has a sound card";
    testsig::AlsaConfig alsa(testsig::AlsaDefault::unopenable);
    TWaveFileRecorder recorder;
    EXPECT_EQ(recorder.Recorder().GetDeviceCount(), 0u);
    EXPECT_STREQ(recorder.Recorder().GetDeviceName(0), "Wave Mapper");
    EXPECT_FALSE(recorder.StartDevice(44100, 2, 16));
    EXPECT_EQ(recorder.Recorder().GetErrorCode(), MMSYSERR_NODRIVER);
    EXPECT_STREQ(recorder.GetErrorText(), MultimediaResultText(MMSYSERR_NODRIVER));
}

// The list stays the cards; only the mapper reaches the default.
TEST(WaveAlsa, WithoutASoundCardTheListStaysEmptyAndTheMapperOpensTheDefault) {
    if (HasSoundCard()) GTEST_SKIP() << "this machine has a sound card";
    testsig::AlsaConfig alsa(testsig::AlsaDefault::file_plugin);
    TWavePlayer player;
    EXPECT_EQ(player.GetDeviceCount(), 0u);
    EXPECT_EQ(player.GetDeviceName(1), nullptr);
    TWaveRecorder recorder(100);
    EXPECT_EQ(recorder.GetDeviceCount(), 0u);
    EXPECT_EQ(recorder.GetDeviceName(1), nullptr);
    std::string device;
    EXPECT_EQ(AlsaPcmDeviceName({}, WAVE_MAPPER, device), MMSYSERR_NOERROR);
    EXPECT_EQ(device, "default");
    EXPECT_EQ(AlsaPcmDeviceName({}, 0, device), MMSYSERR_BADDEVICEID);

    const WaveFormat format = PcmWaveFormat(44100, 2, 16);
    AutoResetEvent done;
    std::unique_ptr<IWaveOutDevice> out;
    EXPECT_EQ(SystemWaveOut().Open(WAVE_MAPPER, format, done, out), MMSYSERR_NOERROR);
    EXPECT_NE(out, nullptr);
    EXPECT_EQ(SystemWaveOut().Open(0, format, done, out), MMSYSERR_BADDEVICEID);
    ThreadMessageQueue queue;
    std::unique_ptr<IWaveInDevice> in;
    EXPECT_EQ(SystemWaveIn().Open(WAVE_MAPPER, format, queue, in), MMSYSERR_NOERROR);
    EXPECT_NE(in, nullptr);
    EXPECT_EQ(SystemWaveIn().Open(0, format, queue, in), MMSYSERR_BADDEVICEID);
}

// Formats the first try opens as they are (rates of 11025 Hz and more), so
// the default receives the file's own bytes.
struct PlayedFile {
    const char* name;
    int rate;
    int channels;
    int bits;
};

void PrintTo(const PlayedFile& file, std::ostream* out) { *out << file.name; }

class WaveAlsaPlays : public ::testing::TestWithParam<PlayedFile> {};

TEST_P(WaveAlsaPlays, TheMapperPlaysTheFilesSamplesOnTheDefaultByteForByte) {
    const PlayedFile& file = GetParam();
    testsig::AlsaConfig alsa(testsig::AlsaDefault::file_plugin);
    testsig::TempDir dir;
    const std::string path = dir.file(file.name);
    // 1.3 s: more than the eight buffers hold, and a last buffer part filled.
    const size_t frames = size_t(file.rate) * 13 / 10;
    const testsig::Samples samples = testsig::channel_pattern(frames, file.channels);
    std::vector<uint8_t> wav;
    if (file.bits == 16) {
        wav = testsig::pcm16_wav(samples, file.channels, file.rate);
    } else {
        std::vector<uint8_t> bytes;
        for (int16_t s : samples) bytes.push_back(uint8_t(uint16_t(s) >> 4));
        wav = testsig::pcm8_wav(bytes, file.channels, file.rate);
    }
    testsig::write_bytes(path, wav);

    TWavePlayer player;
    ASSERT_TRUE(player.Open(path.c_str()));
    ASSERT_TRUE(player.Play()) << player.GetErrorText();
    ASSERT_TRUE(testsig::wait_for([&] { return player.GetState() == TWavePlayer::Stopped; }));
    EXPECT_EQ(player.GetErrorText(), nullptr);
    EXPECT_EQ(PlayedOnceWritten(alsa, wav), DataOf(wav));
}

INSTANTIATE_TEST_SUITE_P(Formats, WaveAlsaPlays,
                         ::testing::Values(PlayedFile{"44100-2-16.wav", 44100, 2, 16},
                                           PlayedFile{"22050-1-8.wav", 22050, 1, 8},
                                           PlayedFile{"11025-2-8.wav", 11025, 2, 8}),
                         [](const auto& info) {
                             return "At" + std::to_string(info.param.rate) + "Hz" +
                                    std::to_string(info.param.channels) + "x" + std::to_string(info.param.bits);
                         });

// An environment variable set (or, given null, unset) while the object
// lives, and as it was afterwards.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* was = std::getenv(name)) previous_ = was;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedVariable() {
        if (previous_) ::setenv(name_, previous_->c_str(), 1);
        else ::unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> previous_;
};

// The user's own ALSA files name a default that cannot open; the test's
// configuration is read in their place, so the mapper still plays.
TEST(WaveAlsa, TheTestsConfigurationIsReadInPlaceOfTheUsersFiles) {
    testsig::TempDir home;
    std::filesystem::create_directories(home.path() / ".config" / "alsa");
    for (const char* name : {".asoundrc", ".config/alsa/asoundrc"})
        std::ofstream(home.file(name)) << "pcm.!default { type hw; card 31 }\n";
    const ScopedVariable userHome("HOME", home.path().c_str());
    const ScopedVariable userConfig("XDG_CONFIG_HOME", nullptr);
    testsig::TempDir dir;
    const std::string path = dir.file("22050-1-16.wav");
    const std::vector<uint8_t> wav = testsig::pcm16_wav(testsig::ramp(2205), 1, 22050);
    testsig::write_bytes(path, wav);
    testsig::AlsaConfig alsa(testsig::AlsaDefault::file_plugin);
    TWavePlayer player;
    ASSERT_TRUE(player.Open(path.c_str()));
    ASSERT_TRUE(player.Play()) << player.GetErrorText();
    ASSERT_TRUE(testsig::wait_for([&] { return player.GetState() == TWavePlayer::Stopped; }));
    EXPECT_EQ(PlayedOnceWritten(alsa, wav), DataOf(wav));
}

TEST(WaveAlsa, TheMapperRecordsTheSamplesTheDefaultCaptures) {
    testsig::AlsaConfig alsa(testsig::AlsaDefault::file_plugin);
    // 0.35 s at 22050 Hz stereo: three buffers and a half.
    const testsig::Samples samples = testsig::channel_pattern(7717, 2);
    const std::vector<uint8_t> fed = DataOf(testsig::pcm16_wav(samples, 2, 22050));
    alsa.feed(fed);
    KeptBuffers kept;
    TWaveRecorder recorder(100);
    recorder.SetFormat(22050, 2, 16, &kept);
    ASSERT_TRUE(recorder.Start()) << recorder.GetErrorText();
    // The default gives what was fed as fast as it is read, then nothing
    // new: the recording's start is the samples fed, whole.
    ASSERT_TRUE(testsig::wait_for([&] { return kept.Bytes().size() >= fed.size(); }));
    recorder.Stop();
    const std::vector<uint8_t> recorded = kept.Bytes();
    ASSERT_GE(recorded.size(), fed.size());
    EXPECT_EQ(std::vector<uint8_t>(recorded.begin(), recorded.begin() + std::ptrdiff_t(fed.size())), fed);
    EXPECT_EQ(recorder.GetErrorText(), nullptr);
}

// ALSA's default as JACK users set it up: `plug` in front of a device whose
// periods are whole blocks of the server's period, here in the files' own
// format, so that plug hands the bytes on as they are. A ring of exactly
// 200 ms is a whole number of such blocks only where a block divides it
// (441 frames at 22050 Hz); the others take the nearest ring they have.
class WaveAlsaOnFixedPeriods : public ::testing::TestWithParam<unsigned> {
protected:
    testsig::AlsaConfig alsa_{testsig::FixedPeriods{GetParam(), 22050, 1, "S16_LE"}};
};

TEST_P(WaveAlsaOnFixedPeriods, ThePlayerPlaysTheFilesSamplesByteForByte) {
    testsig::TempDir dir;
    const std::string path = dir.file("22050-1-16.wav");
    // 1.3 s: more than the eight buffers hold, and a last buffer part filled.
    const std::vector<uint8_t> wav = testsig::pcm16_wav(testsig::channel_pattern(28665, 1), 1, 22050);
    testsig::write_bytes(path, wav);
    TWavePlayer player;
    ASSERT_TRUE(player.Open(path.c_str()));
    ASSERT_TRUE(player.Play()) << player.GetErrorText();
    ASSERT_TRUE(testsig::wait_for([&] { return player.GetState() == TWavePlayer::Stopped; }));
    EXPECT_EQ(player.GetErrorText(), nullptr);
    EXPECT_EQ(PlayedOnceWritten(alsa_, wav), DataOf(wav));
}

TEST_P(WaveAlsaOnFixedPeriods, TheRecorderRecordsTheSamplesTheDeviceCaptures) {
    // 0.35 s: three buffers and a half.
    const std::vector<uint8_t> fed = DataOf(testsig::pcm16_wav(testsig::channel_pattern(7717, 1), 1, 22050));
    alsa_.feed(fed);
    KeptBuffers kept;
    TWaveRecorder recorder(100);
    recorder.SetFormat(22050, 1, 16, &kept);
    ASSERT_TRUE(recorder.Start()) << recorder.GetErrorText();
    ASSERT_TRUE(testsig::wait_for([&] { return kept.Bytes().size() >= fed.size(); }));
    recorder.Stop();
    const std::vector<uint8_t> recorded = kept.Bytes();
    ASSERT_GE(recorded.size(), fed.size());
    EXPECT_EQ(std::vector<uint8_t>(recorded.begin(), recorded.begin() + std::ptrdiff_t(fed.size())), fed);
    EXPECT_EQ(recorder.GetErrorText(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Blocks, WaveAlsaOnFixedPeriods, ::testing::Values(256u, 441u, 512u, 1024u),
                         [](const auto& info) { return "Of" + std::to_string(info.param) + "Frames"; });

// JACK's own format behind plug: 32-bit float, stereo, at the server's
// rate, in periods of 1024 frames. Every format that the player and the
// recorder try opens, each direction with the whole periods nearest a ring
// of 200 ms.
struct OpenedFormat {
    snd_pcm_stream_t stream;
    unsigned rate;
    uint16_t channels;
    uint16_t bits;
};

void PrintTo(const OpenedFormat& format, std::ostream* out) {
    *out << (format.stream == SND_PCM_STREAM_PLAYBACK ? "playback " : "capture ") << format.rate << " Hz "
         << format.channels << "x" << format.bits;
}

class WaveAlsaBehindPlugOnJacksFormat : public ::testing::TestWithParam<OpenedFormat> {};

TEST_P(WaveAlsaBehindPlugOnJacksFormat, OpensWithARingOfWholePeriodsNear200ms) {
    const OpenedFormat& opened = GetParam();
    testsig::AlsaConfig alsa(testsig::FixedPeriods{1024, 44100, 2, "FLOAT_LE"});
    snd_pcm_t* pcm = nullptr;
    bool canPause = false;
    ASSERT_EQ(OpenAlsaPcm("default", opened.stream, PcmWaveFormat(opened.rate, opened.channels, opened.bits), pcm,
                          canPause),
              MMSYSERR_NOERROR);
    const AlsaPcmHandle handle(pcm);
    snd_pcm_hw_params_t* set;
    snd_pcm_hw_params_alloca(&set);
    ASSERT_GE(snd_pcm_hw_params_current(pcm, set), 0);
    snd_pcm_uframes_t ring = 0;
    ASSERT_GE(snd_pcm_hw_params_get_buffer_size(set, &ring), 0);
    // 1024 frames at 44100 Hz are 23.2 ms: eight of them, 186 ms, are the
    // whole periods nearest.
    EXPECT_NEAR(double(ring) / opened.rate, 0.186, 0.005);
}

INSTANTIATE_TEST_SUITE_P(Formats, WaveAlsaBehindPlugOnJacksFormat,
                         ::testing::Values(OpenedFormat{SND_PCM_STREAM_PLAYBACK, 22050, 1, 16},
                                           OpenedFormat{SND_PCM_STREAM_PLAYBACK, 44100, 2, 16},
                                           OpenedFormat{SND_PCM_STREAM_PLAYBACK, 11025, 1, 8},
                                           OpenedFormat{SND_PCM_STREAM_CAPTURE, 44100, 1, 16},
                                           OpenedFormat{SND_PCM_STREAM_CAPTURE, 22050, 2, 8},
                                           OpenedFormat{SND_PCM_STREAM_CAPTURE, 11025, 2, 16}),
                         [](const auto& info) {
                             return std::string(info.param.stream == SND_PCM_STREAM_PLAYBACK ? "Playback" : "Capture") +
                                    "At" + std::to_string(info.param.rate) + "Hz" +
                                    std::to_string(info.param.channels) + "x" + std::to_string(info.param.bits);
                         });

TEST(WaveAlsa, FormatsOutsidePcmOfEightOrSixteenBitsAreRefusedBeforeOpening) {
    snd_pcm_t* pcm = nullptr;
    bool canPause = false;
    WaveFormat wide = PcmWaveFormat(44100, 2, 16);
    wide.bitsPerSample = 24;
    EXPECT_EQ(OpenAlsaPcm("null", SND_PCM_STREAM_PLAYBACK, wide, pcm, canPause), WAVERR_BADFORMAT);
    WaveFormat inconsistent = PcmWaveFormat(44100, 2, 16);
    inconsistent.avgBytesPerSec = 1;
    EXPECT_EQ(OpenAlsaPcm("null", SND_PCM_STREAM_PLAYBACK, inconsistent, pcm, canPause), WAVERR_BADFORMAT);
    EXPECT_EQ(pcm, nullptr);
}

// A device whose core cannot be made.
class UnmadeCore final : public AlsaPcmCore {
public:
    UnmadeCore() : AlsaPcmCore(nullptr, {}) {}
    bool HoldsBuffers() const { return false; }

private:
    void Run(std::unique_lock<std::mutex>&) override {}
};

class UnmadeDevice final : public AlsaPcmDevice<IWaveOutDevice, UnmadeCore> {
public:
    using AlsaPcmDevice::AlsaPcmDevice;
    MMRESULT Write(WaveHeader&) override { return MMSYSERR_NOERROR; }
    MMRESULT Pause() override { return MMSYSERR_NOERROR; }
    MMRESULT Restart() override { return MMSYSERR_NOERROR; }
    MMRESULT Reset() override { return MMSYSERR_NOERROR; }
    MMRESULT GetPosition(MMTime&) override { return MMSYSERR_NOERROR; }
};

TEST(WaveAlsa, ADeviceThatCannotBeMadeAnswersNoMemoryAndIsNotHandedOut) {
    std::unique_ptr<IWaveOutDevice> device;
    const MMRESULT result = UnmadeDevice::Launch<UnmadeDevice>(
        []() -> std::shared_ptr<UnmadeCore> { throw std::bad_alloc(); }, device);
    EXPECT_EQ(result, MMSYSERR_NOMEM);
    EXPECT_EQ(device, nullptr);
}

// A 1 kHz tone of `seconds` as a WAV file of the given format at `path`.
void WriteTone(const std::string& path, double seconds, int rate, int channels, int bits) {
    const testsig::Samples mono = testsig::sine(1000, seconds, rate, 16000);
    testsig::Samples samples;
    for (int16_t s : mono) samples.insert(samples.end(), size_t(channels), s);
    if (bits == 16) {
        testsig::write_bytes(path, testsig::pcm16_wav(samples, channels, rate));
        return;
    }
    std::vector<uint8_t> bytes;
    for (int16_t s : samples) bytes.push_back(uint8_t((s >> 8) + 128));
    testsig::write_bytes(path, testsig::pcm8_wav(bytes, channels, rate));
}

using testsig::TimedSoundServer;
constexpr int kSinkRate = TimedSoundServer::kSinkRate;
// The server resamples, and a tone's first and last 5 ms windows may each
// fall either side of the sounding threshold (measured: within 13 ms); a
// playback cut short, as by the 200 ms that a device's ring still held,
// lies far outside.
constexpr double kToleranceSeconds = 0.03;
// What the capture still delivers after a sound ended.
constexpr auto kCaptureLag = 300ms;

double SoundingSeconds(const testsig::Samples& samples) {
    return double(testsig::sounding(samples, kSinkRate).frames()) / kSinkRate;
}

class WaveAlsaFixture : public testsig::TimedSoundFixture {
protected:
    // Plays until the player stops by itself, lets the capture catch up and
    // ends it; how long the capture sounded, in seconds.
    double PlayedSeconds(TWavePlayer& player) {
        EXPECT_TRUE(server().start_capture()) << server().why_not();
        EXPECT_TRUE(player.Play()) << player.GetErrorText();
        EXPECT_TRUE(testsig::wait_for([&] { return player.GetState() == TWavePlayer::Stopped; }));
        EXPECT_EQ(player.GetErrorText(), nullptr);
        std::this_thread::sleep_for(kCaptureLag);
        server().stop_capture();
        return SoundingSeconds(server().captured());
    }

    testsig::TempDir dir_;
};

std::string name_of_case(const PlayedFile& file) {
    return "At" + std::to_string(file.rate) + "Hz" + std::to_string(file.channels) + "x" + std::to_string(file.bits);
}

using WaveAlsaOnATimedServer = testsig::OnEveryServer<WaveAlsaFixture>;
using WaveAlsaHeardWhole = testsig::OnEveryServerWith<WaveAlsaFixture, PlayedFile>;

TEST_P(WaveAlsaHeardWhole, PlayAllIsHeardToItsLastSample) {
    const PlayedFile& file = TestCase();
    const std::string path = dir_.file(file.name);
    WriteTone(path, 1.0, file.rate, file.channels, file.bits);
    TWavePlayer player;
    ASSERT_TRUE(player.Open(path.c_str()));
    EXPECT_NEAR(PlayedSeconds(player), 1.0, kToleranceSeconds);
}

// The formats are the player's own business, heard on one server; how a
// play ends on each server is WavePlayEnd's (wave_servers_test.cpp).
INSTANTIATE_TEST_SUITE_P(Formats, WaveAlsaHeardWhole,
                         ::testing::Combine(testsig::TimedServers({testsig::SoundServerKind::pulseaudio}),
                                            ::testing::Values(PlayedFile{"22050-1-16.wav", 22050, 1, 16},
                                                              PlayedFile{"44100-2-16.wav", 44100, 2, 16},
                                                              PlayedFile{"11025-1-8.wav", 11025, 1, 8})),
                         testsig::TimedServerName());

// Shorter than the device's ring.
TEST_P(WaveAlsaOnATimedServer, ASelectionOf100msIsHeardWhole) {
    const std::string path = dir_.file("22050-1-16.wav");
    WriteTone(path, 1.0, 22050, 1, 16);
    TWavePlayer player;
    ASSERT_TRUE(player.Open(path.c_str()));
    player.SetRangeStart(300);
    player.SetRangeEnd(400);
    EXPECT_NEAR(PlayedSeconds(player), 0.1, kToleranceSeconds);
}

TEST_P(WaveAlsaOnATimedServer, StopSilencesThePlayAtOnce) {
    const std::string path = dir_.file("44100-1-16.wav");
    WriteTone(path, 3.0, 44100, 1, 16);
    TWavePlayer player;
    ASSERT_TRUE(player.Open(path.c_str()));
    ASSERT_TRUE(server().start_capture()) << server().why_not();
    ASSERT_TRUE(player.Play()) << player.GetErrorText();
    ASSERT_TRUE(testsig::wait_for([&] { return SoundingSeconds(server().captured()) > 0.5; }));
    player.Stop(true);
    // What the capture holds when Stop returns: after it, only what the
    // capture still delivers of the time before, well below 100 ms.
    const size_t atStop = server().captured().size();
    EXPECT_EQ(player.GetState(), TWavePlayer::Stopped);
    std::this_thread::sleep_for(kCaptureLag);
    server().stop_capture();
    EXPECT_LT(testsig::sounding(server().captured(), kSinkRate).end, atStop + size_t(kSinkRate) / 10);
}

using WaveAlsaRecordingOnATimedServer = WaveAlsaOnATimedServer;

TEST_P(WaveAlsaRecordingOnATimedServer, ARecordingHoldsWhatWasPlayedIntoTheServerWhileItRan) {
    const std::string path = dir_.file("22050-1-16.wav");
    WriteTone(path, 0.5, 22050, 1, 16);
    KeptBuffers kept;
    TWaveRecorder recorder(100);
    recorder.SetFormat(kSinkRate, 1, 16, &kept);
    ASSERT_TRUE(recorder.Start()) << recorder.GetErrorText();
    // The server's default source is its sink's monitor; the recording runs
    // once its first buffer has come.
    ASSERT_TRUE(testsig::wait_for([&] { return !kept.Bytes().empty(); }));
    ASSERT_TRUE(server().play(path));
    std::this_thread::sleep_for(kCaptureLag);
    recorder.Stop();
    EXPECT_EQ(recorder.GetErrorText(), nullptr);
    const std::vector<uint8_t> bytes = kept.Bytes();
    testsig::Samples recorded(bytes.size() / 2);
    std::memcpy(recorded.data(), bytes.data(), recorded.size() * 2);
    EXPECT_NEAR(SoundingSeconds(recorded), 0.5, kToleranceSeconds);
}

INSTANTIATE_TEST_SUITE_P(Servers, WaveAlsaOnATimedServer, testsig::EveryTimedServer(), testsig::TimedServerName());
INSTANTIATE_TEST_SUITE_P(Servers, WaveAlsaRecordingOnATimedServer,
                         testsig::TimedServers({testsig::SoundServerKind::pulseaudio,
                                                testsig::SoundServerKind::pipewire, testsig::SoundServerKind::jack}),
                         testsig::TimedServerName());
// Through PipeWire's own ALSA plugin the recording misses some of the play
// now and then.
INSTANTIATE_TEST_SUITE_P(DISABLED_Servers, WaveAlsaRecordingOnATimedServer,
                         testsig::TimedServers({testsig::SoundServerKind::pipewire_alsa}), testsig::TimedServerName());

}  // namespace
