// The software synthesizer on a sound server that keeps time, as on a Linux
// desktop: its notes arrive on the server's sink at their pitch; a server
// killed during play ends the sequencer's play within seconds with the
// device's account of the failure, and a server started again sounds on the
// next Play; and a server that comes up after the device list was read is
// reached by the mapper at once.
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "devices/win_midi.h"
#include "platform/midi/alsa_midi_out.h"
#include "platform/midi/fluid_synth_midi_out.h"
#include "platform/multimedia/multimedia_clock.h"
#include "platform/multimedia/notify_post.h"
#include "platform/multimedia/timer_service.h"
#include "support/midi_image.h"
#include "support/signals.h"
#include "support/timed_sound_server.h"

namespace {

using namespace std::chrono_literals;
using testsig::TimedSoundServer;

constexpr NotifyWindow kWindow = 0x51;
constexpr uint32_t kPlayEnd = 2026;
constexpr int kRate = TimedSoundServer::kSinkRate;
constexpr double kNoteLevel = 100.0;  // RMS on the 16-bit scale

// A4 at full velocity every 250 ms, each held 200 ms, for `seconds`.
std::vector<uint8_t> RepeatedA4(int seconds) {
    testsig::MidiImage image(96);  // 500000 us per quarter: 48 ticks are 250 ms
    auto& track = image.track();
    for (int i = 0; i < seconds * 4; ++i) track.on(i == 0 ? 0 : 10, 0, 69, 127).off(38, 0, 69);
    track.end(0);
    return image.bytes();
}

class FluidSynthFixture : public testsig::TimedSoundFixture {
protected:
    void SetUp() override {
        if (FindGeneralMidiSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    }

    // The capture holds a note at A4: its pitch 50 ms past its onset, for
    // 0.2 s, stands well above the neighbouring notes'. The synthesizer
    // plays a single note at about a hundredth of full scale.
    void ExpectA4Captured() {
        const testsig::Samples captured = server().captured();
        int peak = 0;
        for (int16_t s : captured) peak = std::max(peak, std::abs(int(s)));
        const testsig::Sounding note = testsig::sounding(captured, kRate, kNoteLevel);
        ASSERT_GT(note.frames(), size_t(kRate / 10))
            << "no note in the " << captured.size() << " frames the server played (peak " << peak << ")";
        const size_t from = note.first + kRate / 20;
        const double a4 = testsig::power_at(captured, from, kRate / 5, 440, kRate);
        EXPECT_GT(a4, 10 * testsig::power_at(captured, from, kRate / 5, 392, kRate));
        EXPECT_GT(a4, 10 * testsig::power_at(captured, from, kRate / 5, 494, kRate));
    }
};

using FluidSynthTimedTest = testsig::OnEveryServer<FluidSynthFixture>;

TEST_P(FluidSynthTimedTest, TheNotesPlayedArriveOnTheServerAtTheirPitch) {
    std::shared_ptr<FluidSynthEngine> engine;
    ASSERT_EQ(FluidSynthEngine::Load(FindGeneralMidiSoundFont(), engine), MMSYSERR_NOERROR);
    ASSERT_TRUE(server().start_capture()) << server().why_not();
    std::unique_ptr<FluidSynthMidiOut> synth;
    ASSERT_EQ(FluidSynthMidiOut::Open(engine, true, synth), MMSYSERR_NOERROR);
    EXPECT_EQ(synth->ShortMsg(0x007F4590), MMSYSERR_NOERROR);  // A4, full velocity
    std::this_thread::sleep_for(800ms);
    EXPECT_EQ(synth->ShortMsg(0x00004580), MMSYSERR_NOERROR);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(synth->FailureText(), "");
    EXPECT_EQ(synth->Close(), MMSYSERR_NOERROR);
    server().stop_capture();
    ExpectA4Captured();
}

// The sequencer on the real clock and timer thread, over a MIDI output of
// the test's own on the server.
using FluidSynthWhoseServerDies = FluidSynthTimedTest;

TEST_P(FluidSynthWhoseServerDies, AServerKilledDuringPlayEndsItWithTheFailureAndOneStartedAgainSounds) {
    AlsaMidiOutSystem system;
    NotifyQueue notices;
    TWinMidi midi(MidiServices{SystemMultimediaClock(), SystemTimerService(), system, notices});
    midi.SetNotify(kWindow, kPlayEnd);
    const std::vector<uint8_t> song = RepeatedA4(20);
    ASSERT_TRUE(midi.Open(song.data(), uint32_t(song.size())));
    ASSERT_TRUE(midi.Play()) << midi.GetErrorText();
    std::this_thread::sleep_for(1s);
    ASSERT_EQ(midi.GetState(), TWinMidi::Playing);
    server().kill();
    PostedMessage notice{};
    // JACK's output fails only by the synthesizer's silent limit, 5 s, at
    // the next note.
    ASSERT_TRUE(notices.WaitTake(notice, 10s)) << "the play went on after the server died";
    EXPECT_EQ(notice.window, kWindow);
    EXPECT_EQ(notice.message, kPlayEnd);
    EXPECT_EQ(midi.GetState(), TWinMidi::Loaded);
    EXPECT_LT(midi.GetPosition(), 8000u);
    const std::string failure = midi.TakeEndFailure();
    EXPECT_EQ(failure.rfind(std::string(FluidSynthMidiOut::kName) + ": ", 0), 0u) << failure;
    EXPECT_GT(failure.size(), std::string(FluidSynthMidiOut::kName).size() + 2) << failure;
    EXPECT_FALSE(notices.WaitTake(notice, 300ms)) << "a second end of play";

    ASSERT_TRUE(server().start()) << server().why_not();
    ASSERT_TRUE(server().start_capture()) << server().why_not();
    ASSERT_TRUE(midi.Play()) << midi.GetErrorText();
    std::this_thread::sleep_for(1200ms);
    EXPECT_EQ(midi.GetState(), TWinMidi::Playing);
    EXPECT_TRUE(midi.Stop());
    server().stop_capture();
    EXPECT_EQ(midi.TakeEndFailure(), "");
    ExpectA4Captured();
}

// The program started while the server was down: the mapper reaches the
// synthesizer on the server started after.
TEST_P(FluidSynthTimedTest, TheMapperSoundsOnAServerStartedAfterTheListWasRead) {
    server().kill();
    AlsaMidiOutSystem system;
    if (system.GetNumDevs() != 0) GTEST_SKIP() << "this machine has MIDI outputs without the server";
    ASSERT_TRUE(server().start()) << server().why_not();
    ASSERT_TRUE(server().start_capture()) << server().why_not();
    std::unique_ptr<IMidiOutDevice> device;
    ASSERT_EQ(system.Open(MIDI_MAPPER, device), MMSYSERR_NOERROR);
    EXPECT_EQ(device->ShortMsg(0x007F4590), MMSYSERR_NOERROR);
    std::this_thread::sleep_for(800ms);
    EXPECT_EQ(device->Close(), MMSYSERR_NOERROR);
    server().stop_capture();
    ExpectA4Captured();
}

INSTANTIATE_TEST_SUITE_P(Servers, FluidSynthTimedTest,
                         testsig::TimedServers({testsig::SoundServerKind::pulseaudio,
                                                testsig::SoundServerKind::pipewire, testsig::SoundServerKind::jack}),
                         testsig::TimedServerName());
// Through PipeWire's own ALSA plugin the synthesizer's notes are missed
// now and then.
INSTANTIATE_TEST_SUITE_P(DISABLED_Servers, FluidSynthTimedTest,
                         testsig::TimedServers({testsig::SoundServerKind::pipewire_alsa}), testsig::TimedServerName());
INSTANTIATE_TEST_SUITE_P(Servers, FluidSynthWhoseServerDies,
                         testsig::TimedServers({testsig::SoundServerKind::pulseaudio,
                                                testsig::SoundServerKind::pipewire}),
                         testsig::TimedServerName());
INSTANTIATE_TEST_SUITE_P(Jack, FluidSynthWhoseServerDies, testsig::TimedServers({testsig::SoundServerKind::jack}),
                         testsig::TimedServerName());
// FluidSynth's ALSA driver meets a write's EPIPE with snd_pcm_prepare and
// writes again, in a loop that never looks at its stop flag. On a PipeWire
// killed under its own ALSA plugin every prepare succeeds and the next
// write fails at once, so the driver's thread spins for good: the output
// fails only at its 5 s silent limit, and deleting the driver never
// returns. The Play once the server is back sounds, on a synthesizer loaded
// anew, and the case passes, but the old driver's thread spins on for as
// long as the program runs, which the case cannot see. It holds until the
// synthesizer plays through a device of ours.
INSTANTIATE_TEST_SUITE_P(DISABLED_PipeWireAlsaServer, FluidSynthWhoseServerDies,
                         testsig::TimedServers({testsig::SoundServerKind::pipewire_alsa}), testsig::TimedServerName());

}  // namespace
