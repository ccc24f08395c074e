// The devices KUVO_DEVICES=virtual gives the program keep no log of what
// they play, send or open: a user may leave the program playing for hours,
// and what the devices hold must not grow with it.
#include "app/shell/program_devices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/virtual/virtual_midi_out.h"
#include "platform/virtual/virtual_wave_in.h"
#include "platform/virtual/virtual_wave_out.h"
#include "platform/wave/auto_reset_event.h"
#include "platform/wave/thread_message_queue.h"

namespace {

// KUVO_DEVICES is set only around the FromEnvironment call and cleared right after, so no later
// test sees the variable.
std::unique_ptr<ProgramDevices> MakeProgramsVirtualDevices() {
    setenv("KUVO_DEVICES", "virtual", 1);
    std::unique_ptr<ProgramDevices> devices = ProgramDevices::FromEnvironment();
    unsetenv("KUVO_DEVICES");
    return devices;
}

TEST(ProgramsVirtualDevices, TheWaveOutputPlaysBufferAfterBufferAndKeepsNoneOfTheirBytes) {
    const std::unique_ptr<ProgramDevices> devices = MakeProgramsVirtualDevices();
    auto* out = dynamic_cast<VirtualWaveOutSystem*>(&devices->WaveOut());
    ASSERT_NE(out, nullptr);
    AutoResetEvent done;
    std::unique_ptr<IWaveOutDevice> device;
    ASSERT_EQ(out->Open(WAVE_MAPPER, PcmWaveFormat(44100, 2, 16), done, device), MMSYSERR_NOERROR);
    // A quarter of a second of CD-quality sound, played a hundred times over;
    // the test plays it out itself, beside the device's own pacing.
    constexpr uint32_t kFrames = 11025;
    constexpr uint32_t kBuffers = 100;
    // A stereo 16-bit frame is 4 bytes, so each buffer is 11025 × 4 = 44100 bytes.
    std::vector<uint8_t> data(kFrames * 4, 7);
    WaveHeader header;
    header.data = data.data();
    header.bufferLength = static_cast<uint32_t>(data.size());
    ASSERT_EQ(device->PrepareHeader(header), MMSYSERR_NOERROR);
    for (uint32_t i = 0; i < kBuffers; ++i) {
        ASSERT_EQ(device->Write(header), MMSYSERR_NOERROR);
        // Consume plays out one buffer's worth of frames, so the header must be marked done before
        // the next Write reuses it.
        out->Consume(kFrames);
        ASSERT_TRUE(header.flags.load() & WHDR_DONE) << i;
    }
    MMTime time;
    ASSERT_EQ(device->GetPosition(time), MMSYSERR_NOERROR);
    // The position counts bytes: 100 buffers of 44100 bytes give 4,410,000.
    EXPECT_EQ(time.value, kBuffers * header.bufferLength);
    EXPECT_EQ(out->Played(0).size(), 0u);
    EXPECT_EQ(out->Opens().size(), 0u);
    ASSERT_EQ(device->UnprepareHeader(header), MMSYSERR_NOERROR);
    EXPECT_EQ(device->Close(), MMSYSERR_NOERROR);
}

TEST(ProgramsVirtualDevices, TheMidiOutputTakesEveryMessageAndKeepsNone) {
    const std::unique_ptr<ProgramDevices> devices = MakeProgramsVirtualDevices();
    auto* midi = dynamic_cast<VirtualMidiOutSystem*>(&devices->Midi().midiOut);
    ASSERT_NE(midi, nullptr);
    std::unique_ptr<IMidiOutDevice> device;
    ASSERT_EQ(midi->Open(MIDI_MAPPER, device), MMSYSERR_NOERROR);
    // Two thousand short messages, then one prepared three-byte long message, then a reset and a
    // close. Records must stay empty through all of them.
    for (uint32_t i = 0; i < 1000; ++i) {
        ASSERT_EQ(device->ShortMsg(0x00403C90), MMSYSERR_NOERROR);
        ASSERT_EQ(device->ShortMsg(0x00003C80), MMSYSERR_NOERROR);
    }
    const uint8_t bytes[] = {0xF0, 0x7E, 0xF7};
    MidiHeader header;
    header.data = bytes;
    header.length = 3;
    ASSERT_EQ(device->PrepareHeader(header), MMSYSERR_NOERROR);
    ASSERT_EQ(device->LongMsg(header), MMSYSERR_NOERROR);
    ASSERT_EQ(device->UnprepareHeader(header), MMSYSERR_NOERROR);
    ASSERT_EQ(device->Reset(), MMSYSERR_NOERROR);
    ASSERT_EQ(device->Close(), MMSYSERR_NOERROR);
    EXPECT_EQ(midi->Records().size(), 0u);
}

TEST(ProgramsVirtualDevices, TheWaveInputOpensAgainAndAgainAndKeepsNoLogOfIt) {
    const std::unique_ptr<ProgramDevices> devices = MakeProgramsVirtualDevices();
    auto* in = dynamic_cast<VirtualWaveInSystem*>(&devices->WaveIn());
    ASSERT_NE(in, nullptr);
    ThreadMessageQueue queue;
    // Ten rounds of open and close on the same system, each with a fresh device. Every round must
    // succeed, and Opens must still be empty afterwards.
    for (int i = 0; i < 10; ++i) {
        std::unique_ptr<IWaveInDevice> device;
        ASSERT_EQ(in->Open(WAVE_MAPPER, PcmWaveFormat(44100, 2, 16), queue, device), MMSYSERR_NOERROR);
        ASSERT_EQ(device->Close(), MMSYSERR_NOERROR);
    }
    EXPECT_EQ(in->Opens().size(), 0u);
}

}  // namespace
