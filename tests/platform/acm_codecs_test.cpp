// The compression manager's codecs for compressed WAV data: which formats
// they take, and that hostile data decodes to something, never past its
// buffers.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/acm/acm.h"
#include "platform/acm/acm_g711_codec.h"
#include "platform/acm/acm_ima_adpcm_codec.h"
#include "platform/acm/acm_mpeg_codec.h"
#include "platform/acm/acm_ms_adpcm_codec.h"
#include "platform/user_alert/user_alert.h"

namespace {

// Writes v as a 16-bit little-endian word, low byte first, keeping only its low 16 bits, so a
// negative coefficient such as -256 goes out as the bytes 0x00, 0xFF.
void PutWord(std::vector<uint8_t>& out, int v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// averageBytes is derived from rate and align only so that the field is filled: for the IMA mono
// case it is 22050 * 512 / 2 + 1 = 5644801. The extra bytes are moved in as given, so a case can
// give none, too few or inconsistent ones.
AcmWaveFormat Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t align, uint16_t bits,
                     std::vector<uint8_t> extra = {}) {
    AcmWaveFormat f;
    f.tag = tag;
    f.channels = channels;
    f.rate = rate;
    f.averageBytes = rate * align / 2 + 1;
    f.blockAlign = align;
    f.bits = bits;
    f.extra = std::move(extra);
    return f;
}

// Packs each value as a little-endian word in order, so Words({1017}) is the two bytes 0xF9, 0x03.
std::vector<uint8_t> Words(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values) PutWord(out, v);
    return out;
}

