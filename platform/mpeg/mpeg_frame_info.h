// What the 4 header bytes of an MPEG audio frame say: the rate and bit-rate
// tables of the two MPEG audio standards (ISO/IEC 11172-3 and the low
// sampling frequencies of ISO/IEC 13818-3, with the 2.5 extension) and the
// size of a frame in bytes.
//
// Pure functions over a header taken as a big-endian 32-bit value (the
// header bytes in file order). Used by the MPEG frame index and by the
// codec that decodes MPEG audio held in WAV files.
#pragma once

#include <cstdint>

// Sampling rate in Hz by extension bit, version and sampling index (0-2);
// 0 for index 3.
uint32_t MpegSamplingRate(uint32_t extensionBit, uint32_t version, uint32_t samplingIndex);
// Bit rate in bits per second by version, layer (1-3) and bit-rate index
// (0-15); 0 for free format (index 0), index 15 and layers outside 1-3.
uint32_t MpegBitRate(uint32_t version, uint32_t layer, uint32_t bitrateIndex);

// The fields of one frame header that size and describe the frame.
struct MpegFrameInfo {
    uint32_t version = 0;     // 1 MPEG-1, 0 the low sampling frequencies
    uint32_t layer = 0;       // 1, 2 or 3
    uint32_t rate = 0;        // Hz
    uint32_t bitRate = 0;     // bits per second
    uint32_t channels = 0;    // 1 in single-channel mode, else 2
    uint32_t samples = 0;     // per channel
    uint32_t frameBytes = 0;  // header included
};

// True when `header` starts a frame of fixed bit rate that this system can
// size: sync bits set, a layer of 1-3, a bit-rate index of 1-14 and a
// sampling index of 0-2 (and the extension bit only at the low rates).
bool ParseMpegFrameHeader(uint32_t header, MpegFrameInfo& info);
