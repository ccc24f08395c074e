// The software synthesizer's audio output on ALSA's default made the tests'
// scripted PCM (support/doubles/scripted_pcm.h): a server that hangs never
// holds Close, an open soon after a close waits for the driver to go, an
// output hung for good has failed, one whose server is back within a second
// goes on, and one whose server died under it for good leaves the next
// synthesizer free to play.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/midi/alsa_midi_out.h"
#include "platform/midi/fluid_synth_midi_out.h"
#include "support/doubles/scripted_pcm.h"
#include "support/wait_for.h"

namespace {

using namespace std::chrono_literals;

// A note on, program 0 on channel 0.
constexpr uint32_t kNoteOn = 0x007F4590;

class FluidSynthOnAScriptedPcm : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string font = FindGeneralMidiSoundFont();
        if (font.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
        ASSERT_EQ(FluidSynthEngine::Load(font, engine_), MMSYSERR_NOERROR);
        ASSERT_EQ(FluidSynthMidiOut::Open(engine_, true, synth_), MMSYSERR_NOERROR);
        ASSERT_TRUE(testsig::wait_for([] { return scripted_pcm::FramesWritten() > 0; }, 5s))
            << "waited for the synthesizer's output to play";
    }
    void TearDown() override {
        scripted_pcm::Hang(false);
        synth_.reset();
    }

    scripted_pcm::ScriptedDefault pcm_;
    std::shared_ptr<FluidSynthEngine> engine_;
    std::unique_ptr<FluidSynthMidiOut> synth_;
};

TEST_F(FluidSynthOnAScriptedPcm, CloseAnswersAtOnceWhileTheServerHangs) {
    scripted_pcm::Hang(true);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(synth_->ShortMsg(kNoteOn), MMSYSERR_NOERROR);
    // Far below a hang, well above the 50 ms that Close waits for the driver.
    EXPECT_TRUE(scripted_pcm::AnswersWithin([&] { EXPECT_EQ(synth_->Close(), MMSYSERR_NOERROR); }, 250ms)) << "Close";
    // The engine is free again once the server lets the driver go.
    scripted_pcm::Hang(false);
    std::unique_ptr<FluidSynthMidiOut> again;
    EXPECT_TRUE(
        testsig::wait_for([&] { return FluidSynthMidiOut::Open(engine_, true, again) == MMSYSERR_NOERROR; }, 5s))
        << "waited for the engine to be free";
}

// Close waits 50 ms for the driver; one slower to go (as on a loaded
// machine) leaves the engine taken for a while, and an open then waits for it.
TEST_F(FluidSynthOnAScriptedPcm, AnOpenSoonAfterACloseWhoseDriverIsSlowToGoWaitsForIt) {
    scripted_pcm::Hang(true);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(synth_->Close(), MMSYSERR_NOERROR);
    std::thread server([] {
        std::this_thread::sleep_for(300ms);
        scripted_pcm::Hang(false);
    });
    std::unique_ptr<FluidSynthMidiOut> again;
    EXPECT_EQ(FluidSynthMidiOut::Open(engine_, true, again), MMSYSERR_NOERROR);
    server.join();
}

TEST_F(FluidSynthOnAScriptedPcm, AnOutputWhoseServerHangsForGoodHasStoppedPlaying) {
    scripted_pcm::Hang(true);
    ASSERT_TRUE(testsig::wait_for([&] { return synth_->ShortMsg(kNoteOn) == MMSYSERR_NODRIVER; }, 10s))
        << "waited for a hung output to count as failed";
    EXPECT_EQ(synth_->FailureText(), "Software Synthesizer: The sound device stopped playing.");
}

TEST_F(FluidSynthOnAScriptedPcm, AnOutputWhoseServerIsBackWithinASecondGoesOn) {
    scripted_pcm::Hang(true);
    std::this_thread::sleep_for(800ms);
    scripted_pcm::Hang(false);
    const uint64_t written = scripted_pcm::FramesWritten();
    ASSERT_TRUE(testsig::wait_for([&] { return scripted_pcm::FramesWritten() > written + 4410; }, 5s))
        << "waited for the output to play on";
    EXPECT_EQ(synth_->ShortMsg(kNoteOn), MMSYSERR_NOERROR);
    EXPECT_EQ(synth_->FailureText(), "");
}

// A server that died under the output, as JACK's does, leaves its PCM
// standing still for good: FluidSynth's driver stays in its write and never
// lets its engine go. The synthesizer opened next plays all the same, on
// an engine of its own.
TEST(AlsaMidiOutOnAScriptedPcm, TheSynthesizerPlaysAgainAfterAnOutputWhoseServerDiedUnderIt) {
    if (FindGeneralMidiSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    scripted_pcm::ScriptedDefault pcm;
    AlsaMidiOutSystem system;
    // The synthesizer comes after every sequencer port.
    const uint32_t synthesizer = system.GetNumDevs() - 1;
    std::unique_ptr<IMidiOutDevice> device;
    ASSERT_EQ(system.Open(int32_t(synthesizer), device), MMSYSERR_NOERROR);
    ASSERT_TRUE(testsig::wait_for([] { return scripted_pcm::FramesWritten() > 0; }, 5s))
        << "waited for the synthesizer's output to play";
    scripted_pcm::StandStill();
    ASSERT_TRUE(testsig::wait_for([&] { return device->ShortMsg(kNoteOn) == MMSYSERR_NODRIVER; }, 10s))
        << "waited for an output that stands still to count as failed";
    EXPECT_EQ(device->Close(), MMSYSERR_NOERROR);
    device.reset();

    const uint64_t written = scripted_pcm::FramesWritten();
    std::unique_ptr<IMidiOutDevice> again;
    ASSERT_EQ(system.Open(int32_t(synthesizer), again), MMSYSERR_NOERROR);
    ASSERT_TRUE(testsig::wait_for([&] { return scripted_pcm::FramesWritten() > written + 4410; }, 5s))
        << "waited for the new output to play";
    EXPECT_EQ(again->ShortMsg(kNoteOn), MMSYSERR_NOERROR);
    EXPECT_EQ(again->Close(), MMSYSERR_NOERROR);
}

}  // namespace
