// The system's MIDI output as it stands on the test machine. CI machines
// have no sound card: there the list is just the mapper and playing fails
// with the device error, quietly.
#include <gtest/gtest.h>

#include <alsa/asoundlib.h>

#include <vector>

#include "devices/win_midi.h"
#include "platform/midi/alsa_midi_out.h"
#include "support/midi_image.h"

namespace {

bool MachineHasSound() {
    SilenceAlsaErrors();
    int card = -1;
    snd_seq_t* seq = nullptr;
    const bool sequencer = snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, 0) >= 0;
    if (sequencer) snd_seq_close(seq);
    return (snd_card_next(&card) == 0 && card >= 0) || sequencer || AlsaHasAudioOutput();
}

TEST(AlsaMidiOut, WithoutASoundCardOnlyTheMapperIsListed) {
    if (MachineHasSound()) GTEST_SKIP() << "this machine has sound hardware";
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    AlsaMidiOutSystem system;
    EXPECT_EQ(system.GetNumDevs(), 0u);
    MidiOutCaps caps;
    EXPECT_EQ(system.GetDevCaps(0, caps), MMSYSERR_BADDEVICEID);
    std::unique_ptr<IMidiOutDevice> device;
    EXPECT_EQ(system.Open(MIDI_MAPPER, device), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(system.Open(0, device), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(AlsaMidiOut, SequencerOnTheSystemServicesFailsWithNoDriver) {
    if (MachineHasSound()) GTEST_SKIP() << "this machine has sound hardware";
    ::testing::internal::CaptureStderr();
    TWinMidi midi;
    EXPECT_STREQ(midi.GetDeviceName(0), "MIDI Mapper");
    EXPECT_EQ(midi.GetDeviceName(1), nullptr);
    testsig::MidiImage image(96);
    image.track().on(0, 0, 60, 100).off(96, 0, 60).end(0);
    const std::vector<uint8_t> bytes = image.bytes();
    ASSERT_TRUE(midi.Open(bytes.data(), uint32_t(bytes.size())));
    EXPECT_FALSE(midi.Play());
    EXPECT_EQ(midi.GetErrorCode(), MMSYSERR_NODRIVER);
    ASSERT_NE(midi.GetErrorText(), nullptr);
    EXPECT_STREQ(midi.GetErrorText(), MultimediaResultText(MMSYSERR_NODRIVER));
    EXPECT_EQ(midi.GetState(), TWinMidi::Loaded);
    EXPECT_TRUE(midi.Close());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
