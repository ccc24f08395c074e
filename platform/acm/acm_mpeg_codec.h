// MPEG audio held in WAV files (tags 0x50 and 0x55), decoded frame by frame
// through the MPEG frame decoder to 16-bit PCM at the file's rate and
// channels.
//
// A conversion takes the whole frames found in what it is given and leaves a
// frame cut by the end of the source unconsumed, so that it comes again with
// the next source block; bytes between frames that are not a frame of the
// format's rate are skipped. At the end of the data the rest is used up.
#pragma once

#include <cstdint>

#include "platform/acm/acm_codec.h"

inline constexpr uint16_t kWaveFormatMpeg = 0x50;
inline constexpr uint16_t kWaveFormatMpegLayer3 = 0x55;

class MpegWaveCodec final : public AcmCodec {
public:
    bool Suggest(const AcmWaveFormat& source, AcmWaveFormat& destination, uint32_t flags) const override;
    bool CanConvert(const AcmWaveFormat& source, const AcmWaveFormat& destination) const override;
    std::unique_ptr<AcmConversion> Open(const AcmWaveFormat& source,
                                        const AcmWaveFormat& destination) const override;
};
