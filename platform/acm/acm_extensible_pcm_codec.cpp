/*
 * Recognizes extensible wave formats whose sub-format is 8-bit or 16-bit PCM and converts them to
 * plain PCM by copying whole frames. IsPlainPcmInside is the one gate: Suggest and CanConvert
 * start from it, and Open goes through CanConvert. Open returns a CopyConversion that holds only
 * the block align, so a conversion keeps nothing between calls and Reset has nothing to clear.
 */
#include "platform/acm/acm_extensible_pcm_codec.h"

#include <algorithm>
#include <cstring>

namespace {

// The extra bytes of an extensible format: valid bits (2), channel mask (4),
// sub-format identifier (16).
constexpr size_t kExtensibleExtra = 22;
constexpr uint8_t kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                       0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

bool IsPlainPcmInside(const AcmWaveFormat& f) {
    if (f.tag != kWaveFormatExtensible || f.extra.size() < kExtensibleExtra) return false;
    // The sub-format identifier follows the valid-bits word and the channel mask, so it starts at
    // byte 6 of the extra bytes.
    if (std::memcmp(f.extra.data() + 6, kPcmSubFormat, sizeof kPcmSubFormat) != 0) return false;
    if (f.bits != 8 && f.bits != 16) return false;
    // Fewer valid bits than the container holds would need shifting; 0 means
    // the writer did not say.
    const uint16_t validBits = static_cast<uint16_t>(f.extra[0] | f.extra[1] << 8);
    if (validBits != 0 && validBits != f.bits) return false;
    // The block align must be one sample per channel. For example, 6 channels of 16 bits give 12.
    // With channels nonzero and bits 8 or 16, it is never zero, and CopyConversion divides by it.
    return f.channels != 0 && f.rate != 0 && uint32_t{f.blockAlign} == uint32_t{f.channels} * (f.bits / 8u);
}

class CopyConversion final : public AcmConversion {
public:
    explicit CopyConversion(uint16_t blockAlign) : blockAlign_(blockAlign) {}

    uint32_t DestinationSize(uint32_t sourceBytes) const override { return sourceBytes; }

    bool Convert(const uint8_t* source, uint32_t sourceLength, uint32_t& consumed, uint8_t* destination,
                 uint32_t destinationLength, uint32_t& produced, uint32_t flags) override {
        // Source bytes rounded down to whole frames. For example, 1000 bytes with align 12 give
        // 996.
        const uint32_t frames = sourceLength - sourceLength % blockAlign_;
        const uint32_t whole = std::min(frames, destinationLength - destinationLength % blockAlign_);
        std::memcpy(destination, source, whole);
        produced = whole;
        // At the end a partial frame is used up without producing anything.
        consumed = (flags & kAcmConvertEnd) && whole == frames ? sourceLength : whole;
        return true;
    }

    void Reset() override {}

private:
    uint32_t blockAlign_;
};

}  // namespace

bool ExtensiblePcmCodec::Suggest(const AcmWaveFormat& source, AcmWaveFormat& destination,
                                 uint32_t flags) const {
    if (!IsPlainPcmInside(source)) return false;
    if (!(flags & kAcmSuggestTag)) destination.tag = kWaveFormatPcm;
    // When kAcmSuggestRate keeps the caller's rate, a rate that differs from the source passes
    // here but later fails CanConvert.
    if (!(flags & kAcmSuggestRate)) destination.rate = source.rate;
    destination.channels = source.channels;
    destination.bits = source.bits;
    destination.blockAlign = source.blockAlign;
    // Rate times block align can pass 32 bits, so it is computed in 64 bits and capped at
    // UINT32_MAX.
    destination.averageBytes = static_cast<uint32_t>(
        std::min<uint64_t>(uint64_t{destination.rate} * destination.blockAlign, UINT32_MAX));
    return true;
}

bool ExtensiblePcmCodec::CanConvert(const AcmWaveFormat& source, const AcmWaveFormat& destination) const {
    return IsPlainPcmInside(source) && destination.tag == kWaveFormatPcm && destination.rate == source.rate &&
           destination.channels == source.channels && destination.bits == source.bits;
}

std::unique_ptr<AcmConversion> ExtensiblePcmCodec::Open(const AcmWaveFormat& source,
                                                        const AcmWaveFormat& destination) const {
    if (!CanConvert(source, destination)) return nullptr;
    return std::make_unique<CopyConversion>(source.blockAlign);
}
