// The system's MIDI output as it stands on the test machine. CI machines
// have no sound card: there the list is just the mapper and playing fails
// with the device error, quietly. Under an ALSA configuration of the test's
// own, the synthesizer on the default output: its soundfont loaded once, and
// reached by the mapper once an output is there.
#include <gtest/gtest.h>

#include <alsa/asoundlib.h>

#include <optional>
#include <string>
#include <vector>

#include "devices/win_midi.h"
#include "platform/midi/alsa_midi_out.h"
#include "support/alsa_config.h"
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
    // The mapper tries the synthesizer, which finds no output.
    EXPECT_EQ(system.Open(MIDI_MAPPER, device), FindGeneralMidiSoundFont().empty() ? MMSYSERR_BADDEVICEID : MMSYSERR_NODRIVER);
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

// The index of the software synthesizer in the system's list, or -1.
int SynthesizerIndex(AlsaMidiOutSystem& system) {
    const uint32_t count = system.GetNumDevs();
    for (uint32_t i = 0; i < count; ++i) {
        MidiOutCaps caps;
        if (system.GetDevCaps(i, caps) == MMSYSERR_NOERROR && std::string(caps.name) == FluidSynthMidiOut::kName) return int(i);
    }
    return -1;
}

TEST(AlsaMidiOut, TheSynthesizersSoundFontIsLoadedAtItsFirstOpenOnly) {
    if (FindGeneralMidiSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    testsig::AlsaConfig alsa(testsig::AlsaDefault::file_plugin);
    int loads = 0;
    AlsaMidiOutSystem system([&loads](const std::string& soundFont, std::shared_ptr<FluidSynthEngine>& engine) {
        ++loads;
        return FluidSynthEngine::Load(soundFont, engine);
    });
    const int synth = SynthesizerIndex(system);
    ASSERT_GE(synth, 0);
    EXPECT_EQ(loads, 0);
    for (int open = 0; open < 3; ++open) {
        std::unique_ptr<IMidiOutDevice> device;
        ASSERT_EQ(system.Open(synth, device), MMSYSERR_NOERROR);
        EXPECT_EQ(device->ShortMsg(0x007F4590), MMSYSERR_NOERROR);
        EXPECT_EQ(device->Close(), MMSYSERR_NOERROR);
    }
    EXPECT_EQ(loads, 1);
}

// A failed load is not kept: the next open loads again.
TEST(AlsaMidiOut, ASoundFontThatFailedToLoadIsLoadedAgainAtTheNextOpen) {
    if (FindGeneralMidiSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    testsig::AlsaConfig alsa(testsig::AlsaDefault::file_plugin);
    int loads = 0;
    AlsaMidiOutSystem system([&loads](const std::string& soundFont, std::shared_ptr<FluidSynthEngine>& engine) {
        return ++loads == 1 ? MMSYSERR_NOMEM : FluidSynthEngine::Load(soundFont, engine);
    });
    const int synth = SynthesizerIndex(system);
    ASSERT_GE(synth, 0);
    std::unique_ptr<IMidiOutDevice> device;
    EXPECT_EQ(system.Open(synth, device), MMSYSERR_NOMEM);
    EXPECT_EQ(system.Open(synth, device), MMSYSERR_NOERROR);
    EXPECT_EQ(loads, 2);
}

// The program started while the sound server was down, the server started
// after: the mapper opens the synthesizer on it at once.
TEST(AlsaMidiOut, TheMapperReachesTheSynthesizerOfAnOutputThatCameAfterTheListWasRead) {
    if (FindGeneralMidiSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    std::optional<testsig::AlsaConfig> alsa(std::in_place, testsig::AlsaDefault::unopenable);
    if (MachineHasSound()) GTEST_SKIP() << "this machine has sound hardware";
    AlsaMidiOutSystem system;
    ASSERT_EQ(SynthesizerIndex(system), -1);
    alsa.reset();
    alsa.emplace(testsig::AlsaDefault::file_plugin);
    std::unique_ptr<IMidiOutDevice> device;
    ASSERT_EQ(system.Open(MIDI_MAPPER, device), MMSYSERR_NOERROR);
    EXPECT_EQ(device->ShortMsg(0x007F4590), MMSYSERR_NOERROR);
    EXPECT_EQ(device->Close(), MMSYSERR_NOERROR);
}

}  // namespace
