/*
 * Expands G.711 A-law and mu-law bytes to 16-bit samples for the shared block codec. Format
 * accepts only 8-bit streams with one byte per channel per block and returns a G711Format. Each
 * block of a G711Format is one sample frame, decoded byte by byte.
 */
#include "platform/acm/acm_g711_codec.h"

namespace {

class G711Format final : public AcmBlockFormat {
public:
    G711Format(bool aLaw, uint16_t channels) : aLaw_(aLaw), channels_(channels) {}
    uint32_t BlockBytes() const override { return channels_; }
    uint32_t SamplesPerBlock() const override { return 1; }
    uint16_t Channels() const override { return channels_; }
    void DecodeBlock(const uint8_t* block, int16_t* out) const override {
        for (uint16_t c = 0; c < channels_; ++c) out[c] = aLaw_ ? ALawToLinear(block[c]) : MuLawToLinear(block[c]);
    }

private:
    bool aLaw_;
    uint16_t channels_;
};

}  // namespace

int16_t ALawToLinear(uint8_t code) {
    // XOR with 0x55 undoes the A-law inversion of alternate bits. Bits 4 to 6 are the segment and
    // the low 4 bits the mantissa. For example, 0xD5 gives a=0x80, segment 0, t=8 and a result of
    // +8.
    const int a = code ^ 0x55;
    int t = (a & 0x0F) << 4;
    const int segment = (a & 0x70) >> 4;
    if (segment == 0) t += 8;
    else t = (t + 0x108) << (segment - 1);
    return static_cast<int16_t>((a & 0x80) ? t : -t);
}

int16_t MuLawToLinear(uint8_t code) {
    // Mu-law bytes are stored inverted, and the bias 0x84 is added before the shift and removed
    // after. So 0xFF gives u=0, t=0x84 and a result of 0.
    const int u = ~code & 0xFF;
    const int t = (((u & 0x0F) << 3) + 0x84) << ((u & 0x70) >> 4);
    return static_cast<int16_t>((u & 0x80) ? 0x84 - t : t - 0x84);
}

std::unique_ptr<AcmBlockFormat> G711Codec::Format(const AcmWaveFormat& source) const {
    if (source.tag != kWaveFormatALaw && source.tag != kWaveFormatMuLaw) return nullptr;
    if (source.channels == 0 || source.rate == 0 || source.bits != 8 || source.blockAlign != source.channels)
        return nullptr;
    return std::make_unique<G711Format>(source.tag == kWaveFormatALaw, source.channels);
}
