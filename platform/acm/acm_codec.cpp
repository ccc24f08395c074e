/*
 * Keeps the codecs in a vector under one mutex and answers each request by asking them in the
 * order they were added, so the first codec that suggests or opens wins. AcmCodecs builds the
 * registry once and adds the standard codecs on its first use.
 */
#include "platform/acm/acm_codec.h"

#include <algorithm>

const AcmCodec& AcmCodecRegistry::Add(std::unique_ptr<AcmCodec> codec) {
    std::lock_guard lock(mutex_);
    codecs_.push_back(std::move(codec));
    return *codecs_.back();
}

void AcmCodecRegistry::Remove(const AcmCodec& codec) {
    std::lock_guard lock(mutex_);
    std::erase_if(codecs_, [&](const std::unique_ptr<AcmCodec>& c) { return c.get() == &codec; });
}

bool AcmCodecRegistry::Suggest(const AcmWaveFormat& source, AcmWaveFormat& destination,
                               uint32_t flags) const {
    std::lock_guard lock(mutex_);
    for (const auto& codec : codecs_) {
        // Each codec gets a fresh copy, so one that refuses partway leaves nothing for the next.
        AcmWaveFormat candidate = destination;
        if (codec->Suggest(source, candidate, flags)) {
            destination = std::move(candidate);
            return true;
        }
    }
    return false;
}

bool AcmCodecRegistry::CanConvert(const AcmWaveFormat& source, const AcmWaveFormat& destination) const {
    std::lock_guard lock(mutex_);
    return std::any_of(codecs_.begin(), codecs_.end(),
                       [&](const auto& codec) { return codec->CanConvert(source, destination); });
}

std::unique_ptr<AcmConversion> AcmCodecRegistry::Open(const AcmWaveFormat& source,
                                                      const AcmWaveFormat& destination) const {
    std::lock_guard lock(mutex_);
    for (const auto& codec : codecs_) {
        if (!codec->CanConvert(source, destination)) continue;
        if (auto conversion = codec->Open(source, destination)) return conversion;
    }
    return nullptr;
}

AcmCodecRegistry& AcmCodecs() {
    static AcmCodecRegistry registry;
    // A static initialised by the call runs AddStandardCodecs exactly once, even across threads.
    static const bool withStandardCodecs = (AddStandardCodecs(registry), true);
    (void)withStandardCodecs;
    return registry;
}
