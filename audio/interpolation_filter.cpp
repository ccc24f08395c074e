/*
 * Implements the three interpolation kinds and the factory that picks one. Each kind holds the
 * input frames on either side of the next output and a counter (onFrame_, step_ or phase_) placing
 * that output between them. Read emits the next frame unchanged when the counter lands on it and
 * only then pulls a new upstream frame. Seek turns an output index into an upstream seek plus a
 * counter value and reloads the neighbouring frames.
 */
#include "audio/interpolation_filter.h"

#include <algorithm>
#include <limits>

namespace {

constexpr uint64_t kMaxU32 = std::numeric_limits<uint32_t>::max();

// Clamps a 64-bit output count to the largest uint32_t, so a long stream at a high factor reports
// the maximum instead of wrapping.
uint32_t Saturate(uint64_t n) { return static_cast<uint32_t>(std::min(n, kMaxU32)); }

void Copy(int32_t* to, const int32_t* from, uint32_t width) {
    std::copy(from, from + width, to);
}

}  // namespace

// ---- doubling ----

template <bool Mono>
TInterpolationFilter2<Mono>::TInterpolationFilter2(std::unique_ptr<ISampleStream> upstream)
    : IFilter(std::move(upstream)), previous_(Width()), next_(Width()) {
    // onFrame_ starts true, so the first Read emits this frame unchanged before any midpoint.
    SetNeeded(1);
    const int32_t* x = NextFrame();
    if (x)
        Copy(next_.data(), x, Width());
    else
        end_ = true;
}

template <bool Mono>
bool TInterpolationFilter2<Mono>::Seek(uint32_t frame) {
    ClearBuffer();
    // An even output index lies on input frame/2 and an odd one halfway past it: output 7 seeks
    // input 3 and reads inputs 3 and 4.
    onFrame_ = (frame & 1) == 0;
    if (!Upstream().Seek(frame >> 1)) return false;
    SetNeeded(onFrame_ ? 1 : 2);
    if (!onFrame_) {
        const int32_t* x = NextFrame();
        if (!x) {
            end_ = true;
            return false;
        }
        Copy(previous_.data(), x, Width());
    }
    const int32_t* x = NextFrame();
    if (!x) {
        end_ = true;
        return false;
    }
    Copy(next_.data(), x, Width());
    end_ = false;
    return true;
}

template <bool Mono>
uint32_t TInterpolationFilter2<Mono>::GetLength() {
    const uint64_t n = Upstream().GetLength();
    // n inputs give n frames plus n - 1 midpoints: 3 inputs give 5 outputs.
    return n == 0 ? 0 : Saturate(2 * n - 1);
}

template <bool Mono>
uint32_t TInterpolationFilter2<Mono>::Read(int32_t* buffer, uint32_t count) {
    if (end_ || count == 0) return 0;
    SetNeeded(((count - 1) >> 1) + 1);
    const uint32_t width = Width();
    uint32_t written = 0;
    while (written < count) {
        int32_t* out = buffer + static_cast<size_t>(written) * width;
        ++written;
        if (onFrame_) {
            Copy(out, next_.data(), width);
            // After the swap previous_ holds the frame just written, so the following midpoint
            // lies between it and the frame fetched next.
            previous_.swap(next_);
            onFrame_ = false;
            const int32_t* x = NextFrame();
            // The frame just written stays counted and no midpoint follows, so output ends on the
            // last input frame, as GetLength counts.
            if (!x) {
                end_ = true;
                break;
            }
            Copy(next_.data(), x, width);
        } else {
            // The arithmetic shift rounds down, not toward zero: -3 and 0 give -2.
            for (uint32_t c = 0; c < width; ++c) out[c] = (previous_[c] + next_[c]) >> 1;
            onFrame_ = true;
        }
    }
    return written;
}

// ---- integer factor ----

template <bool Mono>
TInterpolationFilterX<Mono>::TInterpolationFilterX(std::unique_ptr<ISampleStream> upstream,
                                                   uint32_t q)
    : IFilter(std::move(upstream)), Q(q), step_(q), frames_(Width()) {
    // step_ starts at Q, so the first Read emits this frame unchanged.
    SetNeeded(1);
    const int32_t* x = NextFrame();
    if (x)
        Copy(frames_.next.data(), x, Width());
    else
        end_ = true;
}

