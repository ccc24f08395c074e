// TCompressReader folds the C channels of its upstream onto A < C output
// channels: source channel j lands on output j mod A, and each output is the
// mean of the source channels that fell on it (a pair by an arithmetic shift,
// more by division truncating toward zero). Owns its upstream and keeps a
// buffer of 8192 of its frames.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/sample_stage_buffer.h"
#include "audio/sample_stream.h"

class TCompressReader final : public ISampleStream {
public:
    // Callers guarantee 1 < targetChannels < upstream->Channels.
    TCompressReader(std::unique_ptr<ISampleStream> upstream, uint32_t targetChannels);
    bool Seek(uint32_t frame) override;
    uint32_t GetLength() override;
    uint32_t Read(int32_t* buffer, uint32_t frames) override;
    std::string Describe() const override;

private:
    std::unique_ptr<ISampleStream> upstream_;
    const uint32_t sourceChannels_;
    SampleStageBuffer buffer_;
    const int32_t fullDivisor_;  // C / A + 1: outputs that took one source more
    const int32_t divisor_;      // C / A
    const bool divides_;         // C / A >= 2: outputs are divided, not halved
    const uint32_t fuller_;      // C mod A: outputs that take C / A + 1 sources
    const uint32_t paired_;      // C - A: with C / A = 1, outputs that hold a pair
};
