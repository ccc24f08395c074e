// The decoders every program carries: one AcmCodecRegistry::Add per codec.
#include "platform/acm/acm_codec.h"
#include "platform/acm/acm_extensible_pcm_codec.h"
#include "platform/acm/acm_g711_codec.h"
#include "platform/acm/acm_ima_adpcm_codec.h"
#include "platform/acm/acm_mpeg_codec.h"
#include "platform/acm/acm_ms_adpcm_codec.h"

// Adds five codecs, each made here and moved into the registry by unique_ptr. ExtensiblePcmCodec
// goes in first and MpegWaveCodec last.
void AddStandardCodecs(AcmCodecRegistry& registry) {
    registry.Add(std::make_unique<ExtensiblePcmCodec>());
    registry.Add(std::make_unique<ImaAdpcmCodec>());
    registry.Add(std::make_unique<MsAdpcmCodec>());
    registry.Add(std::make_unique<G711Codec>());
    registry.Add(std::make_unique<MpegWaveCodec>());
}
