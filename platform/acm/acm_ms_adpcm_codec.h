// Microsoft ADPCM (tag 2): blocks of a 7-byte header per channel
// (coefficient index, delta, the two first samples) and then 4 bits a
// sample, channels interleaved nibble by nibble, high nibble first. The
// predictor coefficients come from the format's extra bytes; their count,
// and the samples per block against the block align, are checked.
#pragma once

#include <cstdint>

#include "platform/acm/acm_block_codec.h"

inline constexpr uint16_t kWaveFormatMsAdpcm = 2;

class MsAdpcmCodec final : public AcmBlockCodec {
protected:
    std::unique_ptr<AcmBlockFormat> Format(const AcmWaveFormat& source) const override;
};
