/*
 * Each manager call becomes a request either to the process-wide codec registry (AcmCodecs) or to
 * the stream's own conversion, and each outcome maps to an AcmResult. A header binds to one stream
 * when it is prepared, and that step records its lengths. Conversion and unpreparation check the
 * binding and those lengths against the record, so a header must be prepared on the stream before
 * it is converted and unprepared with its lengths unchanged.
 */
#include "platform/acm/acm.h"

#include <algorithm>

#include "platform/acm/acm_codec.h"

AcmStream::AcmStream(std::unique_ptr<AcmConversion> conversion) : conversion_(std::move(conversion)) {}

AcmStream::~AcmStream() = default;

AcmResult AcmFormatSuggest(const AcmWaveFormat& source, AcmWaveFormat& destination, uint32_t flags) {
    // The codec works on a copy, so a refusal, or a suggestion that moves a fixed field, leaves
    // the caller's destination as it was.
    AcmWaveFormat suggestion = destination;
    if (!AcmCodecs().Suggest(source, suggestion, flags)) return kAcmNotPossible;
    // A codec may not move what the caller fixed.
    if ((flags & kAcmSuggestTag) && suggestion.tag != destination.tag) return kAcmNotPossible;
    if ((flags & kAcmSuggestRate) && suggestion.rate != destination.rate) return kAcmNotPossible;
    destination = std::move(suggestion);
    return kAcmOk;
}

AcmResult AcmStreamOpen(std::unique_ptr<AcmStream>* stream, const AcmWaveFormat& source,
                        const AcmWaveFormat& destination, uint32_t flags) {
    if (flags & kAcmOpenQuery) {
        // A query opens nothing, so passing somewhere to put a stream does not fit the call and is
        // refused.
        if (stream) return kAcmInvalidParameter;
        return AcmCodecs().CanConvert(source, destination) ? kAcmOk : kAcmNotPossible;
    }
    if (!stream) return kAcmInvalidParameter;
    std::unique_ptr<AcmConversion> conversion = AcmCodecs().Open(source, destination);
    if (!conversion) return kAcmNotPossible;
    *stream = std::make_unique<AcmStream>(std::move(conversion));
    return kAcmOk;
}

AcmResult AcmStreamSize(AcmStream& stream, uint32_t sourceBytes, uint32_t& destinationBytes) {
    destinationBytes = stream.Conversion().DestinationSize(sourceBytes);
    // A conversion that cannot say (0) is reported as not possible, with destinationBytes left at
    // 0.
    return destinationBytes ? kAcmOk : kAcmNotPossible;
}

AcmResult AcmStreamPrepareHeader(AcmStream& stream, AcmStreamHeader& header) {
    // Preparing twice is refused, on this stream or on another, because the earlier binding would
    // be lost.
    if (header.preparedOn) return kAcmInvalidParameter;
    if (!header.source || !header.destination || header.sourceLength == 0 ||
        header.destinationLength == 0)
        return kAcmInvalidParameter;
    header.preparedOn = &stream;
    header.preparedSourceLength = header.sourceLength;
    header.preparedDestinationLength = header.destinationLength;
    return kAcmOk;
}

AcmResult AcmStreamUnprepareHeader(AcmStream& stream, AcmStreamHeader& header) {
    // This covers both a header never prepared and one prepared on another stream.
    if (header.preparedOn != &stream) return kAcmUnprepared;
    if (header.sourceLength != header.preparedSourceLength ||
        header.destinationLength != header.preparedDestinationLength)
        return kAcmInvalidParameter;
    header.preparedOn = nullptr;
    header.preparedSourceLength = 0;
    header.preparedDestinationLength = 0;
    return kAcmOk;
}

AcmResult AcmStreamConvert(AcmStream& stream, AcmStreamHeader& header, uint32_t flags) {
    if (header.preparedOn != &stream) return kAcmUnprepared;
    // The buffers were sized at preparation; longer lengths would run past them.
    if (header.sourceLength > header.preparedSourceLength ||
        header.destinationLength > header.preparedDestinationLength)
        return kAcmInvalidParameter;
    uint32_t consumed = 0;
    uint32_t produced = 0;
    const bool ok = stream.Conversion().Convert(header.source, header.sourceLength, consumed,
                                                header.destination, header.destinationLength,
                                                produced, flags);
    // Clamped so that a codec reporting more than it was given cannot make the caller read past
    // its buffers.
    header.sourceUsed = std::min(consumed, header.sourceLength);
    header.destinationUsed = std::min(produced, header.destinationLength);
    return ok ? kAcmOk : kAcmConversionFailed;
}

AcmResult AcmStreamReset(AcmStream& stream) {
    stream.Conversion().Reset();
    return kAcmOk;
}
