/*
 * Checks the compression manager's call sequence, with codecs registered for a scope through
 * ScopedAcmCodec: suggest a PCM format, open a stream, size the destination, prepare a header,
 * convert, reset, unprepare. Most tests run it against the fake codec, whose options make opens
 * fail, hold back output or stop after a limit. Its Counters() handle is taken before the codec is
 * moved into the registry, so opens, resets and open streams can still be read afterwards. The
 * extensible PCM codec is used without any scope, as a standard codec.
 */
#include "platform/acm/acm.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/acm/acm_extensible_pcm_codec.h"
#include "support/doubles/acm_fake_codec.h"

namespace {

// Gives 8-bit samples with a default blockAlign of 4, which is two stereo frames of one byte per
// channel.
AcmWaveFormat FakeSource(uint16_t channels = 2, uint32_t rate = 1000, uint16_t blockAlign = 4) {
    AcmWaveFormat f;
    f.tag = kFakeAcmTag;
    f.channels = channels;
    f.rate = rate;
    f.averageBytes = rate * channels;
    f.blockAlign = blockAlign;
    f.bits = 8;
    return f;
}

// The check is an EXPECT rather than an ASSERT so that the helper can return a value; on failure
// the caller gets a PCM format that is only partly filled.
AcmWaveFormat SuggestedPcm(const AcmWaveFormat& source) {
    AcmWaveFormat pcm;
    pcm.tag = kWaveFormatPcm;
    pcm.rate = source.rate;
    EXPECT_EQ(AcmFormatSuggest(source, pcm, kAcmSuggestTag | kAcmSuggestRate), kAcmOk);
    return pcm;
}

// A stream with a prepared header over one buffer.
struct Conversion {
    // Runs the steps in the order every conversion needs: suggest, open, size (which fills
    // destinationBlock), then prepare. src and dst are resized before their data() pointers go
    // into the header, so later resizing would leave the header pointing at freed storage.
    Conversion(const AcmWaveFormat& source, uint32_t sourceBlock) : pcm(SuggestedPcm(source)) {
        EXPECT_EQ(AcmStreamOpen(&stream, source, pcm, kAcmOpenNonRealtime), kAcmOk);
        EXPECT_EQ(AcmStreamSize(*stream, sourceBlock, destinationBlock), kAcmOk);
        src.resize(sourceBlock);
        dst.resize(destinationBlock);
        header.source = src.data();
        header.sourceLength = sourceBlock;
        header.destination = dst.data();
        header.destinationLength = destinationBlock;
        EXPECT_EQ(AcmStreamPrepareHeader(*stream, header), kAcmOk);
    }
    AcmWaveFormat pcm;
    std::unique_ptr<AcmStream> stream;
    uint32_t destinationBlock = 0;
    std::vector<uint8_t> src, dst;
    AcmStreamHeader header;
};

// No codec is registered here, so the suggestion fails, both the query and the plain open (flags
// 0) fail, and the stream stays empty.
TEST(Acm, WithoutACodecNothingIsSuggestedOrOpened) {
    AcmWaveFormat source = FakeSource();
    AcmWaveFormat pcm;
    pcm.tag = kWaveFormatPcm;
    pcm.rate = source.rate;
    EXPECT_EQ(AcmFormatSuggest(source, pcm, kAcmSuggestTag | kAcmSuggestRate), kAcmNotPossible);
    pcm.channels = 2;
    pcm.bits = 16;
    EXPECT_EQ(AcmStreamOpen(nullptr, source, pcm, kAcmOpenQuery), kAcmNotPossible);
    std::unique_ptr<AcmStream> stream;
    EXPECT_EQ(AcmStreamOpen(&stream, source, pcm, 0), kAcmNotPossible);
    EXPECT_FALSE(stream);
}

// Three channels are kept, and 16-bit output gives blockAlign 3 * 2 = 6 and averageBytes 11025 * 6
// = 66150.
TEST(Acm, SuggestionKeepsTheFixedFieldsAndCompletesThePcmFormat) {
    ScopedAcmCodec codec(std::make_unique<FakeAcmCodec>());
    const AcmWaveFormat pcm = SuggestedPcm(FakeSource(3, 11025, 6));
    EXPECT_EQ(pcm.tag, kWaveFormatPcm);
    EXPECT_EQ(pcm.rate, 11025u);
    EXPECT_EQ(pcm.channels, 3);
    EXPECT_EQ(pcm.bits, 16);
    EXPECT_EQ(pcm.blockAlign, 6);
    EXPECT_EQ(pcm.averageBytes, 66150u);
}

// The query open succeeds while the real open is refused. A query given a stream pointer to fill
// is an invalid parameter.
TEST(Acm, QueryCanSucceedWhereTheRealOpenFails) {
    ScopedAcmCodec codec(std::make_unique<FakeAcmCodec>(FakeAcmOptions{.openFails = true}));
    const AcmWaveFormat source = FakeSource();
    const AcmWaveFormat pcm = SuggestedPcm(source);
    EXPECT_EQ(AcmStreamOpen(nullptr, source, pcm, kAcmOpenQuery | kAcmOpenNonRealtime), kAcmOk);
    std::unique_ptr<AcmStream> stream;
    EXPECT_EQ(AcmStreamOpen(&stream, source, pcm, kAcmOpenNonRealtime), kAcmNotPossible);
    EXPECT_EQ(AcmStreamOpen(&stream, source, pcm, kAcmOpenQuery), kAcmInvalidParameter);
}

// 8-bit mono-byte samples become 16-bit, so 8 source bytes need 16 destination bytes. The prepared
// header keeps the lengths it was prepared with: a copy whose preparedOn is cleared counts as
// unprepared, a larger sourceLength (9) is refused on convert, unprepare needs the prepared length
// back (4 is refused, 8 accepted), and a second unprepare reports kAcmUnprepared.
TEST(Acm, HeadersMustBePreparedAndKeepTheirPreparedSizes) {
    ScopedAcmCodec codec(std::make_unique<FakeAcmCodec>());
    Conversion c(FakeSource(), 8);
    EXPECT_EQ(c.destinationBlock, 16u);

    AcmStreamHeader unprepared = c.header;
    unprepared.preparedOn = nullptr;
    EXPECT_EQ(AcmStreamConvert(*c.stream, unprepared, kAcmConvertBlockAlign), kAcmUnprepared);

    c.header.sourceLength = 9;
    EXPECT_EQ(AcmStreamConvert(*c.stream, c.header, kAcmConvertBlockAlign), kAcmInvalidParameter);
    c.header.sourceLength = 4;
    EXPECT_EQ(AcmStreamUnprepareHeader(*c.stream, c.header), kAcmInvalidParameter);
    c.header.sourceLength = 8;
    EXPECT_EQ(AcmStreamUnprepareHeader(*c.stream, c.header), kAcmOk);
    EXPECT_EQ(AcmStreamUnprepareHeader(*c.stream, c.header), kAcmUnprepared);
}

// With blockAlign 4, only 4 of the 6 bytes form a whole block. Each byte b becomes (b - 128) << 8
// in little-endian order: 129 gives 0x0100 (bytes 00 01), 127 gives 0xFF00 (00 FF) and 255 gives
// 0x7F00 (00 7F).
TEST(Acm, FakeCodecDecodesWholeBlocksUnlessAskedToFlush) {
    ScopedAcmCodec codec(std::make_unique<FakeAcmCodec>());
    Conversion c(FakeSource(), 8);
    const std::vector<uint8_t> in{128, 129, 127, 255, 0, 130};
    std::copy(in.begin(), in.end(), c.src.begin());
    c.header.sourceLength = 6;
    ASSERT_EQ(AcmStreamConvert(*c.stream, c.header, kAcmConvertBlockAlign), kAcmOk);
    EXPECT_EQ(c.header.sourceUsed, 4u);
    ASSERT_EQ(c.header.destinationUsed, 8u);
    EXPECT_EQ(std::vector<uint8_t>(c.dst.begin(), c.dst.begin() + 8),
              (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x01, 0x00, 0xFF, 0x00, 0x7F}));

