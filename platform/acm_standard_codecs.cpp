// The decoders every program carries: one AcmCodecRegistry::Add per codec.
#include "platform/acm_codec.h"
#include "platform/acm_extensible_pcm_codec.h"

void AddStandardCodecs(AcmCodecRegistry& registry) {
    registry.Add(std::make_unique<ExtensiblePcmCodec>());
}
