/*
 * Works out the expected output of the conversion chain from the whole input at once. It decodes
 * the PCM bytes to 64-bit samples, mixes the channels, changes the rate and encodes to the target
 * bit depth. An integer rate reduction with a mono side fuses mixing and rate change into one
 * group mean. Otherwise channels are mixed first and the rate is then changed by block means,
 * overlap-weighted means or linear interpolation.
 */
#include "chain_reference.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <numeric>

namespace chaintest {
namespace {

// Frames of one or more channels, frame-major.
struct Signal {
    uint32_t channels;
    std::vector<int64_t> samples;
    size_t Frames() const { return samples.size() / channels; }
    int64_t At(size_t frame, uint32_t c) const { return samples[frame * channels + c]; }
};

// Means of 2, 4 and 8 round toward minus infinity, all others toward zero.
int64_t Mean(int64_t sum, uint64_t n) {
    // Dividing by 2, 4 or 8 floors, like an arithmetic right shift. For example sum -3 over 2
    // gives -2, while sum -4 over 3 truncates to -1.
    if (n == 2 || n == 4 || n == 8) {
        const int64_t d = static_cast<int64_t>(n);
        return sum >= 0 ? sum / d : -((-sum + d - 1) / d);
    }
    return sum / static_cast<int64_t>(n);
}

std::vector<int64_t> Decode(const std::vector<uint8_t>& pcm, uint16_t bits) {
    std::vector<int64_t> out;
    if (bits == 8) {
        // Unsigned 8-bit is centred and scaled to the 16-bit range: 0 becomes -32768 and 255
        // becomes 32512.
        for (uint8_t b : pcm) out.push_back((int64_t(b) - 128) * 256);
    } else {
        // Signed 16-bit little-endian; an odd trailing byte is ignored.
        for (size_t i = 0; i + 1 < pcm.size(); i += 2)
            out.push_back(static_cast<int16_t>(pcm[i] | (pcm[i + 1] << 8)));
    }
    return out;
}

// Means of consecutive groups of `n` samples (a trailing partial group is dropped).
Signal GroupMeans(const std::vector<int64_t>& samples, uint64_t n) {
    Signal out{1, {}};
    for (size_t k = 0; (k + 1) * n <= samples.size(); ++k) {
        int64_t sum = 0;
        for (size_t i = 0; i < n; ++i) sum += samples[k * n + i];
        out.samples.push_back(Mean(sum, n));
    }
    return out;
}

Signal Frames(const std::vector<int64_t>& samples, uint32_t channels) {
    Signal out{channels, samples};
    out.samples.resize(out.Frames() * channels);
    return out;
}

// Output channel k takes the mean of source channels k, k + a, k + 2a ...;
// a pair is halved by a shift when no output takes more than two.
Signal Fold(const Signal& in, uint32_t a) {
    const uint32_t c = in.channels;
    Signal out{a, {}};
    for (size_t f = 0; f < in.Frames(); ++f) {
        for (uint32_t k = 0; k < a; ++k) {
            int64_t sum = 0;
            int64_t m = 0;
            for (uint32_t j = k; j < c; j += a, ++m) sum += in.At(f, j);
            // Fold runs only with fewer outputs than sources, so c / a == 1 means each output
            // takes one or two channels. For example 6 to 4 gives pairs (0,4) and (1,5), and the
            // other outputs take one channel each. With more sources per output, the sum is
            // divided by m with truncation.
            if (c / a == 1)
                out.samples.push_back(m == 2 ? Mean(sum, 2) : sum);
            else
                out.samples.push_back(sum / m);
        }
    }
    return out;
}

Signal BlockMeans(const Signal& in, uint64_t g) {
    Signal out{in.channels, {}};
    for (size_t k = 0; (k + 1) * g <= in.Frames(); ++k)
        for (uint32_t c = 0; c < in.channels; ++c) {
            int64_t sum = 0;
            for (size_t i = 0; i < g; ++i) sum += in.At(k * g + i, c);
            out.samples.push_back(Mean(sum, g));
        }
    return out;
}

// Input frame i covers [iQ, (i+1)Q), output frame k covers [kP, (k+1)P).
Signal Decimate(const Signal& in, uint64_t p, uint64_t q) {
    Signal out{in.channels, {}};
    // For example p=3 and q=2 turn 10 input frames into 20 / 3 = 6 outputs. Since (k+1)P never
    // exceeds Frames*Q, every i below stays inside the input.
    const uint64_t outputs = in.Frames() * q / p;
    for (uint64_t k = 0; k < outputs; ++k) {
        const uint64_t begin = k * p;
        const uint64_t end = begin + p;
        for (uint32_t c = 0; c < in.channels; ++c) {
            int64_t sum = 0;
            for (uint64_t i = begin / q; i * q < end; ++i) {
                // For k=1, p=3, q=2 the span is [3,6): frame 1 covers [2,4) and overlaps by 1,
                // frame 2 covers [4,6) and overlaps by 2. The result is (x1 + 2*x2) / 3.
                const uint64_t overlap = std::min((i + 1) * q, end) - std::max(i * q, begin);
                sum += in.At(i, c) * static_cast<int64_t>(overlap);
            }
            out.samples.push_back(sum / static_cast<int64_t>(p));
        }
    }
    return out;
}

// Output frame j lies at input position jP / Q.
Signal Interpolate(const Signal& in, uint64_t p, uint64_t q) {
    Signal out{in.channels, {}};
    if (in.Frames() == 0) return out;
    const uint64_t last = (in.Frames() - 1) * q;
    // Stopping at the last input position keeps i+1 in range whenever r is non-zero. For example
    // p=1, q=2 with 3 frames gives last=4 and 5 outputs.
    for (uint64_t j = 0; j * p <= last; ++j) {
        const uint64_t i = j * p / q;
        const int64_t r = static_cast<int64_t>(j * p % q);
        for (uint32_t c = 0; c < in.channels; ++c) {
            const int64_t a = in.At(i, c);
            if (r == 0) {
                out.samples.push_back(a);
                continue;
            }
            const int64_t b = in.At(i + 1, c);
            if (p == 1 && q == 2)
                out.samples.push_back(Mean(a + b, 2));
            else
                out.samples.push_back((a * static_cast<int64_t>(q) + (b - a) * r) /
                                      static_cast<int64_t>(q));
        }
    }
    return out;
}

void Put(std::vector<uint8_t>& out, int64_t v, uint16_t bits) {
    const auto u = static_cast<uint32_t>(static_cast<int32_t>(v));
    if (bits == 8) {
        // Takes the high byte of the 16-bit value and flips its sign bit, so -32768 becomes 0x00.
        out.push_back(static_cast<uint8_t>(((u >> 8) & 0xFF) ^ 0x80));
        return;
    }
    for (int byte = 0; byte < (bits == 16 ? 2 : 4); ++byte) out.push_back(static_cast<uint8_t>(u >> (8 * byte)));
}

}  // namespace

std::vector<uint8_t> ReferenceConvert(const std::vector<uint8_t>& pcm, const ChainFormat& f) {
    const std::vector<int64_t> samples = Decode(pcm, f.sourceBits);
    const uint32_t sC = f.sourceChannels;
    const uint32_t dC = f.targetChannels;
    uint64_t g = 0;
    // g is the integer reduction factor, or 0 for a rise or a non-integer ratio. For example 44100
    // to 22050 gives 2, and 48000 to 44100 gives 0.
    if (f.sourceRate == f.targetRate)
        g = 1;
    else if (f.sourceRate > f.targetRate && f.sourceRate % f.targetRate == 0)
        g = f.sourceRate / f.targetRate;

    Signal stage;
    const uint64_t group = sC * g;
    // For example stereo 44100 to mono 22050 gives group 4: one floored mean over 2 frames of both
    // channels, rounded once.
    const bool oneMonoPass =
        g != 0 && (sC == 1 || dC == 1) && group <= std::numeric_limits<uint32_t>::max();
    if (oneMonoPass) {
        stage = group < 2 ? Frames(samples, 1) : GroupMeans(samples, group);
    } else {
        // Here extra output channels repeat the source channels cyclically when encoded.
        if (dC >= sC)
            stage = Frames(samples, sC);
        else if (dC == 1)
            stage = GroupMeans(samples, sC);
        else
            stage = Fold(Frames(samples, sC), dC);
        if (f.sourceRate != f.targetRate) {
            // For example 44100 to 48000 reduces to p=147, q=160 and interpolates; the reverse
            // gives p=160, q=147 and decimates.
            const uint64_t d = std::gcd(f.sourceRate, f.targetRate);
            const uint64_t p = f.sourceRate / d;
            const uint64_t q = f.targetRate / d;
            if (g != 0)
                stage = BlockMeans(stage, g);
            else if (p > q)
                stage = Decimate(stage, p, q);
            else
                stage = Interpolate(stage, p, q);
        }
    }

    std::vector<uint8_t> out;
    for (size_t frame = 0; frame < stage.Frames(); ++frame)
        for (uint32_t c = 0; c < dC; ++c) Put(out, stage.At(frame, c % stage.channels), f.targetBits);
    return out;
}

}  // namespace chaintest
