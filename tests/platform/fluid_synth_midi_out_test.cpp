// The software synthesizer rendered by hand: its messages reach the
// General MIDI soundfont and its reset ends the notes.
#include "platform/midi/fluid_synth_midi_out.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/midi/alsa_midi_out.h"

namespace {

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
    if (AlsaHasAudioOutput()) GTEST_SKIP() << "this machine has an audio output";
    const std::string font = FindGeneralMidiSoundFont();
    if (font.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    ::testing::internal::CaptureStderr();
    std::unique_ptr<FluidSynthMidiOut> synth;
    EXPECT_EQ(FluidSynthMidiOut::Create(font, true, synth), MMSYSERR_NODRIVER);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
