// The codecs behind the compression manager, and their registry.
//
// A codec is one object: it says which PCM format it decodes a source format
// to, whether it can convert between two formats, and opens conversions.
// Adding a codec to the system is one AcmCodecRegistry::Add; the codecs every
// program carries are added in AddStandardCodecs. The registry may be used
// from several threads; a conversion belongs to one stream and one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/acm/acm.h"

// One open decode.
class AcmConversion {
public:
    virtual ~AcmConversion() = default;
    // Destination bytes that `sourceBytes` of source may produce in one
    // conversion, counting what the codec may still hold; 0 when it cannot
    // say.
    virtual uint32_t DestinationSize(uint32_t sourceBytes) const = 0;
    // Decodes from `source` into `destination` and reports the bytes it
    // consumed and produced (never more than given). `flags` are those of
    // AcmStreamConvert. False when the data cannot be decoded.
    virtual bool Convert(const uint8_t* source, uint32_t sourceLength, uint32_t& consumed,
                         uint8_t* destination, uint32_t destinationLength, uint32_t& produced,
                         uint32_t flags) = 0;
    // Forgets all state; the next conversion starts a new decode.
    virtual void Reset() = 0;
};

class AcmCodec {
public:
    virtual ~AcmCodec() = default;
    // Completes `destination` (a PCM format whose fields named by `flags`
    // are fixed) for `source`; false when this codec does not decode it.
    virtual bool Suggest(const AcmWaveFormat& source, AcmWaveFormat& destination,
                         uint32_t flags) const = 0;
    virtual bool CanConvert(const AcmWaveFormat& source, const AcmWaveFormat& destination) const = 0;
    // Null when the conversion cannot be opened now.
    virtual std::unique_ptr<AcmConversion> Open(const AcmWaveFormat& source,
                                                const AcmWaveFormat& destination) const = 0;
};

class AcmCodecRegistry {
public:
    AcmCodecRegistry() = default;
    AcmCodecRegistry(const AcmCodecRegistry&) = delete;
    AcmCodecRegistry& operator=(const AcmCodecRegistry&) = delete;

    // Codecs are asked in the order they were added.
    const AcmCodec& Add(std::unique_ptr<AcmCodec> codec);
    void Remove(const AcmCodec& codec);

    bool Suggest(const AcmWaveFormat& source, AcmWaveFormat& destination, uint32_t flags) const;
    bool CanConvert(const AcmWaveFormat& source, const AcmWaveFormat& destination) const;
    std::unique_ptr<AcmConversion> Open(const AcmWaveFormat& source,
                                        const AcmWaveFormat& destination) const;

private:
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<AcmCodec>> codecs_;
};

// The process-wide registry the compression manager uses, made with the
// standard codecs on first use.
AcmCodecRegistry& AcmCodecs();
// Adds the codecs every program carries.
void AddStandardCodecs(AcmCodecRegistry& registry);
