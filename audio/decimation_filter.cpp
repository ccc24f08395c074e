/*
 * Each Read hints how many upstream frames it needs and consumes them one at a time through
 * NextFrame, adding each to the current output's state. Whole frames go into sum_, and a frame
 * straddling the output's start goes into carry_ with its units in carryWeight_; covered_ holds
 * the units reached. Since P > Q, a frame crosses at most one output boundary. The constructor and
 * Seek prime this state with one frame.
 */
#include "audio/decimation_filter.h"

#include <limits>

template <class Wide, bool Mono>
TDecimationFilter<Wide, Mono>::TDecimationFilter(std::unique_ptr<ISampleStream> upstream,
                                                 uint32_t p, uint32_t q)
    : IFilter(std::move(upstream)), P(p), Q(q), covered_(q), carry_(Width()), sum_(Width()) {
    SetNeeded(1);
    const int32_t* x = NextFrame();
    if (!x) {
        end_ = true;
        return;
    }
    for (uint32_t c = 0; c < Width(); ++c) sum_[c] = x[c];
}

template <class Wide, bool Mono>
bool TDecimationFilter<Wide, Mono>::Seek(uint32_t frame) {
    ClearBuffer();
    // At 3 : 2, output frame 1 starts at unit 3, which is input frame 1 at offset 1.
    const uint64_t t = static_cast<uint64_t>(frame) * P;
    const uint64_t first = t / Q;
    if (first > std::numeric_limits<uint32_t>::max() ||
        !Upstream().Seek(static_cast<uint32_t>(first)))
        return false;
    const uint32_t r = static_cast<uint32_t>(t % Q);
    SetNeeded(1);
    const int32_t* x = NextFrame();
    if (!x) {
        end_ = true;
        return false;
    }
    if (r != 0) {
        // The output starts inside input frame t / Q; its last Q - r units
        // belong to it.
        hasSum_ = false;
        carryWeight_ = covered_ = Q - r;
        for (uint32_t c = 0; c < Width(); ++c) carry_[c] = static_cast<Wide>(x[c]) * Wide(Q - r);
    } else {
        hasSum_ = true;
        covered_ = Q;
        carryWeight_ = 0;
        for (uint32_t c = 0; c < Width(); ++c) {
            sum_[c] = x[c];
            carry_[c] = 0;
        }
    }
    end_ = false;
    return true;
}

template <class Wide, bool Mono>
uint32_t TDecimationFilter<Wide, Mono>::GetLength() {
    const uint64_t n = Upstream().GetLength();
    if (n == 0) return 0;
    // Counts the outputs that start no later than the last input frame; 5 frames at 3 : 2 give 4 ×
    // 2 / 3 + 1 = 3.
    return static_cast<uint32_t>((n - 1) * Q / P + 1);
}

template <class Wide, bool Mono>
uint32_t TDecimationFilter<Wide, Mono>::Read(int32_t* buffer, uint32_t count) {
    if (end_ || count == 0) return 0;
    SetNeeded(static_cast<uint64_t>(count - 1) * P / Q + 1);
    const uint32_t width = Width();
    const Wide p = static_cast<Wide>(P);
    const Wide q = static_cast<Wide>(Q);
    uint32_t written = 0;
    while (written < count) {
        // covered_ now includes the frame about to be read, which spans units covered_ - Q to
        // covered_.
        covered_ += Q;
        const int32_t* x = NextFrame();
        if (!x) {
            end_ = true;
            break;
        }
        if (covered_ < P) {
            // A whole frame inside the current output.
            for (uint32_t c = 0; c < width; ++c) sum_[c] = hasSum_ ? sum_[c] + x[c] : Wide(x[c]);
            hasSum_ = true;
            continue;
        }
        int32_t* out = buffer + static_cast<size_t>(written) * width;
        if (covered_ == P) {
            // The frame ends on the output boundary.
            for (uint32_t c = 0; c < width; ++c) {
                const Wide whole = hasSum_ ? Wide(x[c] + sum_[c]) : Wide(x[c]);
                // Each whole frame weighs Q units, and carry_ already holds its own weight. At 3 :
                // 2, after b straddled the boundary, frame c gives (2c + b) / 3.
                out[c] = static_cast<int32_t>((whole * q + carry_[c]) / p);
            }
            hasSum_ = true;
            covered_ = Q;
            carryWeight_ = 0;
            ++written;
            // The next output's first whole frame is read here, leaving the same state the
            // constructor leaves: covered_ = Q and one frame in sum_.
            x = NextFrame();
            if (!x) {
                end_ = true;
                break;
            }
            for (uint32_t c = 0; c < width; ++c) sum_[c] = x[c];
            continue;
        }
        // The frame straddles the boundary: covered_ of its units belong to
        // the next output.
        covered_ -= P;
        const Wide inside = static_cast<Wide>(Q - covered_);
        const Wide outside = static_cast<Wide>(covered_);
        for (uint32_t c = 0; c < width; ++c) {
            Wide v = Wide(x[c]) * inside;
            // Without a carry, the output began on a frame boundary, so sum_ holds its first
            // frame; with a carry, sum_ counts only when a whole frame followed.
            if (carryWeight_ != 0) {
                v += carry_[c];
                if (hasSum_) v += sum_[c] * q;
            } else {
                v += sum_[c] * q;
            }
            // At 3 : 2 from frames a and b, covered_ is 4 and one unit of b lies inside, so the
            // output is (2a + b) / 3 and b × 1 is carried.
            out[c] = static_cast<int32_t>(v / p);
            carry_[c] = Wide(x[c]) * outside;
        }
        hasSum_ = false;
        carryWeight_ = covered_;
        ++written;
    }
    return written;
}

template <class Wide, bool Mono>
std::string TDecimationFilter<Wide, Mono>::Name() const {
    std::string name = Mono ? "TFilter_DecMonoXX" : "TFilter_DecMultiXX";
    if (sizeof(Wide) == 8) name += "ext";
    return name + " (" + std::to_string(P) + " : " + std::to_string(Q) + ")";
}

// Explicitly instantiates the four kinds the factory builds, since the members are defined in this
// file.
template class TDecimationFilter<int32_t, true>;
template class TDecimationFilter<int64_t, true>;
template class TDecimationFilter<int32_t, false>;
template class TDecimationFilter<int64_t, false>;

std::unique_ptr<IFilter> CreateDecimationFilter(std::unique_ptr<ISampleStream> upstream,
                                                uint32_t sourceRate, uint32_t targetRate) {
    // 44100 to 32000 reduces by 100 to P = 441, Q = 320, which takes a 32-bit kind.
    const uint32_t g = Gcd(sourceRate, targetRate);
    const uint32_t p = sourceRate / g;
    const uint32_t q = targetRate / g;
    const bool mono = upstream->Channels == 1;
    if (p > 65536) {
        if (mono) return std::make_unique<TFilter_DecMonoXXext>(std::move(upstream), p, q);
        return std::make_unique<TFilter_DecMultiXXext>(std::move(upstream), p, q);
    }
    if (mono) return std::make_unique<TFilter_DecMonoXX>(std::move(upstream), p, q);
    return std::make_unique<TFilter_DecMultiXX>(std::move(upstream), p, q);
}
