// IMA ADPCM as WAV files hold it (tag 0x11): blocks of a 4-byte header per
// channel (first sample, step index) and then 4 bits a sample, 8 samples of
// one channel per 4 bytes, low nibble first. The samples per block are
// checked against the block align.
#pragma once

#include <cstdint>

#include "platform/acm/acm_block_codec.h"

inline constexpr uint16_t kWaveFormatImaAdpcm = 0x11;

class ImaAdpcmCodec final : public AcmBlockCodec {
protected:
    std::unique_ptr<AcmBlockFormat> Format(const AcmWaveFormat& source) const override;
};
