// A sample_source held in memory, for running the audio source and the pitch
// methods on signals made in code.
//
// It describes itself as a 22050 Hz mono 16-bit file of its own length unless
// told otherwise, delivers `samples`, reports `reported` samples (by default as many as it
// holds; a larger value plays a file shorter than its header says), can be
// told to refuse seeks from some index on, and counts what it was asked for.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/sample_source.h"

namespace testsig {

class MemorySampleSource : public sample_source {
public:
    explicit MemorySampleSource(std::vector<int16_t> samples) : samples_(std::move(samples)) {
        reported_ = static_cast<uint32_t>(samples_.size());
        format_.frames = reported_;
    }

    MemorySampleSource& report_length(uint32_t reported) {
        reported_ = reported;
        return *this;
    }
    // Seeks to `index` or later fail.
    MemorySampleSource& fail_seeks_from(uint32_t index) {
        failing_seeks_ = index;
        return *this;
    }
    MemorySampleSource& describe(sample_source_format format) {
        format_ = format;
        return *this;
    }

    uint32_t length() override { return reported_; }
    bool seek(uint32_t index) override {
        ++seeks;
        readable_ = index < failing_seeks_;
        if (readable_) position_ = index;
        return readable_;
    }
    uint32_t read(int16_t* out, uint32_t count) override {
        if (!readable_ || position_ >= samples_.size()) return 0;
        const auto n = static_cast<uint32_t>(std::min<uint64_t>(count, samples_.size() - position_));
        std::copy_n(samples_.begin() + position_, n, out);
        position_ += n;
        samples_read += n;
        return n;
    }
    sample_source_format format() override { return format_; }

    // What the audio source asked for so far.
    uint64_t seeks = 0;
    uint64_t samples_read = 0;

private:
    std::vector<int16_t> samples_;
    uint32_t reported_;
    uint32_t failing_seeks_ = UINT32_MAX;
    sample_source_format format_{0, 22050, 1, 16};
    size_t position_ = 0;
    bool readable_ = true;
};

}  // namespace testsig
