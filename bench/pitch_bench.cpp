// Speed of the pitch methods at the default time tick: each method analyses
// the same minute of synthetic music (a chord over a quiet noise floor)
// until it has used at least two seconds of CPU, and the figure printed is
// seconds of audio analysed per second of CPU time of this thread (one core).
//
// Run: build/release/bench/pitch_bench
#include "engine/algorithm_data.h"
#include "engine/hfguess.h"
#include "engine/pitch_frame.h"
#include "engine/process_init_tables.h"
#include "engine/pitch_test_audio.h"
#include "support/signals.h"

#include <cstdio>
#include <ctime>
#include <random>

namespace {

struct BenchMethod {
    const char* name;
    PitchMethod code;
};

// One row per method measured.
const BenchMethod methods[] = {
    {"FFT", pmFFT},
    {"Sensors", pmSensors},
    {"Advanced Sensors", pmAdvancedSensors},
};

constexpr double audio_seconds = 60.0;
constexpr double least_cpu_seconds = 2.0;

double thread_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

testsig::Samples music() {
    testsig::Samples samples = testsig::chord({130.81, 261.63, 329.63, 392.00, 1046.50}, audio_seconds, 22050, 24000.0);
    std::mt19937 random(1);
    std::uniform_int_distribution<int> noise(-300, 300);
    for (auto& s : samples) s = static_cast<int16_t>(s + noise(random));
    return samples;
}

}  // namespace

int main() {
    process_init_tables();
    auto audio = pitchtest::audio_of(music());
    AlgorithmData settings;  // the default time tick
    std::printf("Pitch methods, time tick %d ms, %.0f s of audio per run\n", settings.get(apTimeTick), audio_seconds);
    for (const BenchMethod& method : methods) {
        settings.params[apPitchMethod].value = method.code;
        int runs = 0;
        const double begin = thread_cpu_seconds();
        double used = 0.0;
        do {
            hfguess gs;
            PitchRun run;  // as each conversion makes its own
            if (pitch_process(run, gs, *audio, settings, 0, -1) != 0) {
                std::fprintf(stderr, "%s: the block was rejected\n", method.name);
                return 1;
            }
            ++runs;
            used = thread_cpu_seconds() - begin;
        } while (used < least_cpu_seconds);
        std::printf("%-18s %8.1f s of audio per CPU second (%d runs)\n", method.name, runs * audio_seconds / used,
                    runs);
    }
    return 0;
}
