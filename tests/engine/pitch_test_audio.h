// Audio made in code for the pitch analysis: an hwav over samples held in
// memory, as if converted from a file to 22050 Hz mono 16-bit.
#pragma once

#include "engine/hwav.h"
#include "engine/sample_source.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace pitchtest {

class MemorySource : public sample_source {
public:
    explicit MemorySource(std::vector<int16_t> samples) : samples_(std::move(samples)) {}
    uint32_t length() override { return static_cast<uint32_t>(samples_.size()); }
    bool seek(uint32_t index) override {
        if (index > samples_.size()) return false;
        at_ = index;
        return true;
    }
    uint32_t read(int16_t* out, uint32_t count) override {
        const uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(samples_.size()) - at_);
        std::copy_n(samples_.begin() + at_, n, out);
        at_ += n;
        return n;
    }
    sample_source_format format() override { return {length(), 22050, 1, 16}; }

private:
    std::vector<int16_t> samples_;
    uint32_t at_ = 0;
};

// An opened hwav serving `samples`.
inline std::unique_ptr<hwav> audio_of(std::vector<int16_t> samples) {
    auto audio = std::make_unique<hwav>();
    audio->open(std::make_unique<MemorySource>(std::move(samples)), "memory");
    return audio;
}

}  // namespace pitchtest