    // The two leftover bytes make less than a block, so nothing is used until kAcmConvertEnd. Then
    // 0 becomes 0x8000 (00 80) and 130 becomes 0x0200 (00 02).
    c.header.sourceLength = 2;
    std::copy(in.begin() + 4, in.end(), c.src.begin());
    ASSERT_EQ(AcmStreamConvert(*c.stream, c.header, kAcmConvertBlockAlign), kAcmOk);
    EXPECT_EQ(c.header.sourceUsed, 0u);
    ASSERT_EQ(AcmStreamConvert(*c.stream, c.header, kAcmConvertBlockAlign | kAcmConvertEnd), kAcmOk);
    EXPECT_EQ(c.header.sourceUsed, 2u);
    EXPECT_EQ(std::vector<uint8_t>(c.dst.begin(), c.dst.begin() + 4),
              (std::vector<uint8_t>{0x00, 0x80, 0x00, 0x02}));
}

// The block is used up but produces no output until the end call, which then gives all 8 bytes.
// Leaving the inner scope destroys the stream, which brings openStreams back to 0.
TEST(Acm, DelayedCodecGivesItsOutputOutWithTheNextConversionOrTheEnd) {
    auto fake = std::make_unique<FakeAcmCodec>(FakeAcmOptions{.delayed = true});
    const auto counters = fake->Counters();
    ScopedAcmCodec codec(std::move(fake));
    {
        Conversion c(FakeSource(), 4);
        c.header.sourceLength = 4;
        ASSERT_EQ(AcmStreamConvert(*c.stream, c.header, kAcmConvertBlockAlign), kAcmOk);
        EXPECT_EQ(c.header.sourceUsed, 4u);
        EXPECT_EQ(c.header.destinationUsed, 0u);
        c.header.sourceLength = 0;
        ASSERT_EQ(AcmStreamConvert(*c.stream, c.header, kAcmConvertBlockAlign | kAcmConvertEnd), kAcmOk);
        EXPECT_EQ(c.header.destinationUsed, 8u);
        ASSERT_EQ(AcmStreamReset(*c.stream), kAcmOk);
        EXPECT_EQ(counters->resets, 1);
        EXPECT_EQ(counters->openStreams, 1);
    }
    EXPECT_EQ(counters->openStreams, 0);
}

