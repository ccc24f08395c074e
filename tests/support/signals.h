// Signals made in code for the tests: every fixture that is audio is built
// from these, so a test states the signal it means instead of shipping a file.
//
// Samples are int16 on the usual scale; `rate` is in frames per second.
// Multichannel results are interleaved, channel 0 first.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsig {

using Samples = std::vector<int16_t>;

// A sine of `frequency` Hz, `amplitude` on the 16-bit scale (32767 = full).
Samples sine(double frequency, double seconds, int rate = 22050, double amplitude = 32767.0,
             double phase = 0.0);
// Several sines added, each of `amplitude` / count so the sum never clips.
Samples chord(const std::vector<double>& frequencies, double seconds, int rate = 22050,
              double amplitude = 32767.0);
// Notes on MIDI `keys`, each a fundamental of amplitude 1 with its 2nd, 3rd
// and 4th harmonic at 0.75, 0.5 and 0.25: the proportions of the note
// detector's harmonic template. The sum is scaled by 32767 / 5, so two notes
// never clip.
Samples notes_with_harmonics(const std::vector<int>& keys, double seconds, int rate = 22050);
Samples silence(double seconds, int rate = 22050);
Samples dc(int16_t value, double seconds, int rate = 22050);
// One sample of `value` at `position`, zero elsewhere.
Samples impulse(std::size_t length, std::size_t position, int16_t value = 32767);
// A ramp 0, 1, 2, ... wrapping at the int16 range: every sample distinct,
// so a misplaced sample shows.
Samples ramp(std::size_t length, int start = 0);
// Channel c of frame f is `pattern(f, c)`: a value that names its place.
Samples channel_pattern(std::size_t frames, int channels);
// Interleaves equal-length channels.
Samples interleave(const std::vector<Samples>& channels);
// MIDI key to frequency (key 69 = 440 Hz).
double key_frequency(int key);

// The power at `frequency` (Hz) of `count` samples of `samples` from `first`,
// at `rate` samples a second (Goertzel): for telling where a tone sounds.
template <typename Samples>
double power_at(const Samples& samples, size_t first, size_t count, double frequency, int rate) {
    const double coefficient = 2 * std::cos(2 * M_PI * frequency / rate);
    double s1 = 0, s2 = 0;
    for (size_t i = first; i < first + count && i < samples.size(); ++i) {
        const double s0 = double(samples[i]) + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

}  // namespace testsig
