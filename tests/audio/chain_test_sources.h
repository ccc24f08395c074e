// In-memory sources for the conversion chain's tests: a byte stream standing
// in for a decoded audio file, and frame and sample sources for single
// stages. Each records the largest request it was asked for.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "audio/audio_interfaces.h"
#include "audio/sample_stream.h"

namespace chaintest {

class MemoryAudioStream final : public IAudioStream {
public:
    explicit MemoryAudioStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    uint32_t GetSize() override { return static_cast<uint32_t>(bytes_.size()); }
    bool Seek(uint32_t offset) override {
        if (offset > bytes_.size()) {
            pos_ = bytes_.size();
            return false;
        }
        pos_ = offset;
        return true;
    }
    uint32_t Read(void* buffer, uint32_t count) override {
        largestRead = std::max(largestRead, count);
        const size_t n = std::min<size_t>(count, bytes_.size() - pos_);
        if (n != 0) std::memcpy(buffer, bytes_.data() + pos_, n);
        pos_ += n;
        return static_cast<uint32_t>(n);
    }
    uint32_t largestRead = 0;

private:
    std::vector<uint8_t> bytes_;
    size_t pos_ = 0;
};

// Samples as an ILongStream; more may be appended after the end was met.
class VectorLongStream final : public ILongStream {
public:
    explicit VectorLongStream(std::vector<int32_t> samples) : samples_(std::move(samples)) {}
    uint32_t GetLength() override { return static_cast<uint32_t>(samples_.size()); }
    bool Seek(uint32_t sample) override {
        if (sample > samples_.size()) return false;
        pos_ = sample;
        return true;
    }
    uint32_t Read(int32_t* buffer, uint32_t n) override {
        largestRead = std::max(largestRead, n);
        const size_t got = std::min<size_t>(n, samples_.size() - pos_);
        std::copy_n(samples_.begin() + static_cast<ptrdiff_t>(pos_), got, buffer);
        pos_ += got;
        return static_cast<uint32_t>(got);
    }
    std::string Describe() const override { return "VectorLongStream"; }
    uint32_t largestRead = 0;

private:
    std::vector<int32_t> samples_;
    size_t pos_ = 0;
};

// Interleaved frames as an ISampleStream; frames may be appended after the
// end was met, so a stage's sticky end can be told from its upstream's.
class VectorSampleStream final : public ISampleStream {
public:
    VectorSampleStream(std::vector<int32_t> samples, uint32_t channels, uint32_t* largestRead = nullptr)
        : ISampleStream(channels), samples_(std::move(samples)), largestRead_(largestRead) {}
    bool Seek(uint32_t frame) override {
        if (frame > Frames()) return false;
        pos_ = frame;
        return true;
    }
    uint32_t GetLength() override { return static_cast<uint32_t>(Frames()); }
    uint32_t Read(int32_t* buffer, uint32_t frames) override {
        if (largestRead_) *largestRead_ = std::max(*largestRead_, frames);
        const size_t got = std::min<size_t>(frames, Frames() - pos_);
        std::copy_n(samples_.begin() + static_cast<ptrdiff_t>(pos_ * Channels), got * Channels, buffer);
        pos_ += got;
        return static_cast<uint32_t>(got);
    }
    std::string Describe() const override { return "VectorSampleStream"; }
    void Append(const std::vector<int32_t>& samples) {
        samples_.insert(samples_.end(), samples.begin(), samples.end());
    }

private:
    size_t Frames() const { return samples_.size() / Channels; }
    std::vector<int32_t> samples_;
    size_t pos_ = 0;
    uint32_t* largestRead_;
};

// Reads `count` frames from a stage in one call.
inline std::vector<int32_t> ReadAll(ISampleStream& stage, uint32_t count) {
    std::vector<int32_t> out(static_cast<size_t>(count) * stage.Channels);
    out.resize(static_cast<size_t>(stage.Read(out.data(), count)) * stage.Channels);
    return out;
}

}  // namespace chaintest
