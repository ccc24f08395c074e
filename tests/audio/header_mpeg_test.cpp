// The frame index over hand-built frames: sizes, the first-header rules,
// tags and junk before the frames, windows, the bit reader and the CRC.
#include "audio/header_mpeg.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "audio/file_mpeg.h"
#include "support/doubles/memory_file.h"

namespace {

// Headers by field: version 1, Layer III, no CRC, 128 kbit/s, 44100 Hz.
constexpr uint32_t kMpeg1Layer3 = 0xFFFB9000;
constexpr uint32_t kPadding = 1u << 9;
constexpr uint32_t kMono = 3u << 6;
constexpr uint32_t kJoint = 1u << 6;

struct Frame {
    uint32_t header;
    uint32_t bytes;  // header included
};

void Append(std::vector<uint8_t>& out, const Frame& f, uint8_t fill = 0) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(f.header >> (24 - 8 * i)));
    for (uint32_t i = 4; i < f.bytes; ++i) out.push_back(static_cast<uint8_t>(fill + i));
}

std::vector<uint8_t> Stream(const Frame& f, int count) {
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i) Append(out, f);
    return out;
}

TFileMPEG Open(std::vector<uint8_t> bytes, uint32_t start = 0, uint32_t length = 0) {
    return TFileMPEG(std::make_unique<MemoryFile>(std::move(bytes)), start, length);
}

struct SizeCase {
    const char* name;
    uint32_t header;
    uint32_t frameBytes;
    uint32_t samples;
    uint32_t rate;
};

class FrameSize : public testing::TestWithParam<SizeCase> {};

TEST_P(FrameSize, IndexesEveryFrame) {
    const SizeCase& c = GetParam();
    TFileMPEG file = Open(Stream({c.header, c.frameBytes}, 7));
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.FrameCount(), 7u);
    EXPECT_EQ(file.Samples(), 7 * c.samples);
    EXPECT_EQ(file.Rate(), c.rate);
    THeaderMPEG& h = *file.Header();
    EXPECT_EQ(h.FrameSize(), static_cast<int32_t>(c.frameBytes - 4));
    for (uint32_t k = 0; k <= 7; ++k) EXPECT_EQ(h.FrameOffsets()[k], k * c.frameBytes);
    for (uint32_t k = 0; k < 7; ++k) EXPECT_EQ(h.FrameStartSamples()[k], k * c.samples);
}

INSTANTIATE_TEST_SUITE_P(
    Layers, FrameSize,
    testing::Values(SizeCase{"mpeg1_l3", kMpeg1Layer3 | kJoint, 417, 1152, 44100},
                    SizeCase{"mpeg1_l3_padded", kMpeg1Layer3 | kJoint | kPadding, 418, 1152, 44100},
                    // version 0, 64 kbit/s, 22050 Hz: 72 x B / F
                    SizeCase{"mpeg2_l3", 0xFFF38000, 208, 576, 22050},
                    // version 0 Layer II: 144 x B / F, 1152 samples
                    SizeCase{"mpeg2_l2", 0xFFF58000, 417, 1152, 22050},
                    // MPEG 2.5, Layer III, 8 kbit/s, 8000 Hz
                    SizeCase{"mpeg25_l3", 0xFFE31800 | kMono, 72, 576, 8000},
                    // Layer I, 128 kbit/s, 44100 Hz: 34 slots of 4 bytes
                    SizeCase{"mpeg1_l1", 0xFFFF4000, 136, 384, 44100}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

TEST(FrameIndex, AlternatingPaddingIsIndexedFrameByFrame) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 6; ++i) Append(bytes, {kMpeg1Layer3 | kJoint | (i % 2 ? kPadding : 0), i % 2 ? 418u : 417u});
    TFileMPEG file = Open(bytes);
    EXPECT_EQ(file.FrameCount(), 6u);
    EXPECT_EQ(file.Header()->FrameOffsets()[6], bytes.size());
}

// An ID3v2 tag whose contents look like frame headers is skipped whole.
TEST(FrameIndex, SkipsAnId3v2TagAtTheStart) {
    std::vector<uint8_t> tagBody(300, 0);
    for (size_t i = 0; i + 1 < tagBody.size(); i += 7) {
        tagBody[i] = 0xFF;
        tagBody[i + 1] = 0xE3;  // a sync with sampling index 0, layer III, any bit rate
    }
    std::vector<uint8_t> bytes = {'I', 'D', '3', 4, 0, 0, 0, 0, 0x02, 0x2C};  // 300 bytes, sync-safe
    bytes.insert(bytes.end(), tagBody.begin(), tagBody.end());
    const std::vector<uint8_t> frames = Stream({kMpeg1Layer3, 417}, 5);
    bytes.insert(bytes.end(), frames.begin(), frames.end());
    TFileMPEG file = Open(bytes);
    EXPECT_EQ(file.FrameCount(), 5u);
    EXPECT_EQ(file.Rate(), 44100u);
    EXPECT_EQ(file.Header()->FrameOffsets()[0], 310u);
}

