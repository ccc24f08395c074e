/*
 * Designs, copies and runs the Sensors resonator bank. sensors_standard_bank designs the
 * coefficients once through sensors_design and clears the state. sensors_init copies that design
 * into a run's bank and sets its block position to 11. Each sample then passes through
 * sensors_step, which counts the position down: the first ten samples of a block are weighted into
 * the c0/c1 accumulators, and the eleventh calls finish_block, which moves the state on one block
 * and updates the energy. sensors_feed drives sensors_step over an int32 buffer.
 */
#include "engine/pitch_sensors_bank.h"

#include <cmath>
#include <memory>

// finish_block decays the energy by sensors_decay, and sensors_design scales every input
// coefficient by sensors_gain.
const float sensors_decay = sensors_init_constants().decay;
const double sensors_gain = sensors_init_constants().gain;

namespace {

// Four resonators at once; each lane does exactly the scalar operations of
// its own resonator.
typedef float v4f __attribute__((vector_size(16)));
// 88 lanes make 22 vectors of 4, so the loops below leave no remainder.
inline constexpr int lanes = 4;

// Copying through memcpy reads four floats without needing the vector type's alignment.
inline v4f load(const float* p) {
    v4f v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
inline void store(float* p, v4f v) { __builtin_memcpy(p, &v, sizeof v); }

// Adds x times p^q to every resonator, the real part into c0 and the imaginary part into c1. Over
// a block q runs from 10 down to 1, so each sample's weight is the power matching its distance
// from the block's last sample.
void accumulate(SensorsBank& bank, int q, float x) {
    const float* b = bank.B[q - 1];
    const float* a = bank.A[q - 1];
    for (int k = 0; k < sensors_lanes; k += lanes) {
        store(bank.c0 + k, load(bank.c0 + k) + load(b + k) * x);
        store(bank.c1 + k, load(bank.c1 + k) + load(a + k) * x);
    }
}

// The block's last sample enters c0 with weight p^0 = 1 and adds nothing to c1. The state then
// advances as y = phi·s + mu·c, the accumulators are zeroed for the next block, and energy becomes
// D·energy + y0² + y1². The padding lanes have all-zero coefficients and stay at zero.
void finish_block(SensorsBank& bank, float x) {
    const float d = sensors_decay;
    for (int k = 0; k < sensors_lanes; k += lanes) {
        const v4f s0 = load(bank.s0 + k);
        const v4f s1 = load(bank.s1 + k);
        const v4f c0 = load(bank.c0 + k) + x;
        const v4f c1 = load(bank.c1 + k);
        const v4f y0 = load(bank.phi00 + k) * s0 + load(bank.phi01 + k) * s1 + load(bank.mu00 + k) * c0 +
                       load(bank.mu01 + k) * c1;
        const v4f y1 = load(bank.phi10 + k) * s0 + load(bank.phi11 + k) * s1 + load(bank.mu10 + k) * c0 +
                       load(bank.mu11 + k) * c1;
        store(bank.s0 + k, y0);
        store(bank.s1 + k, y1);
        store(bank.c0 + k, v4f{});
        store(bank.c1 + k, v4f{});
        store(bank.energy + k, d * load(bank.energy + k) + y0 * y0 + y1 * y1);
    }
}

}  // namespace

SensorsConstants sensors_init_constants() {
    // D = 0.007 / (0.007 + 0.0004988662) ≈ 0.933; K = sqrt(1 − D) is computed in double.
    const float decay = 0.007f / (0.007f + 0.0004988662f);
    return {decay, std::sqrt(1.0 - static_cast<double>(decay))};
}

const SensorsBank& sensors_standard_bank() {
    // A function-local static: the language runs this initialiser once, even when several threads
    // make the first call together, and every caller gets the same object.
    static const std::unique_ptr<const SensorsBank> bank = [] {
        auto designed = std::make_unique<SensorsBank>();
        sensors_design(*designed, 0.02, 0.0);
        sensors_clear(*designed);
        return designed;
    }();
    return *bank;
}

void sensors_init(SensorsBank& bank, int32_t& block_pos) {
    block_pos = sensors_block;
    // Copies coefficients and zeroed state alike, so every run starts from silence.
    bank = sensors_standard_bank();
}

void sensors_design(SensorsBank& bank, double a, double r) {
    const double b = a * a;
    const double s = 2.0 * std::sqrt(b + 1.0033401916124) - (b + 1.0);
    const double e = std::sqrt(s);
    const double f = s + b;
    const double l = sensors_gain * std::sqrt(((f + 1.0) - 2.0 * e) * ((f + 1.0) + 2.0 * e)) / e;
    const double o = l * e / f;
    const double m = l * a / f;
    // Value-initialising zeroes every field, including lanes 84..87, which the loop below never
    // writes.
    bank = SensorsBank{};
    for (int k = 0; k < sensors_count; ++k) {
        // 440 Hz at 22050 Hz in radians per sample, times 2^((k − 45 + r) / 12).
        const double omega = 0.1253787544289807 * std::exp((k - 45 + r) * 0.057762265046662);
        // The pole p has radius exp(−a·omega) and angle e·omega. For k = 45 and r = 0, omega is
        // the 440 Hz value, 0.12538 rad/sample.
        const double u = std::exp(-a * omega);
        const double v = u * std::cos(e * omega);
        const double w = u * std::sin(e * omega);
        double re = v;
        double im = w;
        // Repeated complex multiplication stores p^1..p^10 in rows 0..9; after the loop (re, im)
        // holds p^11, the pole's turn over a whole block.
        for (int j = 1; j < sensors_block; ++j) {
            bank.B[j - 1][k] = static_cast<float>(re);
            bank.A[j - 1][k] = static_cast<float>(im);
            const double next_re = v * re - w * im;
            const double next_im = v * im + w * re;
            re = next_re;
            im = next_im;
        }
        // The block transition phi is built from p^11, while mu below is built from the
        // single-sample pole (v, w) and the gain l with its shares o and m.
        const double big_e = im / e;
        const double g = a * big_e;
        bank.phi00[k] = static_cast<float>(re - g);
        bank.phi01[k] = static_cast<float>(-f * big_e);
        bank.phi10[k] = static_cast<float>(big_e);
        bank.phi11[k] = static_cast<float>(re + g);
        bank.mu00[k] = static_cast<float>(l * w);
        bank.mu01[k] = static_cast<float>(-l * (1.0 - v));
        bank.mu10[k] = static_cast<float>(o * (1.0 - v) - m * w);
        bank.mu11[k] = static_cast<float>(o * w + m * (1.0 - v));
    }
}

void sensors_clear(SensorsBank& bank) {
    for (int k = 0; k < sensors_lanes; ++k) {
        bank.s0[k] = 0.0f;
        bank.s1[k] = 0.0f;
        bank.c0[k] = 0.0f;
        bank.c1[k] = 0.0f;
        bank.energy[k] = 0.0f;
    }
}

void sensors_step(SensorsBank& given, int32_t& block_pos, float x) {
    // Every bank is aligned as its type says; told so, the compiler reads
    // and writes whole aligned vectors, as it did for a bank at a fixed place.
    SensorsBank& bank = *static_cast<SensorsBank*>(__builtin_assume_aligned(&given, alignof(SensorsBank)));
    // A block_pos of 11 gives q = 10 and weight p^10, and a block_pos of 2 gives q = 1 and weight
    // p^1. The eleventh sample gives q = 0, finishes the block and resets the position to 11. The
    // position must be 1..11 on entry.
    const int q = --block_pos;
    if (q > 0) {
        accumulate(bank, q, x);
        return;
    }
    finish_block(bank, x);
    block_pos = sensors_block;
}

// A count of zero or less leaves both the bank and the position unchanged.
void sensors_feed(SensorsBank& bank, int32_t& block_pos, const int32_t* samples, int32_t count) {
    // A local position stays in a register across the bank's stores.
    int32_t position = block_pos;
    // Samples are converted to float without rescaling.
    for (int32_t i = 0; i < count; ++i) sensors_step(bank, position, static_cast<float>(samples[i]));
    block_pos = position;
}
