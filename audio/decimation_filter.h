// Decimation filters: reduce the rate by a ratio P : Q that is not an
// integer (P > Q >= 2, reduced by Gcd). Time runs in units such that an input
// frame lasts Q units and an output frame P units; each output frame is the
// mean of the piecewise-constant input over its interval, divided by P with
// truncation toward zero. Only outputs whose whole interval is covered by
// input are delivered: over n input frames, floor(n x Q / P) frames.
//
// The 32-bit kinds serve P <= 65536, where no numerator can overflow; the
// 64-bit ("ext") kinds serve larger P. The end of the data is sticky: every
// Read returns 0 until a Seek succeeds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/rate_filter.h"

// `Wide` holds the carries, sums and products (int32_t or int64_t); `Mono`
// fixes the channel count at 1 so that the mono path has no channel loop.
template <class Wide, bool Mono>
class TDecimationFilter final : public IFilter {
public:
    // Reads the first input frame.
    TDecimationFilter(std::unique_ptr<ISampleStream> upstream, uint32_t p, uint32_t q);
    bool Seek(uint32_t frame) override;
    uint32_t GetLength() override;
    uint32_t Read(int32_t* buffer, uint32_t count) override;

private:
    std::string Name() const override;
    uint32_t Width() const { return Mono ? 1 : Channels; }

    const uint32_t P;
    const uint32_t Q;
    uint64_t carryWeight_ = 0;  // units of the current output from a straddling frame
    uint64_t covered_;          // units of the current output covered so far
    std::vector<Wide> carry_;   // straddling frame x carry weight, per channel
    bool hasSum_ = true;        // sum_ holds at least one whole frame
    std::vector<Wide> sum_;     // whole input frames of the current output
    bool end_ = false;
};

using TFilter_DecMonoXX = TDecimationFilter<int32_t, true>;
using TFilter_DecMonoXXext = TDecimationFilter<int64_t, true>;
using TFilter_DecMultiXX = TDecimationFilter<int32_t, false>;
using TFilter_DecMultiXXext = TDecimationFilter<int64_t, false>;

// Reduces source : target by Gcd; P above 65536 takes a 64-bit kind, a mono
// upstream a mono kind. Callers pass target < source, source not a multiple
// of target. Throws std::bad_alloc when memory runs out.
std::unique_ptr<IFilter> CreateDecimationFilter(std::unique_ptr<ISampleStream> upstream,
                                                uint32_t sourceRate, uint32_t targetRate);
