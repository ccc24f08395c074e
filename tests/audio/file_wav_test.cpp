/*
 * Tests TFileWAV's reading of RIFF WAVE headers and its choice of how the data is decoded. The
 * file images come from riff_wave and sit in memory files, a sparse file or files on disk. Codecs
 * are installed through ScopedAcmCodec with a fake whose options change the PCM format it suggests
 * or make its opening fail. A table of cases checks when a header is valid and what frame count
 * and data length follow. Separate tests cover codec and extensible formats, the bounds on extra
 * format bytes, 32-bit size limits, and when CreatePcmStream refuses a file.
 */
#include "audio/file_wav.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/acm/acm_extensible_pcm_codec.h"
#include "support/doubles/acm_fake_codec.h"
#include "support/doubles/memory_file.h"
#include "support/sparse_file.h"
#include "support/temp_dir.h"
#include "support/wav_image.h"

namespace {

using testsig::pcm_format;
using testsig::put_le16;
using testsig::put_le32;
using testsig::riff_wave;
using testsig::WavChunk;

// Builds a 16-byte format body in little-endian order: tag, channels, rate, average bytes per
// second, block align, bits. It has no extra-size field, so any extra bytes are appended by the
// caller.
std::vector<uint8_t> Format(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t average,
                            uint16_t align, uint16_t bits) {
    std::vector<uint8_t> f;
    put_le16(f, tag);
    put_le16(f, channels);
    put_le32(f, rate);
    put_le32(f, average);
    put_le16(f, align);
    put_le16(f, bits);
    return f;
}

// A 4-byte little-endian body, as used by the "fact" chunks below.
std::vector<uint8_t> Le32Body(uint32_t v) {
    std::vector<uint8_t> b;
    put_le32(b, v);
    return b;
}

// A compressed format that no codec decodes.
constexpr uint16_t kUnknownTag = 0x7FFF;

TFileWAV Open(const std::vector<uint8_t>& image) { return TFileWAV(std::make_unique<MemoryFile>(image)); }

// frames and dataLength are checked only when invalid is false.
struct Expect {
    bool invalid;
    uint32_t frames = 0;
    uint32_t dataLength = 0;
};

struct Case {
    const char* name;
    std::vector<uint8_t> image;
    Expect expect;
};

std::vector<Case> Cases() {
    // 400 bytes at the stereo 16-bit block align of 4 give the 100 frames expected in most cases.
    const std::vector<uint8_t> data(400, 0x40);
    const auto pcm16s = pcm_format(2, 44100, 16);
    auto fmt14 = pcm16s;
    // Cut to 14 bytes, the format loses its bits field.
    fmt14.resize(14);
    auto fmt18 = pcm16s;
    // Adds an extra-size field of 0, making an 18-byte format.
    put_le16(fmt18, 0);
    auto fmt40 = pcm16s;
    // An extra size of 22, padded so that 16 + 2 + 22 = 40 bytes.
    put_le16(fmt40, 22);
    fmt40.resize(40, 0);
    // For compressed data without a usable fact chunk, frames are data bytes × rate / average
    // bytes: 400 × 8000 / 4096 = 781. A 2-byte fact chunk counts as absent. The saturating case
    // has 400 × 0xFFFFFFFF / 1, which is held at 0xFFFFFFFF. The wrap case has 4 × 0x40000000 =
    // 2^32, which is 0 in 32 bits and would match the average of 0, yet the file is still invalid.
    // 176401 misses 44100 × 4 = 176400 by one.
    return {
        {"16-byte fmt", riff_wave({{"fmt ", pcm16s}, {"data", data}}), {false, 100, 400}},
        {"18-byte fmt", riff_wave({{"fmt ", fmt18}, {"data", data}}), {false, 100, 400}},
        {"40-byte fmt", riff_wave({{"fmt ", fmt40}, {"data", data}}), {false, 100, 400}},
        {"14-byte fmt is skipped", riff_wave({{"fmt ", fmt14}, {"data", data}}), {true}},
        {"data before fmt", riff_wave({{"data", data}, {"fmt ", pcm16s}}), {false, 100, 400}},
        {"other chunks around",
         riff_wave({{"LIST", std::vector<uint8_t>(33, 'x')}, {"fmt ", pcm16s}, {"junk", {1}},
                    {"data", data}, {"id3 ", std::vector<uint8_t>(7)}}),
         {false, 100, 400}},
        {"fmt without data", riff_wave({{"fmt ", pcm16s}}), {true}},
        {"data without fmt", riff_wave({{"data", data}}), {true}},
        {"last fmt wins", riff_wave({{"fmt ", pcm_format(1, 8000, 8)}, {"fmt ", pcm16s}, {"data", data}}),
         {false, 100, 400}},
        {"last data wins", riff_wave({{"fmt ", pcm16s}, {"data", data}, {"data", std::vector<uint8_t>(8)}}),
         {false, 2, 8}},
        {"0-byte data", riff_wave({{"fmt ", pcm16s}, {"data", {}}}), {false, 0, 0}},
        {"fact ignored for PCM", riff_wave({{"fmt ", pcm16s}, {"fact", Le32Body(7)}, {"data", data}}),
         {false, 100, 400}},
        {"16-bit stereo with block align 2",
         riff_wave({{"fmt ", Format(1, 2, 44100, 88200, 2, 16)}, {"data", data}}), {true}},
        {"24-bit", riff_wave({{"fmt ", pcm_format(2, 44100, 24)}, {"data", data}}), {true}},
        {"average bytes off by one",
         riff_wave({{"fmt ", Format(1, 2, 44100, 176401, 4, 16)}, {"data", data}}), {true}},
        {"rate 0", riff_wave({{"fmt ", Format(1, 2, 0, 0, 4, 16)}, {"data", data}}), {true}},
        {"0 channels", riff_wave({{"fmt ", Format(1, 0, 8000, 0, 0, 8)}, {"data", data}}), {true}},
        {"align x rate wraps 32 bits",
         riff_wave({{"fmt ", Format(1, 2, 0x40000000, 0, 4, 16)}, {"data", data}}), {true}},
        {"compressed without fact", riff_wave({{"fmt ", Format(kUnknownTag, 1, 8000, 4096, 256, 4)}, {"data", data}}),
         {false, 400 * 8000 / 4096, 400}},
        {"compressed with fact",
         riff_wave({{"fmt ", Format(kUnknownTag, 1, 8000, 4096, 256, 4)}, {"fact", Le32Body(777)}, {"data", data}}),
         {false, 777, 400}},
        {"short fact counts 0",
         riff_wave({{"fmt ", Format(kUnknownTag, 1, 8000, 4096, 256, 4)}, {"fact", {9, 9}}, {"data", data}}),
         {false, 400 * 8000 / 4096, 400}},
        {"compressed with 0 block align", riff_wave({{"fmt ", Format(kUnknownTag, 1, 8000, 4096, 0, 4)}, {"data", data}}),
         {true}},
        {"compressed frames saturate",
         riff_wave({{"fmt ", Format(kUnknownTag, 1, 0xFFFFFFFF, 1, 1, 4)}, {"data", data}}), {false, 0xFFFFFFFF, 400}},
        {"data cut at the end of the file",
         [&] {
             // The data chunk still claims 400 bytes.
             auto image = riff_wave({{"fmt ", pcm16s}, {"data", data}});
             // 300 bytes remain, so the data length is 300 and the frame count is 300 / 4 = 75.
             image.resize(image.size() - 100);
             return image;
         }(),
         {false, 75, 300}},
        {"fmt cut short by the end of the file",
         [&] {
             auto image = riff_wave({{"data", data}, {"fmt ", pcm16s}});
             // The format comes last, so cutting 4 bytes leaves its 16-byte body incomplete.
             image.resize(image.size() - 4);
             return image;
         }(),
         {true}},
    };
}

TEST(FileWav, HeadersAreJudgedAsTheFormatRulesSay) {
    // SCOPED_TRACE attaches each case's name to any failure inside it.
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        TFileWAV file = Open(c.image);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_EQ(file.IsInvalid(), c.expect.invalid);
        if (c.expect.invalid) {
            // Every invalid file is also undecodable.
            EXPECT_TRUE(file.IsUndecodable());
            continue;
        }
        EXPECT_EQ(file.Frames(), c.expect.frames);
        EXPECT_EQ(file.DataLength(), c.expect.dataLength);
        // FileSize is the whole image, not only the data.
        EXPECT_EQ(file.FileSize(), c.image.size());
    }
}

