// How soon a MIDI Play sounds on the software synthesizer, as in kuvo: the
// sequencer over the system's MIDI output, on ALSA's default reaching a
// sound server of the bench's own (a PulseAudio null sink that keeps time).
// For the first Play and each later one it prints the milliseconds from
// Play to the song's first note handed to the synthesizer (the first Play
// loads the soundfont), and the program's resident memory after it. The
// synthesizer's output buffer (FluidSynth's periods, which the server's
// stream reports as its buffer latency) comes on top of each figure: what a
// user hears is the sum, against the 50 ms a later Play may take to sound.
// With a soundfont named on the command line, the same for a synthesizer
// made and loaded at every Play, as kuvo did before it kept the one it
// loaded.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "devices/win_midi.h"
#include "platform/midi/alsa_midi_out.h"
#include "platform/midi/fluid_synth_midi_out.h"
#include "platform/multimedia/multimedia_clock.h"
#include "platform/multimedia/notify_post.h"
#include "platform/multimedia/timer_service.h"
#include "support/alsa_config.h"
#include "support/midi_image.h"
#include "support/timed_sound_server.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPlays = 6;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A note at tick 0 and a second of music.
std::vector<uint8_t> Song() {
    testsig::MidiImage image(96);
    image.track().on(0, 0, 69, 100).off(192, 0, 69).end(0);
    return image.bytes();
}

// The buffer latency the server reports for the streams playing on it, as
// pactl prints it, or an empty text.
std::string BufferLatency(const testsig::TimedSoundServer& server) {
    const std::string command =
        "env -i PATH=/usr/bin:/bin HOME=/nonexistent pactl -s " + server.address() + " list sink-inputs 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string found;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
        const std::string text(line);
        const size_t at = text.find("Buffer Latency:");
        if (at != std::string::npos) found = text.substr(at, text.find_last_not_of("\n") + 1 - at);
    }
    pclose(pipe);
    return found;
}

void PlaysOnTheSystemOutput(const testsig::TimedSoundServer& server) {
    AlsaMidiOutSystem system;
    NotifyQueue notices;
    TWinMidi midi(MidiServices{SystemMultimediaClock(), SystemTimerService(), system, notices});
    const std::vector<uint8_t> song = Song();
    if (!midi.Open(song.data(), uint32_t(song.size()))) return;
    std::printf("MIDI Play on %s, soundfont %s\n", midi.GetDeviceName(1) ? midi.GetDeviceName(1) : "(no device)",
                FindGeneralMidiSoundFont().c_str());
    std::printf("  play  Play to first note (ms)  resident (MB)\n");
    std::printf("  before                                 %8.1f\n", ResidentMb());
    for (int play = 1; play <= kPlays; ++play) {
        const Clock::time_point start = Clock::now();
        const bool played = midi.Play();
        const double ms = MsSince(start);
        if (!played) {
            std::printf("  %4d  failed: %s\n", play, midi.GetErrorText() ? midi.GetErrorText() : "?");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::string latency = play == kPlays ? BufferLatency(server) : std::string();
        midi.Stop();
        midi.Seek(0);
        std::printf("  %4d  %23.1f  %13.1f\n", play, ms, ResidentMb());
        if (!latency.empty()) std::printf("  the synthesizer's stream: %s, on top of each figure\n", latency.c_str());
    }
}

// The synthesizer made and loaded anew at each Play, against one kept.
void LoadsOfASoundFont(const std::string& font) {
    std::printf("soundfont %s\n", font.c_str());
    std::printf("  play  loaded at each Play (ms)  kept (ms)\n");
    std::shared_ptr<FluidSynthEngine> kept;
    for (int play = 1; play <= kPlays; ++play) {
        Clock::time_point start = Clock::now();
        std::shared_ptr<FluidSynthEngine> fresh;
        std::unique_ptr<FluidSynthMidiOut> device;
        if (FluidSynthEngine::Load(font, fresh) || FluidSynthMidiOut::Open(fresh, true, device)) {
            std::printf("  the soundfont or the output does not open\n");
            return;
        }
        device->ShortMsg(0x00644590);
        const double anew = MsSince(start);
        device.reset();
        fresh.reset();

        start = Clock::now();
        if (!kept && FluidSynthEngine::Load(font, kept)) return;
        if (FluidSynthMidiOut::Open(kept, true, device)) return;
        device->ShortMsg(0x00644590);
        const double once = MsSince(start);
        device.reset();
        std::printf("  %4d  %24.1f  %9.1f\n", play, anew, once);
    }
}

}  // namespace

int main(int argc, char** argv) {
    testsig::TimedSoundServer server;
    if (!server.running()) {
        std::printf("%s\n", server.why_not().c_str());
        return 1;
    }
    testsig::AlsaConfig alsa(testsig::AlsaDefault::sound_server, server.socket());
    PlaysOnTheSystemOutput(server);
    for (int i = 1; i < argc; ++i) LoadsOfASoundFont(argv[i]);
    return 0;
}
