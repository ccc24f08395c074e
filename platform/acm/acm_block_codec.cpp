/*
 * Runs any fixed-block codec through the manager: a codec names its AcmBlockFormat for a source,
 * and BlockConversion decodes whole blocks through it into little-endian 16-bit PCM. Suggest,
 * CanConvert and Open accept only one destination: PCM at the source's rate and channel count,
 * with 16 bits. Open gives the format to a conversion that owns it, and Reset has no state to
 * drop.
 */
#include "platform/acm/acm_block_codec.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

class BlockConversion final : public AcmConversion {
public:
    // pcmBytes_ is the PCM one block gives; for 505 samples per block and 2 channels it is 505 x 2
    // x 2 = 2020.
    explicit BlockConversion(std::unique_ptr<AcmBlockFormat> format)
        : format_(std::move(format)),
          pcmBytes_(format_->SamplesPerBlock() * uint32_t{format_->Channels()} * 2),
          samples_(size_t{format_->SamplesPerBlock()} * format_->Channels()) {}

    uint32_t DestinationSize(uint32_t sourceBytes) const override {
        // One extra block covers a partial block; 1000 bytes in 256-byte blocks give 1000 / 256 +
        // 1 = 4 blocks of pcmBytes_, capped at UINT32_MAX.
        const uint64_t blocks = sourceBytes / format_->BlockBytes() + 1;
        return static_cast<uint32_t>(std::min<uint64_t>(blocks * pcmBytes_, UINT32_MAX));
    }

    bool Convert(const uint8_t* source, uint32_t sourceLength, uint32_t& consumed, uint8_t* destination,
                 uint32_t destinationLength, uint32_t& produced, uint32_t flags) override {
        const uint32_t block = format_->BlockBytes();
        // Only whole blocks are decoded, and only as many as fit in the destination; the rest
        // stays unconsumed.
        const uint32_t blocks = std::min(sourceLength / block, destinationLength / pcmBytes_);
        for (uint32_t b = 0; b < blocks; ++b) {
            format_->DecodeBlock(source + size_t{b} * block, samples_.data());
            uint8_t* out = destination + size_t{b} * pcmBytes_;
            for (size_t i = 0; i < samples_.size(); ++i) {
                out[2 * i] = static_cast<uint8_t>(samples_[i] & 0xFF);
                // Low byte first; the uint16_t cast keeps the shift unsigned for negative samples.
                out[2 * i + 1] = static_cast<uint8_t>((static_cast<uint16_t>(samples_[i]) >> 8) & 0xFF);
            }
        }
        produced = blocks * pcmBytes_;
        consumed = blocks * block;
        const bool onlyPartLeft = sourceLength - consumed < block;
        // At the end of the data a trailing partial block counts as consumed without output; a
        // whole block left because the destination was full stays unconsumed.
        if ((flags & kAcmConvertEnd) && onlyPartLeft) consumed = sourceLength;
        return true;
    }

    void Reset() override {}

private:
    std::unique_ptr<AcmBlockFormat> format_;
    uint32_t pcmBytes_;
    std::vector<int16_t> samples_;
};

bool IsDestinationFor(const AcmWaveFormat& source, const AcmWaveFormat& destination) {
    return destination.tag == kWaveFormatPcm && destination.rate == source.rate &&
           destination.channels == source.channels && destination.bits == 16;
}

}  // namespace

bool AcmExtraWord(const AcmWaveFormat& format, size_t offset, uint16_t& value) {
    if (offset + 2 > format.extra.size()) return false;
    value = static_cast<uint16_t>(format.extra[offset] | format.extra[offset + 1] << 8);
    return true;
}

bool AcmBlockCodec::Suggest(const AcmWaveFormat& source, AcmWaveFormat& destination, uint32_t flags) const {
    if (!Format(source)) return false;
    if (!(flags & kAcmSuggestTag)) destination.tag = kWaveFormatPcm;
    if (!(flags & kAcmSuggestRate)) destination.rate = source.rate;
    destination.channels = source.channels;
    destination.bits = 16;
    destination.blockAlign = static_cast<uint16_t>(source.channels * 2);
    destination.averageBytes =
        static_cast<uint32_t>(std::min<uint64_t>(uint64_t{destination.rate} * destination.blockAlign, UINT32_MAX));
    destination.extra.clear();
    return true;
}

bool AcmBlockCodec::CanConvert(const AcmWaveFormat& source, const AcmWaveFormat& destination) const {
    return IsDestinationFor(source, destination) && Format(source) != nullptr;
}

std::unique_ptr<AcmConversion> AcmBlockCodec::Open(const AcmWaveFormat& source,
                                                   const AcmWaveFormat& destination) const {
    if (!IsDestinationFor(source, destination)) return nullptr;
    std::unique_ptr<AcmBlockFormat> format = Format(source);
    if (!format) return nullptr;
    return std::make_unique<BlockConversion>(std::move(format));
}