TEST(FileWav, PcmIsDecodableAsItStands) {
    const auto image = riff_wave({{"LIST", {1, 2, 3}}, {"fmt ", pcm_format(2, 22050, 8)}, {"data", {1, 2, 3, 4}}});
    TFileWAV file = Open(image);
    EXPECT_FALSE(file.IsUndecodable());
    EXPECT_FALSE(file.IsCompressed());
    EXPECT_EQ(file.FormatTag(), 1);
    EXPECT_EQ(file.Rate(), 22050u);
    EXPECT_EQ(file.Channels(), 2);
    EXPECT_EQ(file.Bits(), 8);
    // 4 data bytes at a block align of 2 give 2 frames.
    EXPECT_EQ(file.Frames(), 2u);
    // 12-byte RIFF head, then LIST with an 8-byte head, 3 bytes and 1 pad byte, then the fmt head
    // and its 16 bytes, then the data head: 56.
    EXPECT_EQ(file.DataOffset(), 12u + 12 + 8 + 16 + 8);
    EXPECT_EQ(file.Format().size(), 20u);
}

TEST(FileWav, CompressedDataNeedsACodecOfferingPcmAtTheSameRate) {
    // A tag only the fake codec knows: stereo, 8000 Hz, 16000 bytes per second.
    const auto fake = Format(kFakeAcmTag, 2, 8000, 16000, 4, 8);
    const auto image = riff_wave({{"fmt ", fake}, {"data", std::vector<uint8_t>(40)}});
    {
        TFileWAV file = Open(image);
        EXPECT_FALSE(file.IsInvalid());
        EXPECT_TRUE(file.IsUndecodable());
        // Without a codec, the format fields are reported as the file states them.
        EXPECT_EQ(file.Bits(), 8);  // as the file says
    }
    {
        ScopedAcmCodec codec(std::make_unique<FakeAcmCodec>());
        TFileWAV file = Open(image);
        EXPECT_FALSE(file.IsUndecodable());
        EXPECT_TRUE(file.IsCompressed());
        EXPECT_EQ(file.Channels(), 2);
        // With the codec, Bits reports the PCM width the codec offers, 16, not the file's 8.
        EXPECT_EQ(file.Bits(), 16);
        // 40 × 8000 / 16000 = 20 frames, from the same formula as other compressed data without a
        // fact chunk.
        EXPECT_EQ(file.Frames(), 20u);
    }
    for (uint16_t bits : {0, 24}) {
        // A suggested width of 0 or 24 bits gives no usable PCM, so the file stays undecodable.
        ScopedAcmCodec codec(std::make_unique<FakeAcmCodec>(FakeAcmOptions{.suggestedBits = bits}));
        TFileWAV file = Open(image);
        EXPECT_TRUE(file.IsUndecodable()) << bits;
        EXPECT_FALSE(file.IsCompressed());
    }
}

