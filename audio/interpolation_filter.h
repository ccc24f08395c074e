// Interpolation filters: raise the rate by linear interpolation between
// neighbouring input frames. For a ratio P : Q (P < Q, reduced by Gcd)
// output frame j lies at input position j x P / Q; an output on an input
// frame is that frame unchanged, one between frames i and i + 1 at r / Q past
// frame i is (x_i x Q + (x_{i+1} - x_i) x r) / Q, truncated toward zero. The
// doubling kinds take midpoints as (x_i + x_{i+1}) >> 1 instead. Over n input
// frames the last output lies at or before the last input frame.
//
// Each reads its first input frame at construction. The end of the data is
// sticky: every Read returns 0 until a Seek succeeds. After a refused Seek
// the filter must be sought again before it is read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/rate_filter.h"

// Per-channel interpolation state; `Base` is int32_t or int64_t.
template <class Base>
struct InterpolationFrames {
    explicit InterpolationFrames(uint32_t channels)
        : previous(channels), next(channels), difference(channels), base(channels) {}
    std::vector<int32_t> previous;
    std::vector<int32_t> next;
    std::vector<int32_t> difference;  // next - previous
    std::vector<Base> base;           // previous x Q
};

// Doubling (P = 1, Q = 2).
template <bool Mono>
class TInterpolationFilter2 final : public IFilter {
public:
    explicit TInterpolationFilter2(std::unique_ptr<ISampleStream> upstream);
    bool Seek(uint32_t frame) override;
    uint32_t GetLength() override;
    uint32_t Read(int32_t* buffer, uint32_t count) override;

private:
    std::string Name() const override { return Mono ? "TFilter_IncMono2" : "TFilter_IncMulti2"; }
    uint32_t Width() const { return Mono ? 1 : Channels; }

    bool onFrame_ = true;  // the next output is an input frame
    std::vector<int32_t> previous_;
    std::vector<int32_t> next_;
    bool end_ = false;
};

// Integer factor Q (P = 1, Q > 2). The interpolation is 64-bit so that no
// factor can overflow.
template <bool Mono>
class TInterpolationFilterX final : public IFilter {
public:
    TInterpolationFilterX(std::unique_ptr<ISampleStream> upstream, uint32_t q);
    bool Seek(uint32_t frame) override;
    uint32_t GetLength() override;
    uint32_t Read(int32_t* buffer, uint32_t count) override;

private:
    std::string Name() const override;
    uint32_t Width() const { return Mono ? 1 : Channels; }

    const uint32_t Q;
    uint32_t step_;  // 1..Q: outputs taken since the previous frame
    InterpolationFrames<int64_t> frames_;
    bool end_ = false;
};

// Ratio P : Q with P >= 2. `Wide` is int32_t for Q <= 21845, where
// difference x phase + base stays below 3 x 32768 x Q, and int64_t above.
template <class Wide, bool Mono>
class TInterpolationFilterXX final : public IFilter {
public:
    TInterpolationFilterXX(std::unique_ptr<ISampleStream> upstream, uint32_t p, uint32_t q);
    bool Seek(uint32_t frame) override;
    uint32_t GetLength() override;
    uint32_t Read(int32_t* buffer, uint32_t count) override;

private:
    std::string Name() const override;
    uint32_t Width() const { return Mono ? 1 : Channels; }
    // Takes `x` as the next frame, the old next becoming the previous one.
    void Advance(const int32_t* x);
    void Interpolate(int32_t* out) const;

    const uint32_t P;
    const uint32_t Q;
    uint64_t phase_;  // units of 1/Q of an input frame past the previous frame
    InterpolationFrames<Wide> frames_;
    bool end_ = false;
};

using TFilter_IncMono2 = TInterpolationFilter2<true>;
using TFilter_IncMulti2 = TInterpolationFilter2<false>;
using TFilter_IncMonoX = TInterpolationFilterX<true>;
using TFilter_IncMultiX = TInterpolationFilterX<false>;
using TFilter_IncMonoXX = TInterpolationFilterXX<int32_t, true>;
using TFilter_IncMultiXX = TInterpolationFilterXX<int32_t, false>;
using TFilter_IncMonoXXext = TInterpolationFilterXX<int64_t, true>;
using TFilter_IncMultiXXext = TInterpolationFilterXX<int64_t, false>;

// Reduces source : target by Gcd. P = 1 gives doubling for Q = 2, else the
// integer-factor kind; otherwise Q above 21845 takes a 64-bit kind. A mono
// upstream takes a mono kind. Callers pass target > source. Throws
// std::bad_alloc when memory runs out.
std::unique_ptr<IFilter> CreateInterpolationFilter(std::unique_ptr<ISampleStream> upstream,
                                                   uint32_t sourceRate, uint32_t targetRate);
