// The frame of the codecs whose data comes in fixed blocks that each decode
// on their own (ADPCM, G.711): a conversion decodes as many whole blocks as
// the destination holds and leaves the rest of the source unconsumed; at
// the end of the data a partial block is used up without output.
//
// A block format says how many samples per channel one block gives and
// decodes one block into interleaved 16-bit samples.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/acm/acm_codec.h"

class AcmBlockFormat {
public:
    virtual ~AcmBlockFormat() = default;
    virtual uint32_t BlockBytes() const = 0;
    virtual uint32_t SamplesPerBlock() const = 0;
    virtual uint16_t Channels() const = 0;
    // Decodes one block of BlockBytes() into SamplesPerBlock() x Channels()
    // interleaved samples.
    virtual void DecodeBlock(const uint8_t* block, int16_t* out) const = 0;
};

// A codec over one block format: `make` gives the format for a source it
// decodes, null for any other.
class AcmBlockCodec : public AcmCodec {
public:
    bool Suggest(const AcmWaveFormat& source, AcmWaveFormat& destination, uint32_t flags) const override;
    bool CanConvert(const AcmWaveFormat& source, const AcmWaveFormat& destination) const override;
    std::unique_ptr<AcmConversion> Open(const AcmWaveFormat& source,
                                        const AcmWaveFormat& destination) const override;

protected:
    virtual std::unique_ptr<AcmBlockFormat> Format(const AcmWaveFormat& source) const = 0;
};

// The codec-specific bytes after the fixed fields, as far as the chunk
// holds them: the uint16 at `offset`, or false when it is not there.
bool AcmExtraWord(const AcmWaveFormat& format, size_t offset, uint16_t& value);
