// PCM that a file declares in the extensible wave format (tag 0xFFFE with
// the PCM sub-format, as writers use for more than two channels): the codec
// hands the samples on unchanged as plain 8-bit or 16-bit PCM.
#pragma once

#include "platform/acm/acm_codec.h"

inline constexpr uint16_t kWaveFormatExtensible = 0xFFFE;

class ExtensiblePcmCodec final : public AcmCodec {
public:
    bool Suggest(const AcmWaveFormat& source, AcmWaveFormat& destination, uint32_t flags) const override;
    bool CanConvert(const AcmWaveFormat& source, const AcmWaveFormat& destination) const override;
    std::unique_ptr<AcmConversion> Open(const AcmWaveFormat& source,
                                        const AcmWaveFormat& destination) const override;
};
