/*
 * Reads an MPEG audio frame header through the sampling-rate and bit-rate tables and works out the
 * frame's length in bytes and in samples.
 */
#include "platform/mpeg/mpeg_frame_info.h"

namespace {

// Indexed by extension bit, version bit and sampling index.
constexpr uint32_t kRates[2][2][3] = {
    // extension bit 0: version 0 (MPEG 2.5), version 1 (not assigned: read as the low rates)
    {{11025, 12000, 8000}, {22050, 24000, 16000}},
    // extension bit 1
    {{22050, 24000, 16000}, {44100, 48000, 32000}},
};

// Kilobits per second by row and bit-rate index; index 0 (free format) and index 15 give 0.
constexpr uint32_t kKbps[5][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},  // 1, I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},     // 1, II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},      // 1, III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},     // 0, I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},          // 0, II and III
};

}  // namespace

uint32_t MpegSamplingRate(uint32_t extensionBit, uint32_t version, uint32_t samplingIndex) {
    if (samplingIndex > 2) return 0;
    return kRates[extensionBit & 1][version & 1][samplingIndex];
}

uint32_t MpegBitRate(uint32_t version, uint32_t layer, uint32_t bitrateIndex) {
    if (layer < 1 || layer > 3 || bitrateIndex > 15) return 0;
    const uint32_t row = (version & 1) ? layer - 1 : (layer == 1 ? 3 : 4);
    return kKbps[row][bitrateIndex] * 1000;
}

bool ParseMpegFrameHeader(uint32_t header, MpegFrameInfo& info) {
    // All 11 sync bits must be set.
    if ((header & 0xFFE00000u) != 0xFFE00000u) return false;
    const uint32_t extensionBit = (header >> 20) & 1;
    const uint32_t version = (header >> 19) & 1;
    // Extension bit 0 together with version bit 1 is refused.
    if (!extensionBit && version) return false;
    // Maps the layer bits 3, 2 and 1 to layers 1, 2 and 3; bits 0 give 0, which is refused below.
    const uint32_t layer = (4 - ((header >> 17) & 3)) % 4;
    const uint32_t bitrateIndex = (header >> 12) & 15;
    const uint32_t samplingIndex = (header >> 10) & 3;
    if (layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || samplingIndex == 3) return false;
    const uint32_t padding = (header >> 9) & 1;
    info.version = version;
    info.layer = layer;
    info.rate = MpegSamplingRate(extensionBit, version, samplingIndex);
    info.bitRate = MpegBitRate(version, layer, bitrateIndex);
    // Channel mode 3 is single channel.
    info.channels = ((header >> 6) & 3) == 3 ? 1 : 2;
    info.samples = layer == 1 ? 384 : (layer == 2 || version == 1) ? 1152 : 576;
    if (layer == 1) {
        info.frameBytes = (12 * info.bitRate / info.rate + padding) * 4;
    } else {
        // 128000 bit/s at 44100 Hz gives 144 * 128000 / 44100 = 417 bytes before padding. A
        // low-rate Layer III frame holds half as many samples, so its slots are halved.
        uint32_t slots = 144 * info.bitRate / info.rate;
        if (layer == 3 && version == 0) slots >>= 1;
        info.frameBytes = slots + padding;
    }
    return true;
}
