// G.711 A-law (tag 6) and mu-law (tag 7): one byte per sample, expanded to
// 16-bit samples by the tables of the ITU recommendation.
#pragma once

#include <cstdint>

#include "platform/acm/acm_block_codec.h"

inline constexpr uint16_t kWaveFormatALaw = 6;
inline constexpr uint16_t kWaveFormatMuLaw = 7;

int16_t ALawToLinear(uint8_t code);
int16_t MuLawToLinear(uint8_t code);

class G711Codec final : public AcmBlockCodec {
protected:
    std::unique_ptr<AcmBlockFormat> Format(const AcmWaveFormat& source) const override;
};
