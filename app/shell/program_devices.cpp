#include "app/shell/program_devices.h"

#include <cstdlib>
#include <cstring>

#include "devices/wave_file_recorder.h"
#include "platform/multimedia/multimedia_clock.h"
#include "platform/multimedia/notify_post.h"
#include "platform/multimedia/timer_service.h"
#include "platform/virtual/paced_wave_in.h"
#include "platform/virtual/paced_wave_out.h"
#include "platform/virtual/virtual_midi_out.h"

namespace {

// How often the virtual wave output plays: fine enough for a play line
// that moves every 20 ms.
constexpr int kWaveOutPeriodMs = 10;

class SystemDevices final : public ProgramDevices {
public:
    MidiServices Midi() override { return SystemMidiServices(); }
    IWaveOutSystem& WaveOut() override { return SystemWaveOut(); }
    IWaveInSystem& WaveIn() override { return SystemWaveIn(); }
};

// A virtual MIDI output on the real clock and timers, so MIDI plays in real
// time; a wave output that plays in real time, so playback moves and ends
// as on a sound card; and an input that captures a test tone in real time,
// one recorder buffer at a time. None of them keeps a log of what it plays,
// sends or opens, so a session's memory stays bounded however long it plays.
class VirtualDevices final : public ProgramDevices {
public:
    MidiServices Midi() override {
        return MidiServices{SystemMultimediaClock(), SystemTimerService(), midiOut_, SystemNotifyQueue()};
    }
    IWaveOutSystem& WaveOut() override { return waveOut_.System(); }
    IWaveInSystem& WaveIn() override { return waveIn_.System(); }

private:
    VirtualMidiOutSystem midiOut_{SystemMultimediaClock(), {"Virtual MIDI Output"}, VirtualLog::None};
    PacedVirtualWaveOut waveOut_{
        {"Virtual Wave Output"}, std::chrono::milliseconds(kWaveOutPeriodMs), VirtualLog::None};
    PacedVirtualWaveIn waveIn_{
        {"Virtual Wave Input"}, std::chrono::milliseconds(TWaveFileRecorder::kBufferMs), VirtualLog::None};
};

}  // namespace

std::unique_ptr<ProgramDevices> ProgramDevices::FromEnvironment() {
    const char* choice = std::getenv("KUVO_DEVICES");
    if (choice && std::strcmp(choice, "virtual") == 0) return std::make_unique<VirtualDevices>();
    return std::make_unique<SystemDevices>();
}
