/*
 * Builds the test tune as timed notes and mixes notes into 16-bit mono samples. sample_tune gives
 * one pass, repeated_tune lays whole passes back to back, and render_notes adds every note's three
 * harmonics, shaped by attack and decay, into a buffer of doubles before rounding and clamping it
 * to int16.
 */
#include "support/melody.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace testsig {

namespace {

// One pass of sample_tune: the eleventh note starts at 3.0 s, the chord at 3.4 s ends at 4.4 s, so
// 4.5 s leaves 0.1 s of quiet between passes.
constexpr double tune_seconds = 4.5;

}  // namespace

std::vector<MelodyNote> sample_tune() {
    // C D E F G E C (quarter notes at 120 beats per minute), then G F E D
    // and the chord C E G.
    const int keys[] = {60, 62, 64, 65, 67, 64, 60, 67, 65, 64, 62};
    std::vector<MelodyNote> notes;
    double t = 0.0;
    for (int key : keys) {
        notes.push_back({key, t, 0.35});
        t += 0.3;
    }
    for (int key : {60, 64, 67}) notes.push_back({key, t + 0.1, 1.0});
    return notes;
}

Samples render_notes(const std::vector<MelodyNote>& notes, double seconds, int rate, double amplitude) {
    // Length rounded to whole samples, e.g. 4.5 s at 22050 Hz gives 99225; notes running past the
    // end are cut off by the loop condition below.
    std::vector<double> mix(static_cast<std::size_t>(std::llround(seconds * rate)), 0.0);
    for (const MelodyNote& note : notes) {
        const double frequency = key_frequency(note.key);
        const auto first = static_cast<std::size_t>(std::llround(note.start * rate));
        const auto length = static_cast<std::size_t>(std::llround(note.seconds * rate));
        for (std::size_t i = 0; i < length && first + i < mix.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            // Rises linearly over the first 10 ms, then decays by exp(-3t); at the end of a 0.35 s
            // note the decay factor is about 0.35.
            const double envelope = std::min(1.0, t / 0.01) * std::exp(-3.0 * t);
            const double phase = 2.0 * std::numbers::pi * frequency * t;
            mix[first + i] += amplitude * envelope *
                              (std::sin(phase) + 0.5 * std::sin(2.0 * phase) + 0.25 * std::sin(3.0 * phase));
        }
    }
    Samples out(mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i)
        out[i] = static_cast<int16_t>(std::clamp(std::lround(mix[i]), -32768L, 32767L));
    return out;
}

std::vector<MelodyNote> repeated_tune(double seconds) {
    std::vector<MelodyNote> notes;
    // Only whole passes fit: 10 s gives offsets 0 and 4.5 (a third would end at 13.5), and under
    // 4.5 s gives no notes.
    for (double offset = 0.0; offset + tune_seconds <= seconds; offset += tune_seconds)
        for (MelodyNote note : sample_tune()) {
            note.start += offset;
            notes.push_back(note);
        }
    return notes;
}

}  // namespace testsig
