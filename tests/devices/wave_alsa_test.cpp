// The wave player and recorder on the system's ALSA devices. CI machines
// have no sound card: the lists then hold only the mapper and every open
// fails with the no-driver result.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "devices/wave_file_recorder.h"
#include "devices/wave_player.h"
#include "platform/wave/alsa_pcm.h"
#include "support/signals.h"
#include "support/temp_dir.h"
#include "support/wav_image.h"

namespace {

bool HasSoundCard() {
    int card = -1;
    return snd_card_next(&card) >= 0 && card >= 0;
}

TEST(WaveAlsa, WithoutASoundCardThePlayerListsOnlyTheMapperAndCannotOpen) {
    if (HasSoundCard()) GTEST_SKIP() << "this machine has a sound card";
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

TEST(WaveAlsa, WithoutASoundCardTheRecorderListsOnlyTheMapperAndCannotOpen) {
    if (HasSoundCard()) GTEST_SKIP() << "this machine has a sound card";
    TWaveFileRecorder recorder;
    EXPECT_EQ(recorder.Recorder().GetDeviceCount(), 0u);
    EXPECT_STREQ(recorder.Recorder().GetDeviceName(0), "Wave Mapper");
    EXPECT_FALSE(recorder.StartDevice(44100, 2, 16));
    EXPECT_EQ(recorder.Recorder().GetErrorCode(), MMSYSERR_NODRIVER);
    EXPECT_STREQ(recorder.GetErrorText(), MultimediaResultText(MMSYSERR_NODRIVER));
}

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

TEST(WaveAlsa, ADeviceThatCannotBeMadeAnswersNoMemoryAndIsNotHandedOut) {
    std::unique_ptr<IWaveOutDevice> device;
    const MMRESULT result = AlsaPcmDevice<IWaveOutDevice>::Launch(
        []() -> std::unique_ptr<AlsaPcmDevice<IWaveOutDevice>> { throw std::bad_alloc(); }, device);
    EXPECT_EQ(result, MMSYSERR_NOMEM);
    EXPECT_EQ(device, nullptr);
}

}  // namespace
