// The software synthesizer rendered by hand: its messages reach the
// General MIDI soundfont and its reset ends the notes. On ALSA's default,
// under an ALSA configuration of the test's own, it sounds the notes played.
#include "platform/midi/fluid_synth_midi_out.h"

#include <gtest/gtest.h>

#include <fluidsynth.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/midi/alsa_midi_out.h"
#include "support/alsa_config.h"

namespace {

using namespace std::chrono_literals;

double Rms(const std::vector<float>& samples) {
    double sum = 0;
    for (float s : samples) sum += double(s) * s;
    return std::sqrt(sum / double(samples.size()));
}

// The left channel of interleaved 16-bit stereo bytes from frame `first` on.
std::vector<float> LeftChannel(const std::vector<uint8_t>& bytes, size_t first, size_t frames) {
    std::vector<float> left;
    for (size_t f = first; f < first + frames && (f + 1) * 4 <= bytes.size(); ++f)
        left.push_back(float(int16_t(uint16_t(bytes[f * 4] | bytes[f * 4 + 1] << 8))) / 32768.0f);
    return left;
}

// The power of `frequency` in `samples` at `rate` (Goertzel).
double PowerAt(const std::vector<float>& samples, double frequency, double rate) {
    const double coefficient = 2 * std::cos(2 * M_PI * frequency / rate);
    double s1 = 0, s2 = 0;
    for (float x : samples) {
        const double s0 = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

// Waits until the default's playback holds `bytes`; false after 30 s.
bool WaitPlayed(const testsig::AlsaConfig& alsa, uint64_t bytes) {
    for (int i = 0; i < 15000 && alsa.played_size() < bytes; ++i) std::this_thread::sleep_for(2ms);
    return alsa.played_size() >= bytes;
}

TEST(FluidSynthMidiOut, PlaysGeneralMidiFromTheInstalledSoundFont) {
    const std::string font = FindGeneralMidiSoundFont();
    if (font.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    std::shared_ptr<FluidSynthEngine> engine;
    ASSERT_EQ(FluidSynthEngine::Load(font, engine), MMSYSERR_NOERROR);
    std::unique_ptr<FluidSynthMidiOut> synth;
    ASSERT_EQ(FluidSynthMidiOut::Open(engine, false, synth), MMSYSERR_NOERROR);
    EXPECT_EQ(synth->LatencyMs(), 0u);  // rendered by hand, it keeps nothing queued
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

// One engine, one device at a time; the next device starts from the
// synthesizer's reset, so a note the last one left held is let go.
TEST(FluidSynthMidiOut, AnEngineServesOneDeviceAtATimeEachFromTheReset) {
    const std::string font = FindGeneralMidiSoundFont();
    if (font.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    std::shared_ptr<FluidSynthEngine> engine;
    ASSERT_EQ(FluidSynthEngine::Load(font, engine), MMSYSERR_NOERROR);
    std::unique_ptr<FluidSynthMidiOut> first;
    ASSERT_EQ(FluidSynthMidiOut::Open(engine, false, first), MMSYSERR_NOERROR);
    std::unique_ptr<FluidSynthMidiOut> second;
    EXPECT_EQ(FluidSynthMidiOut::Open(engine, false, second), MMSYSERR_ALLOCATED);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(first->ShortMsg(0x007F4590), MMSYSERR_NOERROR);  // A4 held
    std::vector<float> block(2 * 4410);
    first->Render(block.data(), 4410);
    ASSERT_GT(Rms(block), 1e-3);
    EXPECT_EQ(first->Close(), MMSYSERR_NOERROR);
    ASSERT_EQ(FluidSynthMidiOut::Open(engine, false, second), MMSYSERR_NOERROR);
    for (int i = 0; i < 10; ++i) second->Render(block.data(), 4410);  // the note's release fades
    EXPECT_LT(Rms(block), 1e-4);
    second.reset();  // a device destroyed open lets the engine go too
    EXPECT_EQ(FluidSynthMidiOut::Open(engine, false, first), MMSYSERR_NOERROR);
}

TEST(FluidSynthMidiOut, MissingSoundFontIsNoDriver) {
    std::shared_ptr<FluidSynthEngine> engine;
    EXPECT_EQ(FluidSynthEngine::Load("/nonexistent/none.sf2", engine), MMSYSERR_NODRIVER);
    EXPECT_EQ(engine, nullptr);
    std::unique_ptr<FluidSynthMidiOut> synth;
    EXPECT_EQ(FluidSynthMidiOut::Open(engine, false, synth), MMSYSERR_NODRIVER);
    EXPECT_EQ(synth, nullptr);
}

TEST(FluidSynthMidiOut, WithoutAnAudioOutputOpeningFails) {
    testsig::AlsaConfig alsa(testsig::AlsaDefault::unopenable);
    if (AlsaHasAudioOutput()) GTEST_SKIP() << "this machine has an audio output";
    const std::string font = FindGeneralMidiSoundFont();
    if (font.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    ::testing::internal::CaptureStderr();
    std::shared_ptr<FluidSynthEngine> engine;
    ASSERT_EQ(FluidSynthEngine::Load(font, engine), MMSYSERR_NOERROR);
    std::unique_ptr<FluidSynthMidiOut> synth;
    EXPECT_EQ(FluidSynthMidiOut::Open(engine, true, synth), MMSYSERR_NODRIVER);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // The engine is free again for a device without audio.
    EXPECT_EQ(FluidSynthMidiOut::Open(engine, false, synth), MMSYSERR_NOERROR);
}

// FluidSynth's log is one for the process: an error that another
// synthesizer, or the mixer, logs is no failure of the output that plays.
TEST(FluidSynthMidiOut, ErrorsLoggedOutsideTheOutputsDriverLeaveItPlaying) {
    const std::string font = FindGeneralMidiSoundFont();
    if (font.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    testsig::AlsaConfig alsa(testsig::AlsaDefault::file_plugin);
    std::shared_ptr<FluidSynthEngine> engine;
    ASSERT_EQ(FluidSynthEngine::Load(font, engine), MMSYSERR_NOERROR);
    std::unique_ptr<FluidSynthMidiOut> synth;
    ASSERT_EQ(FluidSynthMidiOut::Open(engine, true, synth), MMSYSERR_NOERROR);
    ASSERT_TRUE(WaitPlayed(alsa, 4410 * 4)) << "the driver never rendered";
    struct Case {
        const char* what;
        std::function<void()> log;
    };
    const Case cases[] = {
        {"a soundfont that another synthesizer fails to load",
         [] {
             std::shared_ptr<FluidSynthEngine> other;
             EXPECT_EQ(FluidSynthEngine::Load("/nonexistent/none.sf2", other), MMSYSERR_NODRIVER);
         }},
        {"the mixer's error on a thread of its own",
         [] { std::thread([] { fluid_log(FLUID_ERR, "Exceeded finished voices array, try increasing polyphony"); }).join(); }},
        {"a panic on the caller's thread", [] { fluid_log(FLUID_PANIC, "a panic of another synthesizer"); }},
    };
    for (const Case& c : cases) {
        c.log();
        EXPECT_EQ(synth->ShortMsg(0x007F4590), MMSYSERR_NOERROR) << c.what;
        EXPECT_EQ(synth->FailureText(), "") << c.what;
    }
    EXPECT_EQ(synth->Close(), MMSYSERR_NOERROR);
}

// The synthesizer's stream on the default: silence, then the note, at its
// pitch. 44100 Hz stereo 16-bit is the synthesizer's own output format.
// The default takes the stream as fast as it is made, so the test reads it
// only once the synthesizer is closed.
TEST(FluidSynthMidiOut, SoundsTheNotesPlayedOnTheDefaultAudioOutput) {
    const std::string font = FindGeneralMidiSoundFont();
    if (font.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    testsig::AlsaConfig alsa(testsig::AlsaDefault::file_plugin);
    constexpr uint64_t kFrameBytes = 4;
    constexpr double kRate = 44100;
    std::shared_ptr<FluidSynthEngine> engine;
    ASSERT_EQ(FluidSynthEngine::Load(font, engine), MMSYSERR_NOERROR);
    std::unique_ptr<FluidSynthMidiOut> synth;
    ASSERT_EQ(FluidSynthMidiOut::Open(engine, true, synth), MMSYSERR_NOERROR);
    // A note is rendered behind the driver's buffer: 16 periods of 64 frames.
    EXPECT_EQ(synth->LatencyMs(), 23u);
    ASSERT_TRUE(WaitPlayed(alsa, 4410 * kFrameBytes));
    const size_t before = size_t(alsa.played_size() / kFrameBytes);
    EXPECT_EQ(synth->ShortMsg(0x007F4590), MMSYSERR_NOERROR);  // A4, full velocity
    ASSERT_TRUE(WaitPlayed(alsa, (before + 2 * 44100) * kFrameBytes));
    EXPECT_EQ(synth->ShortMsg(0x00004580), MMSYSERR_NOERROR);
    EXPECT_EQ(synth->Close(), MMSYSERR_NOERROR);

    const std::vector<uint8_t> played = alsa.played();
    EXPECT_LT(Rms(LeftChannel(played, 0, before)), 1e-3);
    size_t onset = before;
    const std::vector<float> after = LeftChannel(played, before, 2 * 44100);
    while (onset - before < after.size() && std::fabs(after[onset - before]) < 0.01f) ++onset;
    ASSERT_LT(onset - before, after.size()) << "no note in what the synthesizer played";
    // 0.2 s from 50 ms after the onset, past the attack.
    const std::vector<float> note = LeftChannel(played, onset + 2205, 8820);
    EXPECT_GT(Rms(note), 1e-2);
    const double a4 = PowerAt(note, 440, kRate);
    EXPECT_GT(a4, 10 * PowerAt(note, 392, kRate));
    EXPECT_GT(a4, 10 * PowerAt(note, 494, kRate));
}

}  // namespace
