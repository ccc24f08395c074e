// The buffer every buffered stage of the conversion chain keeps of its
// upstream: 8192 units (samples or frames), refilled only when it is empty,
// never asking for more than 8192 units at a time. Units left over when a
// Read returns stay for the next Read; a Seek empties it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr uint32_t kStageUnits = 8192;

// How many units a Read asks its upstream for, from a count computed in 64
// bits so that large counts cannot wrap: at least 1, at most a full buffer.
constexpr uint32_t StageNeed(uint64_t units) {
    return static_cast<uint32_t>(std::clamp<uint64_t>(units, 1, kStageUnits));
}

class SampleStageBuffer {
public:
    // `unitSamples`: int32 samples per unit (1 for samples, Channels for frames).
    explicit SampleStageBuffer(uint32_t unitSamples)
        : data_(static_cast<size_t>(kStageUnits) * unitSamples), unit_(unitSamples) {}

    void Clear() { pos_ = end_ = 0; }
    void SetNeeded(uint64_t units) { needed_ = StageNeed(units); }

    // The next unit, refilling from `upstream` first when the buffer is
    // empty; null at the end of the data. The pointer stays valid until the
    // next call.
    template <class Upstream>
    const int32_t* Next(Upstream& upstream) {
        if (pos_ == end_) {
            const uint32_t asked = needed_;
            const uint32_t got = std::min(upstream.Read(data_.data(), asked), asked);
            if (got == 0) return nullptr;
            pos_ = 0;
            end_ = static_cast<size_t>(got) * unit_;
        }
        const int32_t* unit = data_.data() + pos_;
        pos_ += unit_;
        return unit;
    }

private:
    std::vector<int32_t> data_;
    size_t unit_;
    size_t pos_ = 0;
    size_t end_ = 0;
    uint32_t needed_ = 1;
};