// The standard seven coefficient pairs after samples per block and count.
std::vector<uint8_t> MsExtra(int samplesPerBlock, int count, int pairsHeld) {
    // Writes samples per block and the coefficient count, then pairsHeld pairs from the table,
    // repeating it past seven with i % 7. Count and pairsHeld are separate so that a format can
    // claim more pairs than it carries (7 claimed, 3 held) or claim none.
    const int pairs[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
    std::vector<uint8_t> extra = Words({samplesPerBlock, count});
    for (int i = 0; i < pairsHeld; ++i) {
        PutWord(extra, pairs[i % 7][0]);
        PutWord(extra, pairs[i % 7][1]);
    }
    return extra;
}

struct FormatCase {
    const char* name;
    AcmWaveFormat format;
    bool decodes;
};

class CodecFormat : public testing::TestWithParam<FormatCase> {};

// The PCM side fixes only tag and rate, so the suggestion must fill in channels, bits and
// blockAlign. Whether the suggestion succeeds must match decodes. When it does, the format is
// 16-bit with the source's channels, so blockAlign is 2 bytes per channel, and both a query and a
// real open must accept it.
TEST_P(CodecFormat, IsTakenOnlyWhenItCanBeHonoured) {
    const FormatCase& c = GetParam();
    AcmWaveFormat pcm;
    pcm.tag = kWaveFormatPcm;
    pcm.rate = c.format.rate;
    const bool suggested = AcmFormatSuggest(c.format, pcm, kAcmSuggestTag | kAcmSuggestRate) == kAcmOk;
    EXPECT_EQ(suggested, c.decodes);
    if (!suggested) return;
    EXPECT_EQ(pcm.bits, 16);
    EXPECT_EQ(pcm.channels, c.format.channels);
    EXPECT_EQ(pcm.blockAlign, 2 * c.format.channels);
    // A null stream with kAcmOpenQuery only asks whether the pair could be opened, without
    // creating a stream.
    EXPECT_EQ(AcmStreamOpen(nullptr, c.format, pcm, kAcmOpenQuery), kAcmOk);
    std::unique_ptr<AcmStream> stream;
    ASSERT_EQ(AcmStreamOpen(&stream, c.format, pcm, kAcmOpenNonRealtime), kAcmOk);
}

// The tags are the usual wave ones: 0x11 IMA ADPCM, 2 MS ADPCM, 6 A-law, 7 mu-law, 0x50 MPEG, 0x55
// MPEG layer 3. The samples-per-block values follow from the block layout: for IMA, (512 - 4) * 2
// + 1 = 1017, so 1000 is refused. For MS, (256 - 7) * 2 + 2 = 500 for mono and (2048 - 14) * 2 / 2
// + 2 = 2036 for stereo. An MS stereo align of 13 is below the 14 header bytes, and an IMA stereo
// align of 8 holds only headers.
INSTANTIATE_TEST_SUITE_P(
    Formats, CodecFormat,
    testing::Values(
        FormatCase{"ima_mono", Format(0x11, 1, 22050, 512, 4, Words({1017})), true},
        FormatCase{"ima_stereo_no_extra", Format(0x11, 2, 44100, 2048, 4), true},
        FormatCase{"ima_wrong_samples_per_block", Format(0x11, 1, 22050, 512, 4, Words({1000})), false},
        FormatCase{"ima_align_not_in_groups", Format(0x11, 2, 44100, 2046, 4), false},
        FormatCase{"ima_align_only_headers", Format(0x11, 2, 44100, 8, 4), false},
        FormatCase{"ima_three_bits", Format(0x11, 1, 22050, 512, 3, Words({1017})), false},
        FormatCase{"ms_mono", Format(2, 1, 8000, 256, 4, MsExtra(500, 7, 7)), true},
        FormatCase{"ms_stereo", Format(2, 2, 44100, 2048, 4, MsExtra(2036, 7, 7)), true},
        FormatCase{"ms_wrong_samples_per_block", Format(2, 1, 8000, 256, 4, MsExtra(501, 7, 7)), false},
        FormatCase{"ms_no_extra", Format(2, 1, 8000, 256, 4), false},
        FormatCase{"ms_no_coefficients", Format(2, 1, 8000, 256, 4, MsExtra(500, 0, 0)), false},
        FormatCase{"ms_more_coefficients_than_held", Format(2, 1, 8000, 256, 4, MsExtra(500, 7, 3)), false},
        FormatCase{"ms_align_below_header", Format(2, 2, 8000, 13, 4, MsExtra(2, 7, 7)), false},
        FormatCase{"ms_three_channels", Format(2, 3, 8000, 256, 4, MsExtra(500, 7, 7)), false},
        FormatCase{"alaw", Format(6, 2, 8000, 2, 8), true},
        FormatCase{"alaw_sixteen_bits", Format(6, 1, 8000, 2, 16), false},
        FormatCase{"mulaw_align_not_channels", Format(7, 2, 8000, 4, 8), false},
        FormatCase{"mpeg_layer3", Format(0x55, 2, 44100, 1, 0, Words({1, 2, 0, 417, 1, 0})), true},
        FormatCase{"mpeg", Format(0x50, 1, 32000, 1, 0), true},
        FormatCase{"mpeg_odd_rate", Format(0x55, 2, 44000, 1, 0), false},
        FormatCase{"mpeg_three_channels", Format(0x55, 3, 44100, 1, 0), false}),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// The pairs differ only in the sign bit and must give values of opposite sign and equal size. For
// A-law these are the smallest step (8) and the largest value (32256). For mu-law, 0xFF is zero,
// and 0x80 and 0x00 are the two extremes.
TEST(G711, ExpandsByTheTablesOfTheRecommendation) {
    EXPECT_EQ(ALawToLinear(0xD5), 8);
    EXPECT_EQ(ALawToLinear(0x55), -8);
    EXPECT_EQ(ALawToLinear(0xAA), 32256);
    EXPECT_EQ(ALawToLinear(0x2A), -32256);
    EXPECT_EQ(MuLawToLinear(0xFF), 0);
    EXPECT_EQ(MuLawToLinear(0x80), 32124);
    EXPECT_EQ(MuLawToLinear(0x00), -32124);
}

// Random data through every codec: whole blocks in, whole blocks out, at
// the end the rest used up; never more than the buffers hold.
TEST(HostileData, DecodesWithinItsBuffers) {
    // One format per codec family, plus a small mono MS block (64 bytes, (64 - 7) * 2 + 2 = 116
    // samples) that holds only two coefficient pairs.
    const AcmWaveFormat formats[] = {
        Format(0x11, 2, 44100, 2048, 4),
        Format(2, 2, 44100, 2048, 4, MsExtra(2036, 7, 7)),
        Format(2, 1, 8000, 64, 4, MsExtra(116, 2, 2)),
        Format(6, 1, 8000, 1, 8),
        Format(0x55, 2, 44100, 1, 0),
    };
    // A fixed seed makes every run feed the same bytes.
    std::mt19937 random(3);
    for (const AcmWaveFormat& source : formats) {
        AcmWaveFormat pcm;
        pcm.tag = kWaveFormatPcm;
        pcm.rate = source.rate;
        ASSERT_EQ(AcmFormatSuggest(source, pcm, kAcmSuggestTag | kAcmSuggestRate), kAcmOk);
        std::unique_ptr<AcmStream> stream;
        ASSERT_EQ(AcmStreamOpen(&stream, source, pcm, kAcmOpenNonRealtime), kAcmOk);
        // 5000 is not a whole number of blocks for the 2048- and 64-byte aligns (5000 % 2048 =
        // 904, 5000 % 64 = 8), so block-aligned rounds leave a partial block behind.
        const uint32_t sourceBlock = 5000;
        uint32_t destinationBlock = 0;
        ASSERT_EQ(AcmStreamSize(*stream, sourceBlock, destinationBlock), kAcmOk);
        std::vector<uint8_t> in(sourceBlock);
        std::vector<uint8_t> out(destinationBlock);
        AcmStreamHeader header;
        header.source = in.data();
        header.sourceLength = sourceBlock;
        header.destination = out.data();
        header.destinationLength = destinationBlock;
        ASSERT_EQ(AcmStreamPrepareHeader(*stream, header), kAcmOk);
        for (int round = 0; round < 20; ++round) {
            // On every third round about a third of the bytes are forced to 0xFF; all other bytes
            // are random.
            for (auto& b : in) b = static_cast<uint8_t>(round % 3 == 0 && random() % 3 == 0 ? 0xFF : random());
            // Only the last round carries kAcmConvertEnd; that is the round in which the partial
            // block must also be used up, as the check after the loop requires.
            const uint32_t flags = kAcmConvertBlockAlign | (round == 19 ? uint32_t{kAcmConvertEnd} : 0u);
            ASSERT_EQ(AcmStreamConvert(*stream, header, flags), kAcmOk);
            EXPECT_LE(header.sourceUsed, sourceBlock);
            EXPECT_LE(header.destinationUsed, destinationBlock);
            // Output must always come in whole PCM frames.
            EXPECT_EQ(header.destinationUsed % pcm.blockAlign, 0u);
        }
        EXPECT_EQ(header.sourceUsed, sourceBlock);  // the end uses up the rest
        // The stream is reset and the header unprepared before the stream is destroyed at the end
        // of the iteration.
        AcmStreamReset(*stream);
        ASSERT_EQ(AcmStreamUnprepareHeader(*stream, header), kAcmOk);
    }
}

// Collects every text the hook receives; it is cleared at the start of the test that uses it.
std::vector<std::string> alerts;
void KeepAlert(const char* text) { alerts.emplace_back(text); }

// With no hook set, an alert is dropped. With KeepAlert set, it is recorded. Once the hook is
// cleared with nullptr, alerts are dropped again, so exactly one text arrives.
TEST(UserAlert, GoesToTheHostsHookOrNowhere) {
    alerts.clear();
    UserAlert("dropped");
    SetUserAlertHook(KeepAlert);
    UserAlert(kAcmDriverBusyAlert);
    SetUserAlertHook(nullptr);
    UserAlert("dropped too");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "The system is unable to open ACM driver. Maybe it is busy.");
}

}  // namespace
