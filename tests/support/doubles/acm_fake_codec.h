// A codec for tests of the compression manager's users: its "compressed"
// data is one unsigned byte per sample (tag kFakeAcmTag), decoded to 16-bit
// signed samples ((byte - 128) * 256) or, when asked for 8 bits, copied.
// Options make it misbehave the way real codecs can: refuse to open after a
// successful query, stop decoding early, consume less than it is given, or
// hold output back until it is asked to flush.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/acm/acm_codec.h"

inline constexpr uint16_t kFakeAcmTag = 0x7A01;

struct FakeAcmOptions {
    // The query form of the open succeeds, the real open does not.
    bool openFails = false;
    // Conversions fail once this many source bytes were decoded since the
    // last reset.
    uint32_t stopAfter = UINT32_MAX;
    // Each conversion consumes at most one source block of what it is given.
    bool consumeOneBlock = false;
    // The output of each conversion comes out with the next one; the final
    // (end) conversion gives out everything held.
    bool delayed = false;
    // Bits of the suggested PCM: 8 or 16 decode; other values test callers.
    uint16_t suggestedBits = 16;
    // AcmStreamSize fails.
    bool noSize = false;
};

// What the tests can observe of the codec's streams.
struct FakeAcmCounters {
    int opens = 0;
    int openStreams = 0;
    int conversions = 0;
    int starts = 0;
    int ends = 0;
    int resets = 0;
};

class FakeAcmCodec final : public AcmCodec {
public:
    explicit FakeAcmCodec(FakeAcmOptions options = {});

    bool Suggest(const AcmWaveFormat& source, AcmWaveFormat& destination, uint32_t flags) const override;
    bool CanConvert(const AcmWaveFormat& source, const AcmWaveFormat& destination) const override;
    std::unique_ptr<AcmConversion> Open(const AcmWaveFormat& source,
                                        const AcmWaveFormat& destination) const override;

    const std::shared_ptr<FakeAcmCounters>& Counters() const { return counters_; }

private:
    FakeAcmOptions options_;
    std::shared_ptr<FakeAcmCounters> counters_;
};

// Keeps a codec in the process-wide registry for its own lifetime.
class ScopedAcmCodec {
public:
    explicit ScopedAcmCodec(std::unique_ptr<AcmCodec> codec) : codec_(AcmCodecs().Add(std::move(codec))) {}
    ~ScopedAcmCodec() { AcmCodecs().Remove(codec_); }
    ScopedAcmCodec(const ScopedAcmCodec&) = delete;
    ScopedAcmCodec& operator=(const ScopedAcmCodec&) = delete;

private:
    const AcmCodec& codec_;
};