// An ID3v2.4 tag around body, its size sync-safe; with a footer the size
// still counts the body only.
std::vector<uint8_t> Id3v2Tag(const std::vector<uint8_t>& body, bool footer) {
    const uint32_t size = static_cast<uint32_t>(body.size());
    const uint8_t sizeBytes[4] = {static_cast<uint8_t>((size >> 21) & 0x7F), static_cast<uint8_t>((size >> 14) & 0x7F),
                                  static_cast<uint8_t>((size >> 7) & 0x7F), static_cast<uint8_t>(size & 0x7F)};
    const uint8_t flags = footer ? 0x10 : 0x00;
    std::vector<uint8_t> tag = {'I', 'D', '3', 4, 0, flags};
    tag.insert(tag.end(), sizeBytes, sizeBytes + 4);
    tag.insert(tag.end(), body.begin(), body.end());
    if (footer) {
        tag.insert(tag.end(), {'3', 'D', 'I', 4, 0, flags});
        tag.insert(tag.end(), sizeBytes, sizeBytes + 4);
    }
    return tag;
}

// Tag bodies holding a run of real 22050 Hz frames: any tag byte searched
// would start the index there, at the wrong rate.
TEST(FrameIndex, SkipsEveryId3v2TagInARowAndAFooterWithItsTag) {
    const std::vector<uint8_t> decoy = Stream({0xFFF38000, 208}, 3);
    const struct {
        const char* name;
        std::vector<bool> footers;  // one tag each, in file order
    } cases[] = {
        {"three_tags", {false, false, false}},
        {"footer_then_a_tag", {true, false}},
        {"footers_throughout", {true, true, true}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes;
        for (bool footer : c.footers) {
            const std::vector<uint8_t> tag = Id3v2Tag(decoy, footer);
            bytes.insert(bytes.end(), tag.begin(), tag.end());
        }
        const uint32_t audioStart = static_cast<uint32_t>(bytes.size());
        const std::vector<uint8_t> frames = Stream({kMpeg1Layer3, 417}, 5);
        bytes.insert(bytes.end(), frames.begin(), frames.end());
        TFileMPEG file = Open(bytes);
        EXPECT_EQ(file.FrameCount(), 5u) << c.name;
        EXPECT_EQ(file.Rate(), 44100u) << c.name;
        EXPECT_EQ(file.Header()->FrameOffsets()[0], audioStart) << c.name;
    }
}

// Junk before the first frame, with sync bits that are not a frame: a
// sampling index of 3, a reserved layer, a bit-rate index of 15, a good
// header without a next frame where it points.
TEST(FrameIndex, FirstHeaderNeedsAValidHeaderAndItsSuccessor) {
    std::vector<uint8_t> bytes = {0x00, 0xFF, 0xFB, 0x9C, 0x00, 0xFF, 0xF9, 0x90, 0x00,
                                  0xFF, 0xFB, 0xF0, 0x00, 0xFF, 0xFB, 0x90, 0x00, 0x11};
    const std::vector<uint8_t> frames = Stream({kMpeg1Layer3, 417}, 4);
    bytes.insert(bytes.end(), frames.begin(), frames.end());
    TFileMPEG file = Open(bytes);
    EXPECT_EQ(file.FrameCount(), 4u);
    EXPECT_EQ(file.Header()->FrameOffsets()[1], 18u + 417u);
}

TEST(FrameIndex, SingleFrameEndingTheWindowIsAccepted) {
    TFileMPEG file = Open(Stream({kMpeg1Layer3, 417}, 1));
    EXPECT_EQ(file.FrameCount(), 1u);
}

// After a single-channel first frame, a two-channel frame does not match:
// its bytes are searched through and the next mono frame is found.
TEST(FrameIndex, ChannelModeMustStayOnItsSide) {
    std::vector<uint8_t> bytes;
    Append(bytes, {kMpeg1Layer3 | kMono, 417});
    Append(bytes, {kMpeg1Layer3 | kMono, 417});
    Append(bytes, {kMpeg1Layer3 | kJoint, 417}, 0x40);
    Append(bytes, {kMpeg1Layer3 | kMono, 417});
    TFileMPEG file = Open(bytes);
    EXPECT_EQ(file.Channels(), 1);
    EXPECT_EQ(file.FrameCount(), 3u);
}

TEST(FrameIndex, WindowEndsTheScan) {
    const std::vector<uint8_t> bytes = Stream({kMpeg1Layer3, 417}, 10);
    TFileMPEG file = Open(bytes, 417 * 2, 417 * 5);
    EXPECT_EQ(file.FrameCount(), 5u);
    EXPECT_EQ(file.FileSize(), bytes.size());
}

// A free-format frame (bit-rate index 0) after good frames ends the scan;
// so does a frame cut by the end of the file.
TEST(FrameIndex, FreeFormatAndTruncatedFramesEndTheScan) {
    std::vector<uint8_t> bytes = Stream({kMpeg1Layer3, 417}, 3);
    Append(bytes, {kMpeg1Layer3 & ~0xF000u, 417});
    Append(bytes, {kMpeg1Layer3, 417});
    EXPECT_EQ(Open(bytes).FrameCount(), 3u);

    std::vector<uint8_t> cut = Stream({kMpeg1Layer3, 417}, 4);
    cut.erase(cut.end() - 100, cut.end());
    EXPECT_EQ(Open(cut).FrameCount(), 3u);
}

TEST(FrameIndex, EmptyAndGarbageFilesHaveNoFrames) {
    EXPECT_TRUE(Open({}).IsEmpty());
    EXPECT_TRUE(Open({0xFF, 0xFB, 0x90}).IsEmpty());
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::vector<uint8_t> bytes(5000);
        for (auto& b : bytes) b = static_cast<uint8_t>(random() % 4 == 0 ? 0xFF : random());
        TFileMPEG file = Open(bytes);
        ASSERT_TRUE(file.IsOpen());
        if (file.IsEmpty()) continue;
        THeaderMPEG& h = *file.Header();
        for (uint32_t k = 0; k < file.FrameCount(); ++k) ASSERT_TRUE(h.SeekFrame(k));
        EXPECT_FALSE(h.SeekFrame(file.FrameCount()));
    }
    TFileMPEG missing("/nonexistent/file.mp3", 0, 0);
    EXPECT_FALSE(missing.IsOpen());
}

