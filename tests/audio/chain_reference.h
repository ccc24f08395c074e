// An independent, unbuffered computation of what the conversion chain
// delivers: the whole signal at once, each output sample from its defining
// formula (block means, overlap-weighted means, linear interpolation), with
// 64-bit intermediates. The chain's streaming output must equal it exactly.
#pragma once

#include <cstdint>
#include <vector>

namespace chaintest {

struct ChainFormat {
    uint32_t sourceRate;
    uint16_t sourceChannels;
    uint16_t sourceBits;
    uint32_t targetRate;
    uint16_t targetChannels;
    uint16_t targetBits;
};

// Output bytes for the PCM bytes `pcm` converted as `format` asks.
std::vector<uint8_t> ReferenceConvert(const std::vector<uint8_t>& pcm, const ChainFormat& format);

}  // namespace chaintest
