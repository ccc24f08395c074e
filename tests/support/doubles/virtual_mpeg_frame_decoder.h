// A stand-in MPEG frame decoder for tests of the stream around it: each
// frame "decodes" to samples that name the frame and the place in it, and
// the decoder counts what it was asked to do.
//
// Sample i of channel c of a frame is (b * 64 + i % 64) * 2 + c, where b is
// the frame's first body byte; with one output channel c is 0.
#pragma once

#include <cstdint>

#include "platform/mpeg/mpeg_frame_decoder.h"

struct VirtualMpegCounters {
    int decodes = 0;
    int resets = 0;
    int decodesSinceReset = 0;
};

class VirtualMpegFrameDecoder final : public IMpegFrameDecoder {
public:
    VirtualMpegFrameDecoder(uint16_t outputChannels, VirtualMpegCounters& counters)
        : outputChannels_(outputChannels), counters_(counters) {}

    static int16_t Sample(uint8_t firstBodyByte, uint32_t i, uint32_t channel) {
        return static_cast<int16_t>((firstBodyByte * 64 + i % 64) * 2 + channel);
    }

    bool Decode(const uint8_t* frame, uint32_t bytes, uint32_t samples, int16_t* out) override;
    void Reset() override;
    uint16_t OutputChannels() const override { return outputChannels_; }

private:
    uint16_t outputChannels_;
    VirtualMpegCounters& counters_;
};
