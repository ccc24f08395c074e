// The compression manager: decodes compressed WAV data to PCM through the
// codecs of the registry (platform/acm/acm_codec.h).
//
// The calls follow one sequence: AcmFormatSuggest asks which PCM format a
// source format decodes to; AcmStreamOpen with kAcmOpenQuery asks whether
// a conversion exists and without it opens one; AcmStreamSize gives the
// destination bytes for a source block; a stream header is prepared once,
// converted any number of times and unprepared before the stream closes;
// AcmStreamReset drops the codec's state so the next conversion (flagged
// kAcmConvertStart) begins a new decode. Destroying an AcmStream closes it.
//
// Every call returns kAcmOk or the reason it failed. Streams and headers are
// used by one thread at a time; the registry behind them may be shared.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class AcmConversion;

inline constexpr uint16_t kWaveFormatPcm = 1;

// A wave format: the fields of a "fmt " chunk, with the codec-specific extra
// bytes that follow them (only as many as the chunk really holds).
struct AcmWaveFormat {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint32_t averageBytes = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
    std::vector<uint8_t> extra;
};

enum AcmResult : uint32_t {
    kAcmOk = 0,
    kAcmNotPossible,      // no codec does this conversion
    kAcmInvalidParameter, // a header or argument that does not fit the call
    kAcmUnprepared,       // a header that was not prepared on this stream
    kAcmConversionFailed, // the codec could not decode the data
};

// AcmFormatSuggest: which destination fields the caller has fixed.
enum : uint32_t { kAcmSuggestTag = 1u << 0, kAcmSuggestRate = 1u << 1 };
// AcmStreamOpen.
enum : uint32_t { kAcmOpenQuery = 1u << 0, kAcmOpenNonRealtime = 1u << 1 };
// AcmStreamConvert: whole source blocks only; the first conversion after a
// reset; the source is used up, so the codec gives out what it holds.
enum : uint32_t {
    kAcmConvertBlockAlign = 1u << 0,
    kAcmConvertStart = 1u << 1,
    kAcmConvertEnd = 1u << 2,
};

// An open conversion from a source format to PCM.
class AcmStream {
public:
    explicit AcmStream(std::unique_ptr<AcmConversion> conversion);
    ~AcmStream();
    AcmStream(const AcmStream&) = delete;
    AcmStream& operator=(const AcmStream&) = delete;

    AcmConversion& Conversion() { return *conversion_; }

private:
    std::unique_ptr<AcmConversion> conversion_;
};

// The buffers of one conversion. The caller fills the pointers and lengths;
// the manager reports the bytes used. The user fields are the caller's.
struct AcmStreamHeader {
    uint8_t* source = nullptr;
    uint32_t sourceLength = 0;
    uint32_t sourceUsed = 0;
    uint32_t sourceUser = 0;
    uint8_t* destination = nullptr;
    uint32_t destinationLength = 0;
    uint32_t destinationUsed = 0;
    uint32_t destinationUser = 0;
    // Kept by the manager between prepare and unprepare.
    const AcmStream* preparedOn = nullptr;
    uint32_t preparedSourceLength = 0;
    uint32_t preparedDestinationLength = 0;
};

// Fills `destination` with the PCM format `source` decodes to; the fields
// named by `flags` are kept as the caller set them.
AcmResult AcmFormatSuggest(const AcmWaveFormat& source, AcmWaveFormat& destination, uint32_t flags);
// With kAcmOpenQuery only asks (`stream` must be null); otherwise opens the
// conversion into *stream.
AcmResult AcmStreamOpen(std::unique_ptr<AcmStream>* stream, const AcmWaveFormat& source,
                        const AcmWaveFormat& destination, uint32_t flags);
// Destination bytes that `sourceBytes` of source can decode to at most.
AcmResult AcmStreamSize(AcmStream& stream, uint32_t sourceBytes, uint32_t& destinationBytes);
AcmResult AcmStreamPrepareHeader(AcmStream& stream, AcmStreamHeader& header);
// The lengths must be those the header was prepared with.
AcmResult AcmStreamUnprepareHeader(AcmStream& stream, AcmStreamHeader& header);
// Converts header.sourceLength bytes into at most header.destinationLength
// bytes; sets sourceUsed (bytes consumed) and destinationUsed (produced).
AcmResult AcmStreamConvert(AcmStream& stream, AcmStreamHeader& header, uint32_t flags);
AcmResult AcmStreamReset(AcmStream& stream);