// blockAlign is 2 here and the limit is 6. The second conversion is cut to 2 bytes at the limit,
// the third fails, and after a reset a conversion flagged kAcmConvertStart works again.
TEST(Acm, StoppingCodecFailsOnceItsLimitIsDecoded) {
    ScopedAcmCodec codec(std::make_unique<FakeAcmCodec>(FakeAcmOptions{.stopAfter = 6}));
    Conversion c(FakeSource(2, 1000, 2), 4);
    c.header.sourceLength = 4;
    ASSERT_EQ(AcmStreamConvert(*c.stream, c.header, kAcmConvertBlockAlign), kAcmOk);
    ASSERT_EQ(AcmStreamConvert(*c.stream, c.header, kAcmConvertBlockAlign), kAcmOk);
    EXPECT_EQ(c.header.sourceUsed, 2u);
    EXPECT_EQ(AcmStreamConvert(*c.stream, c.header, kAcmConvertBlockAlign), kAcmConversionFailed);
    AcmStreamReset(*c.stream);
    EXPECT_EQ(AcmStreamConvert(*c.stream, c.header, kAcmConvertBlockAlign | kAcmConvertStart), kAcmOk);
}

// Only the refusing codec is registered, so the open fails. With a working codec registered in the
// inner scope, the open succeeds and counts one open on it. Once that scope removes it, opens fail
// again. The refusing codec's opens counter stays at 0 throughout.
TEST(Acm, RegistryAsksCodecsInOrderAndForgetsRemovedOnes) {
    auto refusing = std::make_unique<FakeAcmCodec>(FakeAcmOptions{.openFails = true});
    const auto refusingCounters = refusing->Counters();
    ScopedAcmCodec first(std::move(refusing));
    const AcmWaveFormat source = FakeSource();
    const AcmWaveFormat pcm = SuggestedPcm(source);
    std::unique_ptr<AcmStream> stream;
    EXPECT_EQ(AcmStreamOpen(&stream, source, pcm, 0), kAcmNotPossible);
    {
        auto working = std::make_unique<FakeAcmCodec>();
        const auto counters = working->Counters();
        ScopedAcmCodec second(std::move(working));
        EXPECT_EQ(AcmStreamOpen(&stream, source, pcm, 0), kAcmOk);
        EXPECT_EQ(counters->opens, 1);
    }
    // The stream from the removed codec is released before the next open.
    stream.reset();
    EXPECT_EQ(AcmStreamOpen(&stream, source, pcm, 0), kAcmNotPossible);
    EXPECT_EQ(refusingCounters->opens, 0);
}

