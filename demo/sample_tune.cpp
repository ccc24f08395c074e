// Writes the sample tune as a 44100 Hz stereo 16-bit WAV file: a recording
// to try the console recognizer on.
//
//   sample_tune <file.wav> [seconds]
//
// With seconds the tune repeats to fill that long a recording.
#include <cstdio>
#include <cstdlib>

#include "support/melody.h"
#include "support/wave_file.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: sample_tune <file.wav> [seconds]\n");
        return 3;
    }
    const double seconds = argc > 2 ? std::atof(argv[2]) : 4.5;
    if (!(seconds > 0.0 && seconds <= 3600.0)) {
        std::fprintf(stderr, "sample_tune: seconds must be in 0..3600\n");
        return 3;
    }
    constexpr int rate = 44100;
    const auto notes = argc > 2 ? testsig::repeated_tune(seconds) : testsig::sample_tune();
    const testsig::Samples mono = testsig::render_notes(notes, seconds, rate);
    // The right channel a little softer, so both channels are seen to count.
    testsig::Samples right(mono.size());
    for (std::size_t i = 0; i < mono.size(); ++i) right[i] = static_cast<int16_t>(mono[i] * 3 / 4);
    if (!testsig::write_wave_file(argv[1], testsig::interleave({mono, right}), rate, 2)) {
        std::fprintf(stderr, "sample_tune: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
