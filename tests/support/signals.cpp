/*
 * Builds int16 test signals from sums of sines, constants and index patterns. Each timed generator
 * sizes its output with frames_of, seconds times rate rounded to the nearest frame, and passes
 * each value through clamp16, which rounds and saturates to the int16 range. Tones that are added
 * up are summed in doubles and clamped only at the end, so a sum past full scale saturates instead
 * of wrapping.
 */
#include "support/signals.h"

#include <cmath>
#include <numbers>

namespace testsig {

namespace {
// Rounds rather than truncates: 0.5 s at 22050 gives 11025 frames, 0.1 s at 44100 gives 4410.
std::size_t frames_of(double seconds, int rate) {
    return static_cast<std::size_t>(std::llround(seconds * rate));
}
// lround rounds halves away from zero, so 12.5 gives 13; 40000.4 saturates to 32767 and -40000 to
// -32768.
int16_t clamp16(double v) {
    long r = std::lround(v);
    if (r > 32767) r = 32767;
    if (r < -32768) r = -32768;
    return static_cast<int16_t>(r);
}
}  // namespace

Samples sine(double frequency, double seconds, int rate, double amplitude, double phase) {
    Samples out(frames_of(seconds, rate));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = clamp16(amplitude * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / rate + phase));
    return out;
}

Samples chord(const std::vector<double>& frequencies, double seconds, int rate, double amplitude) {
    std::vector<double> sum(frames_of(seconds, rate), 0.0);
    // With an empty list no tone is added and the result is silence of the full length; three
    // tones at 32767 get 10922.33 each.
    const double each = frequencies.empty() ? 0.0 : amplitude / static_cast<double>(frequencies.size());
    for (double f : frequencies)
        for (std::size_t i = 0; i < sum.size(); ++i)
            sum[i] += each * std::sin(2.0 * std::numbers::pi * f * static_cast<double>(i) / rate);
    Samples out(sum.size());
    for (std::size_t i = 0; i < sum.size(); ++i) out[i] = clamp16(sum[i]);
    return out;
}

Samples notes_with_harmonics(const std::vector<int>& keys, double seconds, int rate) {
    // One note's weights add to 2.5, so two notes peak at 5 at most and the 32767 / 5 scale below
    // keeps them in range; a third note can exceed it and is saturated.
    const double weights[4] = {1.0, 0.75, 0.5, 0.25};
    std::vector<double> sum(frames_of(seconds, rate), 0.0);
    for (int key : keys) {
        const double f = key_frequency(key);
        for (int h = 0; h < 4; ++h)
            for (std::size_t i = 0; i < sum.size(); ++i)
                sum[i] += weights[h] * std::sin(2.0 * std::numbers::pi * f * (h + 1) * static_cast<double>(i) / rate);
    }
    Samples out(sum.size());
    for (std::size_t i = 0; i < sum.size(); ++i) out[i] = clamp16(sum[i] * 32767.0 / 5.0);
    return out;
}

Samples silence(double seconds, int rate) { return Samples(frames_of(seconds, rate), 0); }

Samples dc(int16_t value, double seconds, int rate) { return Samples(frames_of(seconds, rate), value); }

Samples impulse(std::size_t length, std::size_t position, int16_t value) {
    Samples out(length, 0);
    // A position at or past the length leaves every sample zero.
    if (position < length) out[position] = value;
    return out;
}

Samples ramp(std::size_t length, int start) {
    Samples out(length);
    for (std::size_t i = 0; i < length; ++i)
        out[i] = static_cast<int16_t>(static_cast<uint16_t>(start + static_cast<int>(i)));
    return out;
}

Samples channel_pattern(std::size_t frames, int channels) {
    Samples out(frames * static_cast<std::size_t>(channels));
    for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            out[f * channels + c] = static_cast<int16_t>(static_cast<uint16_t>(f * 16 + c * 1000));
    return out;
}

Samples interleave(const std::vector<Samples>& channels) {
    if (channels.empty()) return {};
    // The frame count comes from channel 0, and every other channel is read at the same indices.
    const std::size_t frames = channels[0].size();
    Samples out(frames * channels.size());
    for (std::size_t f = 0; f < frames; ++f)
        for (std::size_t c = 0; c < channels.size(); ++c) out[f * channels.size() + c] = channels[c][f];
    return out;
}

// Twelve keys double the frequency: key 81 gives 880 Hz, key 60 about 261.63 Hz.
double key_frequency(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

}  // namespace testsig