TEST(FileWav, ExtensiblePcmIsReadThroughTheCompressionManager) {
    // 4 channels of 16 bits, block align 8.
    auto fmt = Format(kWaveFormatExtensible, 4, 8000, 64000, 8, 16);
    put_le16(fmt, 22);
    // The extra part has a size of 22, then valid bits, a mask and a 16-byte subformat.
    put_le16(fmt, 16);
    put_le32(fmt, 0x33);
    fmt.insert(fmt.end(), {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38,
                           0x9B, 0x71});
    TFileWAV file = Open(riff_wave({{"fmt ", fmt}, {"fact", Le32Body(5)}, {"data", std::vector<uint8_t>(40)}}));
    EXPECT_FALSE(file.IsUndecodable());
    EXPECT_TRUE(file.IsCompressed());
    // The fact chunk's 5 decides the frame count here, not the data length.
    EXPECT_EQ(file.Frames(), 5u);
    // extra holds exactly the 22 bytes the extra size announced.
    EXPECT_EQ(file.SourceFormat().extra.size(), 22u);
}

TEST(FileWav, ExtraBytesAreOnlyThoseTheChunkHolds) {
    auto fmt = Format(kUnknownTag, 1, 8000, 4096, 256, 4);
    put_le16(fmt, 60000);  // claims far more than follows
    fmt.insert(fmt.end(), {1, 2, 3, 4});
    TFileWAV file = Open(riff_wave({{"fmt ", fmt}, {"data", std::vector<uint8_t>(40)}}));
    // The extra size claims 60000, but only the 4 bytes in the chunk are kept.
    EXPECT_EQ(file.SourceFormat().extra, (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(FileWav, AHugeFmtChunkIsReadOnlyAsFarAsAFormatReaches) {
    auto fmt = Format(kUnknownTag, 1, 8000, 4096, 256, 4);
    put_le16(fmt, 4);
    fmt.insert(fmt.end(), {1, 2, 3, 4});
    fmt.resize(200000, 0xEE);
    TFileWAV file = Open(riff_wave({{"fmt ", fmt}, {"data", std::vector<uint8_t>(40)}}));
    EXPECT_FALSE(file.IsInvalid());
    // Format() stops at 18 + 65535, the most a 16-bit extra size can describe, although the chunk
    // holds 200000 bytes and the extra size says 4.
    EXPECT_EQ(file.Format().size(), 18u + 65535);
}

TEST(FileWav, AFailingReadOfTheFormatDropsIt) {
    const auto image = riff_wave({{"fmt ", pcm_format(1, 8000, 8)}, {"data", {1, 2}}});
    auto memory = std::make_unique<MemoryFile>(image);
    // The fmt body spans offsets 20 to 35, so reads from 30 fail partway through it.
    memory->FailReadsFrom(30);
    TFileWAV file(std::move(memory));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.IsInvalid());
}

TEST(FileWav, MissingFilesAndGarbageAreNotOpenOrInvalid) {
    testsig::TempDir dir;
    EXPECT_FALSE(TFileWAV(dir.file("missing.wav").c_str()).IsOpen());
    // A null file object is treated like a missing file: not open.
    EXPECT_FALSE(TFileWAV(std::unique_ptr<IFile>()).IsOpen());
    for (const std::vector<uint8_t>& junk :
         {std::vector<uint8_t>{}, std::vector<uint8_t>(11, 'R'), std::vector<uint8_t>(5000, 0xFF)}) {
        const std::string path = dir.file("junk.wav");
        testsig::write_bytes(path, junk);
        TFileWAV file(path.c_str());
        EXPECT_TRUE(file.IsOpen());
        EXPECT_TRUE(file.IsInvalid());
        // Even an invalid file reports the size written to disk.
        EXPECT_EQ(file.FileSize(), junk.size());
    }
}

TEST(FileWav, AFileBeyondFourGibibytesIsHeldToTheThirtyTwoBitRange) {
    std::vector<uint8_t> head = riff_wave({{"fmt ", pcm_format(2, 44100, 16)}});
    head.insert(head.end(), {'d', 'a', 't', 'a', 0xFF, 0xFF, 0xFF, 0xFF});
    const uint32_t riffSize = 0xFFFFFFFF;
    // All ones read the same in either byte order, so a host-order copy is enough.
    std::memcpy(head.data() + 4, &riffSize, 4);
    // The sparse file is 6 GiB, larger than 32 bits can count.
    TFileWAV file(std::make_unique<testsig::SparseFile>(head, uint64_t{6} << 30));
    ASSERT_FALSE(file.IsInvalid());
    // The file size is held at 0xFFFFFFFF rather than wrapping.
    EXPECT_EQ(file.FileSize(), 0xFFFFFFFFu);
    EXPECT_EQ(file.DataOffset(), 44u);
    // The data claims 0xFFFFFFFF bytes but is held to the file size minus the 44-byte offset.
    EXPECT_EQ(file.DataLength(), 0xFFFFFFFFu - 44);
    EXPECT_EQ(file.Frames(), (0xFFFFFFFFu - 44) / 4);
    auto stream = CreatePcmStream(file);
    ASSERT_TRUE(stream);
    ASSERT_TRUE(stream->Seek(0xFFFFFFFFu - 48));
    uint8_t tail[8];
    // Seeking 48 bytes before 0xFFFFFFFF leaves 0xFFFFFFFF - 44 - (0xFFFFFFFF - 48) = 4 data
    // bytes.
    EXPECT_EQ(stream->Read(tail, 8), 4u);
}

TEST(FileWav, CreatePcmStreamRefusesWhatCannotBeRead) {
    TFileWAV invalid = Open(riff_wave({{"data", {1, 2}}}));
    EXPECT_FALSE(CreatePcmStream(invalid));
    // A compressed tag with no codec installed.
    TFileWAV undecodable = Open(riff_wave({{"fmt ", Format(kUnknownTag, 1, 8000, 4096, 256, 4)}, {"data", {1, 2}}}));
    EXPECT_FALSE(CreatePcmStream(undecodable));
    TFileWAV pcm = Open(riff_wave({{"fmt ", pcm_format(1, 8000, 8)}, {"data", {1, 2}}}));
    auto stream = CreatePcmStream(pcm);
    ASSERT_TRUE(stream);
    // Mono 8-bit data with 2 bytes gives a stream of 2 bytes.
    EXPECT_EQ(stream->GetSize(), 2u);
}

TEST(FileWav, AConversionThatCannotBeOpenedMarksTheFileUndecodable) {
    ScopedAcmCodec codec(std::make_unique<FakeAcmCodec>(FakeAcmOptions{.openFails = true}));
    TFileWAV file = Open(riff_wave({{"fmt ", Format(kFakeAcmTag, 1, 8000, 8000, 4, 8)}, {"data", {1, 2, 3, 4}}}));
    // The failure cannot be seen until the conversion is opened, so the file first looks
    // decodable.
    ASSERT_FALSE(file.IsUndecodable());
    EXPECT_FALSE(CreatePcmStream(file));
    EXPECT_TRUE(file.IsUndecodable());
}

}  // namespace