template <bool Mono>
bool TInterpolationFilterX<Mono>::Seek(uint32_t frame) {
    ClearBuffer();
    // Output index frame lies frame % Q steps past input frame / Q: with Q = 3, output 7 is one
    // step past input 2, so inputs 2 and 3 are read.
    step_ = frame % Q;
    if (!Upstream().Seek(frame / Q)) return false;
    const uint32_t width = Width();
    SetNeeded(step_ != 0 ? 2 : 1);
    if (step_ != 0) {
        const int32_t* x = NextFrame();
        if (!x) {
            end_ = true;
            return false;
        }
        for (uint32_t c = 0; c < width; ++c) {
            frames_.previous[c] = x[c];
            frames_.base[c] = static_cast<int64_t>(x[c]) * Q;
        }
    }
    const int32_t* x = NextFrame();
    if (!x) {
        end_ = true;
        return false;
    }
    for (uint32_t c = 0; c < width; ++c) {
        frames_.next[c] = x[c];
        frames_.difference[c] = x[c] - frames_.previous[c];
    }
    // On an input frame only next is read; step_ = Q makes Read emit it and rebuild previous, base
    // and difference before any interpolation uses them.
    if (step_ == 0) step_ = Q;
    end_ = false;
    return true;
}

template <bool Mono>
uint32_t TInterpolationFilterX<Mono>::GetLength() {
    const uint64_t n = Upstream().GetLength();
    // The last output falls on the last input: 3 inputs at Q = 3 give 7 outputs.
    return n == 0 ? 0 : Saturate((n - 1) * Q + 1);
}

template <bool Mono>
uint32_t TInterpolationFilterX<Mono>::Read(int32_t* buffer, uint32_t count) {
    if (end_ || count == 0) return 0;
    SetNeeded((count - 1) / Q + 1);
    const uint32_t width = Width();
    const int64_t q = Q;
    uint32_t written = 0;
    while (written < count) {
        int32_t* out = buffer + static_cast<size_t>(written) * width;
        ++written;
        if (step_ != Q) {
            // Output k steps past previous is (difference x k + previous x Q) / Q, truncated
            // toward zero: previous 10, next 20, Q = 3 give 13 and 16.
            const int64_t k = step_;
            for (uint32_t c = 0; c < width; ++c)
                out[c] = static_cast<int32_t>((frames_.difference[c] * k + frames_.base[c]) / q);
            ++step_;
            continue;
        }
        // step_ reached Q, so this output is the next input itself; step_ = 1 puts the following
        // output one step past it.
        Copy(out, frames_.next.data(), width);
        frames_.previous.swap(frames_.next);
        step_ = 1;
        const int32_t* x = NextFrame();
        if (!x) {
            end_ = true;
            break;
        }
        for (uint32_t c = 0; c < width; ++c) {
            frames_.base[c] = frames_.previous[c] * q;
            frames_.next[c] = x[c];
            frames_.difference[c] = x[c] - frames_.previous[c];
        }
    }
    return written;
}

template <bool Mono>
std::string TInterpolationFilterX<Mono>::Name() const {
    return std::string(Mono ? "TFilter_IncMonoX" : "TFilter_IncMultiX") + " (" +
           std::to_string(Q) + ")";
}

// ---- ratio P : Q ----

template <class Wide, bool Mono>
TInterpolationFilterXX<Wide, Mono>::TInterpolationFilterXX(
    std::unique_ptr<ISampleStream> upstream, uint32_t p, uint32_t q)
    : IFilter(std::move(upstream)), P(p), Q(q), phase_(q), frames_(Width()) {
    // phase_ starts at Q, which Read treats as landing on next, so the first output is this frame.
    SetNeeded(1);
    const int32_t* x = NextFrame();
    if (x)
        Copy(frames_.next.data(), x, Width());
    else
        end_ = true;
}

template <class Wide, bool Mono>
void TInterpolationFilterXX<Wide, Mono>::Advance(const int32_t* x) {
    frames_.previous.swap(frames_.next);
    for (uint32_t c = 0; c < Width(); ++c) {
        frames_.base[c] = static_cast<Wide>(frames_.previous[c]) * static_cast<Wide>(Q);
        frames_.next[c] = x[c];
        frames_.difference[c] = x[c] - frames_.previous[c];
    }
}

template <class Wide, bool Mono>
void TInterpolationFilterXX<Wide, Mono>::Interpolate(int32_t* out) const {
    const Wide phase = static_cast<Wide>(phase_);
    const Wide q = static_cast<Wide>(Q);
    for (uint32_t c = 0; c < Width(); ++c)
        out[c] = static_cast<int32_t>((Wide(frames_.difference[c]) * phase + frames_.base[c]) / q);
}

template <class Wide, bool Mono>
bool TInterpolationFilterXX<Wide, Mono>::Seek(uint32_t frame) {
    ClearBuffer();
    // Output frame lies at input position frame x P / Q: with P = 2, Q = 3, output 5 lands at
    // 10/3, so inputs 3 and 4 are read and phase_ is 1.
    const uint64_t t = static_cast<uint64_t>(frame) * P;
    phase_ = t % Q;
    // P < Q, so the input frame index fits 32 bits.
    if (!Upstream().Seek(static_cast<uint32_t>(t / Q))) return false;
    SetNeeded(phase_ != 0 ? 2 : 1);
    // The first frame goes into next so that Advance moves it to previous and takes the second as
    // next.
    if (phase_ != 0) {
        const int32_t* x = NextFrame();
        if (!x) {
            end_ = true;
            return false;
        }
        Copy(frames_.next.data(), x, Width());
    }
    const int32_t* x = NextFrame();
    if (!x) {
        end_ = true;
        return false;
    }
    if (phase_ != 0)
        Advance(x);
    else
        Copy(frames_.next.data(), x, Width());
    // Read treats phase_ == Q as sitting on next, which holds the sought frame; phase_ 0 would use
    // previous, which Seek did not load here.
    if (phase_ == 0) phase_ = Q;
    end_ = false;
    return true;
}

