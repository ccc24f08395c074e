// Speed of the console recognizer: the default tarnel run (the file alone:
// Audio to GS with Advanced Sensors, notes by Peak, MIDI) on a 60-second
// 44100 Hz stereo recording, as seconds of audio per second of CPU of the
// tarnel process (user + system), best of three runs.
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "bench/quiet_tarnel.h"
#include "support/melody.h"
#include "support/temp_dir.h"
#include "support/wave_file.h"

namespace {

constexpr double seconds_of_audio = 60.0;
constexpr int runs = 3;

// CPU seconds of one run of tarnel on name in directory; negative when it
// failed.
double cpu_seconds_of_run(const std::string& directory, const char* name) {
    const pid_t child = start_quiet_tarnel(directory, name);
    if (child < 0) return -1.0;
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main() {
    testsig::TempDir dir;
    constexpr int rate = 44100;
    const auto mono = testsig::render_notes(testsig::repeated_tune(seconds_of_audio), seconds_of_audio, rate);
    if (!testsig::write_wave_file(dir.file("tune.wav"), testsig::interleave({mono, mono}), rate, 2)) {
        std::fprintf(stderr, "tarnel_bench: cannot write the recording\n");
        return 1;
    }
    double best = 0.0;
    for (int run = 0; run < runs; ++run) {
        const double cpu = cpu_seconds_of_run(dir.path().string(), "tune.wav");
        if (cpu < 0.0) {
            std::fprintf(stderr, "tarnel_bench: the tarnel run failed\n");
            return 1;
        }
        best = run == 0 ? cpu : std::min(best, cpu);
    }
    std::printf("tarnel default run: %.0f s of 44100 Hz stereo audio in %.3f s of CPU: %.0fx real time\n",
                seconds_of_audio, best, best > 0.0 ? seconds_of_audio / best : 0.0);
    return 0;
}