// extra holds 22 bytes: the valid-bits word, a 32-bit channel mask, then a 16-byte sub-format
// whose first byte is subFormat, with 1 for PCM and 3 for floating point. blockAlign is channels *
// bits / 8, and averageBytes is rate * blockAlign.
AcmWaveFormat Extensible(uint16_t channels, uint16_t bits, uint16_t validBits, uint8_t subFormat = 1) {
    AcmWaveFormat f;
    f.tag = kWaveFormatExtensible;
    f.channels = channels;
    f.rate = 48000;
    f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    f.averageBytes = f.rate * f.blockAlign;
    f.bits = bits;
    f.extra = {static_cast<uint8_t>(validBits), static_cast<uint8_t>(validBits >> 8), 0x33, 0, 0, 0,
               subFormat, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
               0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    return f;
}

// Accepted formats must keep their channels and bits in the suggested PCM, and a query open must
// accept them. An extra cut to 10 bytes, which is too short for the sub-format, is refused.
TEST(Acm, ExtensiblePcmIsAStandardCodec) {
    struct Case {
        AcmWaveFormat source;
        bool decodes;
    };
    const Case cases[] = {
        {Extensible(4, 16, 16), true},
        {Extensible(6, 8, 8), true},
        {Extensible(3, 16, 0), true},
        {Extensible(4, 16, 12), false},  // fewer valid bits than stored
        {Extensible(4, 24, 24), false},
        {Extensible(4, 16, 16, 3), false},  // floating-point sub-format
    };
    for (const Case& c : cases) {
        AcmWaveFormat pcm;
        pcm.tag = kWaveFormatPcm;
        pcm.rate = c.source.rate;
        const bool suggested = AcmFormatSuggest(c.source, pcm, kAcmSuggestTag | kAcmSuggestRate) == kAcmOk;
        EXPECT_EQ(suggested, c.decodes) << c.source.channels << " channels, " << c.source.bits << " bits";
        if (!suggested) continue;
        EXPECT_EQ(pcm.channels, c.source.channels);
        EXPECT_EQ(pcm.bits, c.source.bits);
        EXPECT_EQ(AcmStreamOpen(nullptr, c.source, pcm, kAcmOpenQuery), kAcmOk);
    }
    AcmWaveFormat truncated = Extensible(4, 16, 16);
    truncated.extra.resize(10);
    AcmWaveFormat pcm;
    pcm.tag = kWaveFormatPcm;
    pcm.rate = 48000;
    EXPECT_EQ(AcmFormatSuggest(truncated, pcm, kAcmSuggestTag | kAcmSuggestRate), kAcmNotPossible);
}

// A stereo 16-bit frame is 4 bytes. Of 10 bytes, two whole frames (8 bytes) are copied unchanged.
// The 2-byte remainder is used up at the end call but gives no output.
TEST(Acm, ExtensiblePcmCopiesWholeFramesAndDropsAPartialOneAtTheEnd) {
    Conversion c(Extensible(2, 16, 16), 12);
    for (int i = 0; i < 10; ++i) c.src[i] = static_cast<uint8_t>(i + 1);
    c.header.sourceLength = 10;
    ASSERT_EQ(AcmStreamConvert(*c.stream, c.header, kAcmConvertBlockAlign), kAcmOk);
    EXPECT_EQ(c.header.sourceUsed, 8u);
    EXPECT_EQ(c.header.destinationUsed, 8u);
    EXPECT_EQ(std::vector<uint8_t>(c.dst.begin(), c.dst.begin() + 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    c.header.sourceLength = 2;
    ASSERT_EQ(AcmStreamConvert(*c.stream, c.header, kAcmConvertBlockAlign | kAcmConvertEnd), kAcmOk);
    EXPECT_EQ(c.header.sourceUsed, 2u);
    EXPECT_EQ(c.header.destinationUsed, 0u);
}

}  // namespace
