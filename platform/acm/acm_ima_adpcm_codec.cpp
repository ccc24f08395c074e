/*
 * Decodes IMA ADPCM blocks into interleaved 16-bit samples for the shared block codec. Format
 * checks the wave format, derives the samples per block from the block align and returns an
 * ImaFormat. ImaFormat decodes one channel after another. Each channel's header sets the first
 * sample and the step index, then each 4-bit code moves the sample by an amount built from the
 * step table and moves the index.
 */
#include "platform/acm/acm_ima_adpcm_codec.h"

#include <algorithm>

namespace {

constexpr int kSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr int kIndexShift[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

class ImaFormat final : public AcmBlockFormat {
public:
    ImaFormat(uint32_t blockBytes, uint16_t channels, uint32_t samples)
        : blockBytes_(blockBytes), channels_(channels), samples_(samples) {}
    uint32_t BlockBytes() const override { return blockBytes_; }
    uint32_t SamplesPerBlock() const override { return samples_; }
    uint16_t Channels() const override { return channels_; }

    void DecodeBlock(const uint8_t* block, int16_t* out) const override {
        for (uint16_t c = 0; c < channels_; ++c) {
            const uint8_t* header = block + 4 * c;
            int value = static_cast<int16_t>(header[0] | header[1] << 8);
            // An index beyond the table starts from the smallest step.
            int index = header[2] > 88 ? 0 : header[2];
            out[c] = static_cast<int16_t>(value);
            // Groups of 4 bytes per channel, one channel after the other.
            for (uint32_t i = 1; i < samples_; ++i) {
                const uint32_t n = i - 1;
                // Code n = i-1 of channel c lies past the headers, in the 4-byte group for that
                // channel within round n/8. For example, stereo, c=1, i=10: n=9 gives 8+8+4+0,
                // byte 20, high nibble because n is odd.
                const uint8_t byte = block[4 * channels_ + (n / 8) * 4 * channels_ + 4 * c + (n % 8) / 2];
                const int code = (n % 2) ? byte >> 4 : byte & 0x0F;
                int step = kSteps[index];
                // The shifts build diff as roughly (code&7 + 0.5) * step / 4. For example, step 7
                // with code 5 gives 0+7+1=8.
                int diff = step >> 3;
                if (code & 4) diff += step;
                if (code & 2) diff += step >> 1;
                if (code & 1) diff += step >> 2;
                value = (code & 8) ? std::max(value - diff, -32768) : std::min(value + diff, 32767);
                // Codes 0 to 3 lower the index by one, and codes 4 to 7 raise it by 2 to 8. The
                // result is clamped to the 89-entry table.
                index = std::clamp(index + kIndexShift[code & 7], 0, 88);
                out[size_t{i} * channels_ + c] = static_cast<int16_t>(value);
            }
        }
    }

private:
    uint32_t blockBytes_;
    uint16_t channels_;
    uint32_t samples_;
};

}  // namespace

std::unique_ptr<AcmBlockFormat> ImaAdpcmCodec::Format(const AcmWaveFormat& source) const {
    if (source.tag != kWaveFormatImaAdpcm || source.bits != 4 || source.rate == 0) return nullptr;
    const uint32_t channels = source.channels;
    const uint32_t align = source.blockAlign;
    // Headers of every channel and whole groups of 4 bytes per channel.
    if (channels == 0 || channels > 8 || align <= 4 * channels || align % (4 * channels) != 0) return nullptr;
    // Each code byte holds 2 samples, plus the header's sample. For example, mono with align 1024
    // gives (1024-4)*2/1+1 = 2041.
    const uint32_t samples = (align - 4 * channels) * 2 / channels + 1;
    uint16_t stated = 0;
    // A count stated in the extra bytes is optional, but when AcmExtraWord finds one it must equal
    // the derived count.
    if (AcmExtraWord(source, 0, stated) && stated != samples) return nullptr;
    return std::make_unique<ImaFormat>(align, static_cast<uint16_t>(channels), samples);
}