// The body as bits, most significant first, across word boundaries; past
// the body the reader gives zeros and never leaves its buffer.
TEST(BitReader, ReadsAcrossWordsAndZeroPastTheBody) {
    std::vector<uint8_t> bytes;
    // Layer I, 32 kbit/s, 48000 Hz: 8 slots, a body of 28 bytes.
    const Frame f{0xFFFF1400, 32};
    for (int n = 0; n < 2; ++n) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(f.header >> (24 - 8 * i)));
        for (int i = 0; i < 28; ++i) bytes.push_back(static_cast<uint8_t>(0x12 + 0x11 * i));
    }
    TFileMPEG file = Open(bytes);
    ASSERT_EQ(file.FrameCount(), 2u);
    THeaderMPEG& h = *file.Header();
    ASSERT_TRUE(h.SeekFrame(0));
    EXPECT_EQ(h.GetBits(4), 0x1u);
    EXPECT_EQ(h.GetBits(8), 0x22u);
    EXPECT_EQ(h.GetBits(17), 0x6688u);
    EXPECT_EQ(h.GetBits(10), 0x2ABu);  // 3 bits of the first word, 7 of the next
    h.SeekFrame(1);
    for (int i = 0; i < 28; ++i) EXPECT_EQ(h.GetBits(8), static_cast<uint32_t>((0x12 + 0x11 * i) & 0xFF)) << i;
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(h.GetBits(17), 0u);
}

TEST(Crc, IsTheCrc16OfTheStandard) {
    // CRC-16 with polynomial 0x8005 from 0xFFFF, most significant bit first.
    uint16_t crc = 0xFFFF;
    for (char c : std::string("123456789")) MpegCrcAddBits(crc, static_cast<uint8_t>(c), 8);
    EXPECT_EQ(crc, 0xAEE7);
    uint16_t bitwise = 0xFFFF;
    for (char c : std::string("123456789"))
        for (int b = 7; b >= 0; --b) MpegCrcAddBits(bitwise, (static_cast<uint8_t>(c) >> b) & 1, 1);
    EXPECT_EQ(bitwise, crc);
}

}  // namespace
