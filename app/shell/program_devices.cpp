#include "app/shell/program_devices.h"

#include <cstdlib>
#include <cstring>

#include "platform/multimedia/multimedia_clock.h"
#include "platform/multimedia/notify_post.h"
#include "platform/multimedia/timer_service.h"
#include "platform/doubles/virtual_midi_out.h"
#include "platform/doubles/virtual_wave_out.h"

namespace {

class SystemDevices final : public ProgramDevices {
public:
    MidiServices Midi() override { return SystemMidiServices(); }
    IWaveOutSystem& WaveOut() override { return SystemWaveOut(); }
};

// Virtual outputs on the real clock and timers, so MIDI plays in real time.
class VirtualDevices final : public ProgramDevices {
public:
    MidiServices Midi() override {
        return MidiServices{SystemMultimediaClock(), SystemTimerService(), midiOut_, SystemNotifyQueue()};
    }
    IWaveOutSystem& WaveOut() override { return waveOut_; }

private:
    VirtualMidiOutSystem midiOut_{SystemMultimediaClock(), {"Virtual MIDI Output"}};
    VirtualWaveOutSystem waveOut_{{"Virtual Wave Output"}};
};

}  // namespace

std::unique_ptr<ProgramDevices> ProgramDevices::FromEnvironment() {
    const char* choice = std::getenv("KUVO_DEVICES");
    if (choice && std::strcmp(choice, "virtual") == 0) return std::make_unique<VirtualDevices>();
    return std::make_unique<SystemDevices>();
}
