/*
 * Fills each frame's output with the Sample pattern and counts decodes and resets.
 */
#include "support/doubles/virtual_mpeg_frame_decoder.h"

bool VirtualMpegFrameDecoder::Decode(const uint8_t* frame, uint32_t bytes, uint32_t samples, int16_t* out) {
    ++counters_.decodes;
    ++counters_.decodesSinceReset;
    // Byte 4 follows the 4-byte MPEG header and keys the pattern; frames of 4 bytes or fewer use
    // 0.
    const uint8_t first = bytes > 4 ? frame[4] : 0;
    for (uint32_t i = 0; i < samples; ++i)
        for (uint32_t c = 0; c < outputChannels_; ++c) out[size_t{i} * outputChannels_ + c] = Sample(first, i, c);
    return true;
}

void VirtualMpegFrameDecoder::Reset() {
    ++counters_.resets;
    counters_.decodesSinceReset = 0;
}
