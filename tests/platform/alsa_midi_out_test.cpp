// The system's MIDI output as it stands on the test machine. CI machines
// have no sound card: there the list is just the mapper and playing fails
// with the device error, quietly.
#include <gtest/gtest.h>

#include <alsa/asoundlib.h>

#include <cmath>
#include <vector>

#include "devices/win_midi.h"
#include "platform/alsa_midi_out.h"
#include "platform/fluid_synth_midi_out.h"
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

double Rms(const std::vector<float>& samples) {
    double sum = 0;
    for (float s : samples) sum += double(s) * s;
    return std::sqrt(sum / double(samples.size()));
}

TEST(FluidSynthMidiOut, PlaysGeneralMidiFromTheInstalledSoundFont) {
    const std::string font = FindGeneralMidiSoundFont();
    if (font.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    std::unique_ptr<FluidSynthMidiOut> synth;
    ASSERT_EQ(FluidSynthMidiOut::Create(font, false, synth), MMSYSERR_NOERROR);
    std::vector<float> block(2 * 4410);
    synth->Render(block.data(), 4410);
    EXPECT_LT(Rms(block), 1e-6);  // silent before any note (the synthesizer dithers at about 1e-8)

    EXPECT_EQ(synth->ShortMsg(0x00000BC0), MMSYSERR_NOERROR);  // program 11 on channel 0
    EXPECT_EQ(synth->ShortMsg(0x007F4590), MMSYSERR_NOERROR);  // A4, full velocity
    synth->Render(block.data(), 4410);
    EXPECT_GT(Rms(block), 1e-3);

    const uint8_t reset[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};  // General MIDI on
    MidiHeader header;
    header.data = reset;
    header.length = sizeof reset;
    ASSERT_EQ(synth->PrepareHeader(header), MMSYSERR_NOERROR);
    EXPECT_EQ(synth->LongMsg(header), MMSYSERR_NOERROR);
    EXPECT_EQ(synth->UnprepareHeader(header), MMSYSERR_NOERROR);

    EXPECT_EQ(synth->Reset(), MMSYSERR_NOERROR);
    for (int i = 0; i < 20; ++i) synth->Render(block.data(), 4410);  // let the release fade
    EXPECT_LT(Rms(block), 1e-4);
    EXPECT_EQ(synth->Close(), MMSYSERR_NOERROR);
    EXPECT_EQ(synth->ShortMsg(0x007F4590), MMSYSERR_INVALHANDLE);
}

TEST(FluidSynthMidiOut, MissingSoundFontIsNoDriver) {
    std::unique_ptr<FluidSynthMidiOut> synth;
    EXPECT_EQ(FluidSynthMidiOut::Create("/nonexistent/none.sf2", false, synth), MMSYSERR_NODRIVER);
    EXPECT_EQ(synth, nullptr);
}

TEST(FluidSynthMidiOut, WithoutAnAudioOutputOpeningFails) {
    if (MachineHasSound()) GTEST_SKIP() << "this machine has sound hardware";
    const std::string font = FindGeneralMidiSoundFont();
    if (font.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    ::testing::internal::CaptureStderr();
    std::unique_ptr<FluidSynthMidiOut> synth;
    EXPECT_EQ(FluidSynthMidiOut::Create(font, true, synth), MMSYSERR_NODRIVER);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
