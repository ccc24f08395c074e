// IFilter, the base of every rate stage of the conversion chain, and Gcd.
//
// A rate stage changes the frame rate of its upstream by a fixed ratio and
// never its channel count. It owns its upstream and keeps a buffer of 8192 of
// its frames.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/sample_stage_buffer.h"
#include "audio/sample_stream.h"

class IFilter : public ISampleStream {
public:
    std::string Describe() const override { return upstream_->Describe() + " -> " + Name(); }

protected:
    explicit IFilter(std::unique_ptr<ISampleStream> upstream)
        : ISampleStream(upstream->Channels),
          upstream_(std::move(upstream)),
          buffer_(Channels) {}

    // This stage's own name, with its ratio where it has one.
    virtual std::string Name() const = 0;

    ISampleStream& Upstream() { return *upstream_; }
    void ClearBuffer() { buffer_.Clear(); }
    void SetNeeded(uint64_t frames) { buffer_.SetNeeded(frames); }
    // The next upstream frame, null at the end of the data.
    const int32_t* NextFrame() { return buffer_.Next(*upstream_); }

private:
    std::unique_ptr<ISampleStream> upstream_;
    SampleStageBuffer buffer_;
};

// Greatest common divisor by repeated remainders; Gcd(a, 0) is a and
// Gcd(0, b) is b.
uint32_t Gcd(uint32_t a, uint32_t b);