template <class Wide, bool Mono>
uint32_t TInterpolationFilterXX<Wide, Mono>::GetLength() {
    const uint64_t n = Upstream().GetLength();
    // 3 inputs at P = 2, Q = 3 give 4 outputs, at positions 0, 2/3, 4/3 and 2.
    return n == 0 ? 0 : Saturate((n - 1) * Q / P + 1);
}

template <class Wide, bool Mono>
uint32_t TInterpolationFilterXX<Wide, Mono>::Read(int32_t* buffer, uint32_t count) {
    if (end_ || count == 0) return 0;
    SetNeeded(static_cast<uint64_t>(count - 1) * P / Q + 1);
    const uint32_t width = Width();
    uint32_t written = 0;
    while (written < count) {
        int32_t* out = buffer + static_cast<size_t>(written) * width;
        // phase_ stays below Q + P, under 2Q since P < Q, so one Advance always brings it below Q.
        // With P = 2, Q = 3: phase 3 emits input 0, 2 interpolates at 2/3, 4 steps to input 1 and
        // interpolates at 1/3, 3 emits input 2.
        if (phase_ < Q) {
            Interpolate(out);
            phase_ += P;
            ++written;
        } else if (phase_ > Q) {
            // The output lies past the next frame: step to it first.
            const int32_t* x = NextFrame();
            // No output is written here, so the stream stops on the last input frame.
            if (!x) {
                end_ = true;
                break;
            }
            phase_ -= Q;
            Advance(x);
            Interpolate(out);
            phase_ += P;
            ++written;
        } else {
            Copy(out, frames_.next.data(), width);
            // The next output lies P / Q past the frame just emitted, which Advance makes
            // previous.
            phase_ = P;
            ++written;
            const int32_t* x = NextFrame();
            if (!x) {
                end_ = true;
                break;
            }
            Advance(x);
        }
    }
    return written;
}

template <class Wide, bool Mono>
std::string TInterpolationFilterXX<Wide, Mono>::Name() const {
    std::string name = Mono ? "TFilter_IncMonoXX" : "TFilter_IncMultiXX";
    if (sizeof(Wide) == 8) name += "ext";
    return name + " (" + std::to_string(P) + " : " + std::to_string(Q) + ")";
}

// The templates are defined in this file, so every kind the factory builds is instantiated here
// for other translation units.
template class TInterpolationFilter2<true>;
template class TInterpolationFilter2<false>;
template class TInterpolationFilterX<true>;
template class TInterpolationFilterX<false>;
template class TInterpolationFilterXX<int32_t, true>;
template class TInterpolationFilterXX<int32_t, false>;
template class TInterpolationFilterXX<int64_t, true>;
template class TInterpolationFilterXX<int64_t, false>;

std::unique_ptr<IFilter> CreateInterpolationFilter(std::unique_ptr<ISampleStream> upstream,
                                                   uint32_t sourceRate, uint32_t targetRate) {
    // 44100 to 48000 reduces by 300 to P = 147, Q = 160, the int32_t ratio kind; 22050 to 44100
    // gives doubling; 8000 to 48000 gives P = 1, Q = 6, the integer-factor kind.
    const uint32_t g = Gcd(sourceRate, targetRate);
    const uint32_t p = sourceRate / g;
    const uint32_t q = targetRate / g;
    const bool mono = upstream->Channels == 1;
    if (p < 2) {
        if (q == 2) {
            if (mono) return std::make_unique<TFilter_IncMono2>(std::move(upstream));
            return std::make_unique<TFilter_IncMulti2>(std::move(upstream));
        }
        if (mono) return std::make_unique<TFilter_IncMonoX>(std::move(upstream), q);
        return std::make_unique<TFilter_IncMultiX>(std::move(upstream), q);
    }
    // 3 x 32768 x 21845 = 2147450880, just below 2^31; a larger Q could overflow int32_t.
    if (q > 21845) {
        if (mono) return std::make_unique<TFilter_IncMonoXXext>(std::move(upstream), p, q);
        return std::make_unique<TFilter_IncMultiXXext>(std::move(upstream), p, q);
    }
    if (mono) return std::make_unique<TFilter_IncMonoXX>(std::move(upstream), p, q);
    return std::make_unique<TFilter_IncMultiXX>(std::move(upstream), p, q);
}
