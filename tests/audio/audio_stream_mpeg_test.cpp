// MPEG files made by Debian's encoders decode like the mpg123 program's
// decode of them, over the whole file and after seeks.
#include "audio/audio_stream_mpeg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "audio/file_mpeg.h"
#include "support/doubles/memory_file.h"
#include "support/doubles/virtual_mpeg_frame_decoder.h"
#include "support/encoder_tools.h"
#include "support/wave_file.h"
#include "support/temp_dir.h"

namespace {

using testsig::Samples;

struct EncodeCase {
    const char* name;
    const char* tool;     // lame or twolame
    int rate;             // of the input, which the encoder keeps
    int channels;
    const char* options;  // for the encoder
};

// Every case keeps the input's rate, so the encoder does not resample.
const EncodeCase kCases[] = {
    {"mpeg1_l3_128_joint", "lame", 44100, 2, "-b 128 -m j"},
    {"mpeg1_l3_320_stereo_noinfo", "lame", 48000, 2, "-t -b 320 -m s"},
    {"mpeg1_l3_vbr_id3", "lame", 44100, 2, "-V 2 --add-id3v2 --tt Tone --ta Test"},
    {"mpeg1_l3_64_mono", "lame", 32000, 1, "-b 64 -m m"},
    {"mpeg2_l3_32_joint", "lame", 22050, 2, "-b 32"},
    {"mpeg2_l3_vbr_mono_id3", "lame", 16000, 1, "-V 5 -m m --add-id3v2 --tt Tone"},
    {"mpeg25_l3_16", "lame", 11025, 2, "-b 16"},
    {"mpeg25_l3_8_mono", "lame", 8000, 1, "-b 8 -m m"},
    {"mpeg1_l2_192", "twolame", 44100, 2, "-b 192"},
    {"mpeg1_l2_crc_256", "twolame", 48000, 2, "-p -b 256"},
    {"mpeg1_l2_crc_mono", "twolame", 32000, 1, "-p -m m -b 96"},
    {"mpeg2_l2_crc_64", "twolame", 22050, 2, "-p -b 64"},
};

// Encodes 3 seconds of the test tone; the path of the encoded file.
std::string Encode(const EncodeCase& c, const testsig::TempDir& dir) {
    const std::string raw = dir.file("in.raw");
    testsig::write_bytes(raw, testsig::le16_bytes(testsig::stereo_tone(3.0, c.rate, c.channels)));
    const std::string out = dir.file(std::string(c.name) + (std::string(c.tool) == "lame" ? ".mp3" : ".mp2"));
    std::string command;
    if (std::string(c.tool) == "lame")
        command = "lame --quiet -r -s " + std::to_string(c.rate / 1000.0) + " --resample " +
                  std::to_string(c.rate / 1000.0) + " --bitwidth 16 --signed --little-endian " + c.options + " " +
                  raw + " " + out;
    else
        command = "twolame --quiet -r -s " + std::to_string(c.rate) + " -N " + std::to_string(c.channels) + " " +
                  c.options + " " + raw + " " + out;
    if (!testsig::run_quietly(command)) return {};
    return out;
}

std::vector<uint8_t> ReadAll(IAudioStream& stream) {
    std::vector<uint8_t> bytes(stream.GetSize() + 16, 0xA5);
    const uint32_t got = stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    bytes.resize(got);
    return bytes;
}

// The reference trims as we do: the encoder's header frame is not played,
// and where its LAME tag gives the encoder's delay and padding they are
// trimmed with the decoder's own delay. Files without such a tag are every
// sample of every frame in both.
void ExpectLikeReference(const Samples& ours, const Samples& reference) {
    ASSERT_EQ(ours.size(), reference.size());
    // The reference decodes in floating point with its own rounding: 1 LSB.
    size_t worse = 0;
    for (size_t i = 0; i < reference.size(); ++i)
        if (std::abs(ours[i] - reference[i]) > 1) ++worse;
    EXPECT_EQ(worse, 0u);
}

// The whole file against a reference decode (the mpg123 program's, trimmed
// as ours is, unless given), then seeks: the tail of the one long read, byte
// for byte, also at odd offsets and in the last frame.
void ExpectDecodesLikeReference(const std::string& path, int rate, int channels, Samples reference = {}) {
    if (reference.empty()) reference = testsig::mpg123_decode(path, true);
    TFileMPEG file(path.c_str(), 0, 0);
    ASSERT_TRUE(file.IsOpen());
    ASSERT_FALSE(file.IsEmpty());
    EXPECT_EQ(file.Rate(), static_cast<uint32_t>(rate));
    EXPECT_EQ(file.Channels(), channels);
    std::unique_ptr<IAudioStream> stream = CreateMpegStream(file, mcBoth, 32768.0f);
    ASSERT_NE(stream, nullptr);
    const uint32_t perFrame = 2u * channels;
    EXPECT_EQ(stream->GetSize(), file.Samples() * perFrame);

    const std::vector<uint8_t> whole = ReadAll(*stream);
    ASSERT_EQ(whole.size(), stream->GetSize());
    ExpectLikeReference(testsig::le16_samples(whole), reference);

    std::mt19937 random(static_cast<uint32_t>(rate + channels));
    std::vector<uint32_t> offsets = {0, 1, static_cast<uint32_t>(whole.size() - 3)};
    for (int i = 0; i < 12; ++i) offsets.push_back(random() % static_cast<uint32_t>(whole.size()));
    for (uint32_t offset : offsets) {
        ASSERT_TRUE(stream->Seek(offset)) << offset;
        std::vector<uint8_t> part(std::min<size_t>(9001, whole.size() - offset));
        ASSERT_EQ(stream->Read(part.data(), static_cast<uint32_t>(part.size())), part.size());
        EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.begin() + offset)) << "offset " << offset;
    }
    EXPECT_FALSE(stream->Seek(stream->GetSize()));
    uint8_t byte = 0;
    EXPECT_EQ(stream->Read(&byte, 1), 0u);
    EXPECT_TRUE(stream->Seek(0));
    EXPECT_EQ(stream->Read(&byte, 1), 1u);
}

class EncodedFile : public testing::TestWithParam<EncodeCase> {};

TEST_P(EncodedFile, DecodesLikeTheReferenceAndSeeksSampleExact) {
    const EncodeCase& c = GetParam();
    for (const char* tool : {c.tool, "mpg123"})
        if (!testsig::have_tool(tool)) GTEST_SKIP() << tool << " is not installed";
    testsig::TempDir dir;
    const std::string path = Encode(c, dir);
    ASSERT_FALSE(path.empty());
    ExpectDecodesLikeReference(path, c.rate, c.channels);
}

INSTANTIATE_TEST_SUITE_P(Encoders, EncodedFile, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.name); });

struct LameCase {
    const char* name;
    int rate;
    int channels;
    const char* options;
};

class LameTagged : public testing::TestWithParam<LameCase> {};

// lame's header frame is not audio, and its LAME tag's delay and padding
// are trimmed with the decoder's own: the decode is as long as the WAV lame
// was given and lines up with lame's own decode sample for sample.
TEST_P(LameTagged, DecodesToTheSourceLengthInStepWithLamesOwnDecode) {
    const LameCase& c = GetParam();
    if (!testsig::have_tool("lame")) GTEST_SKIP() << "lame is not installed";
    testsig::TempDir dir;
    const Samples source = testsig::stereo_tone(2.5, c.rate, c.channels);
    const std::string wav = dir.file("source.wav");
    ASSERT_TRUE(testsig::write_wave_file(wav, source, c.rate, static_cast<uint16_t>(c.channels)));
    const std::string mp3 = dir.file(std::string(c.name) + ".mp3");
    ASSERT_TRUE(testsig::run_quietly("lame --quiet " + std::string(c.options) + " " + wav + " " + mp3));
    TFileMPEG file(mp3.c_str(), 0, 0);
    ASSERT_TRUE(file.Header()->EncoderGap().has_value());
    EXPECT_EQ(file.Header()->EncoderGap()->delay, 576u);
    EXPECT_EQ(file.Samples(), source.size() / c.channels);
    const Samples lame = testsig::lame_decode(mp3);
    ASSERT_EQ(lame.size(), source.size());
    ExpectDecodesLikeReference(mp3, c.rate, c.channels, lame);
}

INSTANTIATE_TEST_SUITE_P(Encodings, LameTagged,
                         testing::Values(LameCase{"cbr_44100", 44100, 2, "-b 128"},
                                         LameCase{"vbr_44100", 44100, 2, "-V 2"},
                                         LameCase{"cbr_22050", 22050, 1, "-b 64 -m m"},
                                         LameCase{"vbr_22050", 22050, 2, "-V 4"}),
                         [](const testing::TestParamInfo<LameCase>& info) { return std::string(info.param.name); });

// Layer III frames, then Layer II, then Layer III again, in one stream.
TEST(MpegLayers, ChangingLayersDecodeLikeTheReference) {
    for (const char* tool : {"lame", "twolame", "mpg123"})
        if (!testsig::have_tool(tool)) GTEST_SKIP() << tool << " is not installed";
    testsig::TempDir dir;
    const std::string layer3 = Encode({"l3", "lame", 44100, 2, "-t -b 128"}, dir);
    const std::string layer2 = Encode(kCases[8], dir);
    ASSERT_FALSE(layer3.empty());
    ASSERT_FALSE(layer2.empty());
    std::vector<uint8_t> bytes = testsig::read_bytes(layer3);
    const std::vector<uint8_t> second = testsig::read_bytes(layer2);
    bytes.insert(bytes.end(), second.begin(), second.end());
    const std::vector<uint8_t> first = testsig::read_bytes(layer3);
    bytes.insert(bytes.end(), first.begin(), first.end());
    const std::string path = dir.file("layers.mp3");
    testsig::write_bytes(path, bytes);
    ExpectDecodesLikeReference(path, 44100, 2);
}

// The channel choices of a two-channel file: both, one side, or the mean
// (rounded down) of the two; a one-channel file gives its channel for any.
TEST(MpegChannelChoice, FollowsTheTable) {
    for (const char* tool : {"lame", "mpg123"})
        if (!testsig::have_tool(tool)) GTEST_SKIP() << tool << " is not installed";
    testsig::TempDir dir;
    const std::string stereoPath = Encode(kCases[0], dir);
    const std::string monoPath = Encode(kCases[3], dir);
    ASSERT_FALSE(stereoPath.empty());
    ASSERT_FALSE(monoPath.empty());

    TFileMPEG stereo(stereoPath.c_str(), 0, 0);
    const Samples both = testsig::le16_samples(ReadAll(*CreateMpegStream(stereo, mcBoth, 32768.0f)));
    const Samples left = testsig::le16_samples(ReadAll(*CreateMpegStream(stereo, mcLeft, 32768.0f)));
    const Samples right = testsig::le16_samples(ReadAll(*CreateMpegStream(stereo, mcRight, 32768.0f)));
    const Samples mix = testsig::le16_samples(ReadAll(*CreateMpegStream(stereo, mcMix, 32768.0f)));
    ASSERT_EQ(both.size(), 2 * left.size());
    ASSERT_EQ(left.size(), right.size());
    ASSERT_EQ(left.size(), mix.size());
    for (size_t i = 0; i < left.size(); ++i) {
        ASSERT_EQ(left[i], both[2 * i]) << i;
        ASSERT_EQ(right[i], both[2 * i + 1]) << i;
        ASSERT_EQ(mix[i], (both[2 * i] + both[2 * i + 1]) >> 1) << i;
    }
    EXPECT_EQ(CreateMpegStream(stereo, mcMix, 32768.0f)->GetSize(), stereo.Samples() * 2);

    TFileMPEG mono(monoPath.c_str(), 0, 0);
    const std::vector<uint8_t> reference = ReadAll(*CreateMpegStream(mono, mcBoth, 32768.0f));
    EXPECT_EQ(reference.size(), mono.Samples() * 2u);
    for (uint8_t choice : {mcLeft, mcRight, mcMix}) EXPECT_EQ(ReadAll(*CreateMpegStream(mono, choice, 32768.0f)), reference);
}

// A protected Layer II frame whose CRC no longer matches plays as silence of
// its full length; the frames before it are untouched.
TEST(MpegCrc, BadFrameIsSilenceOfFullLength) {
    for (const char* tool : {"twolame", "mpg123"})
        if (!testsig::have_tool(tool)) GTEST_SKIP() << tool << " is not installed";
    testsig::TempDir dir;
    const std::string path = Encode(kCases[9], dir);  // Layer II with CRC, 48 kHz stereo
    ASSERT_FALSE(path.empty());
    std::vector<uint8_t> bytes = testsig::read_bytes(path);
    uint32_t damaged = 0;
    uint32_t frameOffset = 0;
    {
        TFileMPEG file(path.c_str(), 0, 0);
        ASSERT_GT(file.FrameCount(), 30u);
        damaged = 20;
        frameOffset = file.Header()->FrameOffsets()[damaged];
    }
    // The stored CRC follows the 4 header bytes.
    bytes[frameOffset + 4] ^= 0x5A;
    const std::string bad = dir.file("bad.mp2");
    testsig::write_bytes(bad, bytes);

    TFileMPEG good(path.c_str(), 0, 0);
    TFileMPEG broken(bad.c_str(), 0, 0);
    ASSERT_EQ(broken.FrameCount(), good.FrameCount());
    const Samples expected = testsig::le16_samples(ReadAll(*CreateMpegStream(good, mcBoth, 32768.0f)));
    const Samples got = testsig::le16_samples(ReadAll(*CreateMpegStream(broken, mcBoth, 32768.0f)));
    ASSERT_EQ(got.size(), expected.size());
    const size_t frame = 1152 * 2;
    const size_t start = damaged * frame;
    for (size_t i = 0; i < start; ++i) ASSERT_EQ(got[i], expected[i]) << i;
    size_t loud = 0;
    for (size_t i = start; i < start + frame; ++i) {
        ASSERT_EQ(got[i], 0) << i;
        loud += expected[i] != 0;
    }
    EXPECT_GT(loud, frame / 2);
    // Two frames on, the synthesis history has forgotten the gap.
    for (size_t i = start + 3 * frame; i < got.size(); ++i) ASSERT_EQ(got[i], expected[i]) << i;
}

// Damaged files: bytes overwritten in many frames, the end cut off mid
// frame, garbage after the frames. They decode to the length the index
// gives, with silence where frames fail, and seek anywhere.
TEST(MpegDamage, DamagedFilesDecodeToTheirIndexedLength) {
    for (const char* tool : {"lame", "twolame"})
        if (!testsig::have_tool(tool)) GTEST_SKIP() << tool << " is not installed";
    testsig::TempDir dir;
    std::mt19937 random(11);
    for (const EncodeCase& c : {kCases[0], kCases[6], kCases[9]}) {
        const std::string path = Encode(c, dir);
        ASSERT_FALSE(path.empty());
        std::vector<uint8_t> bytes = testsig::read_bytes(path);
        for (int i = 0; i < 300; ++i) bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
        bytes.resize(bytes.size() - 333);
        for (int i = 0; i < 500; ++i) bytes.push_back(static_cast<uint8_t>(i % 5 ? random() : 0xFF));
        const std::string damaged = dir.file("damaged.bin");
        testsig::write_bytes(damaged, bytes);
        TFileMPEG file(damaged.c_str(), 0, 0);
        ASSERT_TRUE(file.IsOpen());
        ASSERT_FALSE(file.IsEmpty()) << c.name;
        for (uint8_t choice : {mcBoth, mcMix}) {
            std::unique_ptr<IAudioStream> stream = CreateMpegStream(file, choice, 32768.0f);
            ASSERT_NE(stream, nullptr);
            EXPECT_EQ(ReadAll(*stream).size(), stream->GetSize()) << c.name;
            for (int i = 0; i < 10; ++i) {
                const uint32_t offset = random() % stream->GetSize();
                ASSERT_TRUE(stream->Seek(offset));
                uint8_t buffer[3000];
                EXPECT_GT(stream->Read(buffer, sizeof buffer), 0u);
            }
        }
    }
}

// Hand-built frames whose first body byte is the frame number, decoded by
// the stand-in decoder: the stream's framing, seeking and restarts.
struct VirtualStream {
    // `lead` goes before the frames (an encoder's header frame).
    VirtualStream(uint32_t header, uint32_t frameBytes, int frames, uint16_t outputChannels,
                  const std::vector<uint8_t>& lead = {}) {
        std::vector<uint8_t> bytes = lead;
        for (int f = 0; f < frames; ++f) {
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(header >> (24 - 8 * i)));
            bytes.push_back(static_cast<uint8_t>(f));
            bytes.resize(bytes.size() + frameBytes - 5, 0);
        }
        file = std::make_unique<TFileMPEG>(std::make_unique<MemoryFile>(bytes), 0, 0);
        stream = std::make_unique<TAudioStreamMPEG>(
            *file->Header(), std::make_unique<VirtualMpegFrameDecoder>(outputChannels, counters));
    }
    VirtualMpegCounters counters;
    std::unique_ptr<TFileMPEG> file;
    std::unique_ptr<TAudioStreamMPEG> stream;
};

constexpr uint32_t kLayer3Stereo = 0xFFFB9040;  // MPEG-1, 128 kbit/s, 44100 Hz, joint stereo: 417 bytes
constexpr uint32_t kLayer3Lsf = 0xFFF38040;     // version 0, 64 kbit/s, 22050 Hz: 208 bytes, 576 samples

TEST(MpegStreamFraming, ReadsFrameAfterFrame) {
    VirtualStream v(kLayer3Stereo, 417, 30, 2);
    ASSERT_EQ(v.stream->GetSize(), 30u * 1152 * 4);
    std::vector<int16_t> all(30 * 1152 * 2 + 4, 0x7777);
    // Odd block sizes across frame ends.
    size_t done = 0;
    while (const uint32_t n = v.stream->Read(reinterpret_cast<uint8_t*>(all.data()) + done, 1001)) done += n;
    ASSERT_EQ(done, v.stream->GetSize());
    for (uint32_t f = 0; f < 30; ++f)
        for (uint32_t i = 0; i < 1152; ++i)
            for (uint32_t c = 0; c < 2; ++c)
                ASSERT_EQ(all[(f * 1152 + i) * 2 + c], VirtualMpegFrameDecoder::Sample(static_cast<uint8_t>(f), i, c));
    EXPECT_EQ(all[30 * 1152 * 2], 0x7777);
}

struct SeekCase {
    uint32_t header;
    uint32_t frameBytes;
    uint32_t samples;
    uint32_t targetFrame;
    uint32_t firstDecoded;  // the restart frame
};

class MpegStreamSeek : public testing::TestWithParam<SeekCase> {};

// The restart is 16 frames early and on a frame where the decoder's
// synthesis cycle of 512 samples begins: every fourth frame of 1152
// samples, every eighth of 576.
TEST_P(MpegStreamSeek, RestartsEarlyAndLandsOnTheByte) {
    const SeekCase& c = GetParam();
    VirtualStream v(c.header, c.frameBytes, 40, 2);
    const uint32_t offset = (c.targetFrame * c.samples + 77) * 4 + 1;
    ASSERT_TRUE(v.stream->Seek(offset));
    EXPECT_EQ(v.counters.resets, 1);
    EXPECT_EQ(v.counters.decodesSinceReset, static_cast<int>(c.targetFrame - c.firstDecoded + 1));
    uint8_t bytes[6];
    ASSERT_EQ(v.stream->Read(bytes, 6), 6u);
    // Byte 1 of sample frame 77: the high half of its left sample, then its
    // right sample and the next frame's left one.
    const auto sample = [&](uint32_t i, uint32_t channel) {
        return static_cast<uint16_t>(VirtualMpegFrameDecoder::Sample(static_cast<uint8_t>(c.targetFrame), i, channel));
    };
    EXPECT_EQ(bytes[0], sample(77, 0) >> 8);
    EXPECT_EQ(bytes[1] | bytes[2] << 8, sample(77, 1));
    EXPECT_EQ(bytes[3] | bytes[4] << 8, sample(78, 0));
}

INSTANTIATE_TEST_SUITE_P(Frames, MpegStreamSeek,
                         testing::Values(SeekCase{kLayer3Stereo, 417, 1152, 20, 4},
                                         SeekCase{kLayer3Stereo, 417, 1152, 10, 0},
                                         SeekCase{kLayer3Stereo, 417, 1152, 17, 0},
                                         SeekCase{kLayer3Stereo, 417, 1152, 23, 4},
                                         SeekCase{kLayer3Stereo, 417, 1152, 39, 20},
                                         SeekCase{kLayer3Lsf, 208, 576, 20, 0},
                                         SeekCase{kLayer3Lsf, 208, 576, 30, 8},
                                         SeekCase{kLayer3Lsf, 208, 576, 39, 16}));

TEST(MpegStreamSeekEnd, FailedSeekStopsReadsUntilOneSucceeds) {
    VirtualStream v(kLayer3Stereo, 417, 5, 1);
    EXPECT_EQ(v.stream->GetSize(), 5u * 1152 * 2);
    EXPECT_TRUE(v.stream->Seek(v.stream->GetSize() - 1));
    uint8_t bytes[4];
    EXPECT_EQ(v.stream->Read(bytes, 4), 1u);
    EXPECT_FALSE(v.stream->Seek(v.stream->GetSize()));
    EXPECT_EQ(v.stream->Read(bytes, 4), 0u);
    EXPECT_TRUE(v.stream->Seek(2));
    ASSERT_EQ(v.stream->Read(bytes, 2), 2u);
    EXPECT_EQ(bytes[0] | bytes[1] << 8, VirtualMpegFrameDecoder::Sample(0, 1, 0));
}

// An encoder's header frame of `bytes` bytes with `header`: a Xing or Info
// tag where the side information of an MPEG-1 two-channel frame ends, with
// its frame count, then a LAME tag with delay and padding when `lame`.
std::vector<uint8_t> HeaderFrame(uint32_t header, uint32_t bytes, const char* tag, uint32_t frames, bool lame,
                                 uint32_t delay, uint32_t padding) {
    std::vector<uint8_t> f(bytes, 0);
    for (int i = 0; i < 4; ++i) f[i] = static_cast<uint8_t>(header >> (24 - 8 * i));
    std::memcpy(&f[36], tag, 4);
    f[43] = 1;  // flags: the frame count follows
    for (int i = 0; i < 4; ++i) f[44 + i] = static_cast<uint8_t>(frames >> (24 - 8 * i));
    if (lame) {
        std::memcpy(&f[48], "LAME3.100", 9);
        f[48 + 21] = static_cast<uint8_t>(delay >> 4);
        f[48 + 22] = static_cast<uint8_t>((delay & 15) << 4 | padding >> 8);
        f[48 + 23] = static_cast<uint8_t>(padding);
    }
    return f;
}

struct GapCase {
    const char* name;
    const char* tag;
    uint32_t taggedFrames;  // the header frame's count
    bool lame;
    uint32_t leading;       // decoded samples before the first delivered
    uint32_t samples;       // delivered per channel
};

class MpegEncoderGap : public testing::TestWithParam<GapCase> {};

// 30 frames after a header frame saying delay 576 and padding 1000: the
// header frame is never decoded, the delay is trimmed with the decoder's
// 529, the padding only when the tag counts the frames there are; seeks
// land on the same samples as the one long read.
TEST_P(MpegEncoderGap, TrimsWhatTheHeaderFrameSays) {
    const GapCase& c = GetParam();
    VirtualStream v(kLayer3Stereo, 417, 30, 2, HeaderFrame(kLayer3Stereo, 417, c.tag, c.taggedFrames, c.lame, 576, 1000));
    EXPECT_EQ(v.file->FrameCount(), 30u);
    EXPECT_EQ(v.file->Samples(), c.samples);
    ASSERT_EQ(v.stream->GetSize(), c.samples * 4);
    std::vector<int16_t> all(size_t{c.samples} * 2 + 2, 0x7777);
    ASSERT_EQ(v.stream->Read(all.data(), static_cast<uint32_t>(all.size() * 2)), c.samples * 4);
    EXPECT_EQ(v.counters.decodes, 30);
    for (uint32_t i = 0; i < c.samples; i += 97) {
        const uint32_t decoded = c.leading + i;
        ASSERT_EQ(all[2 * i + 1], VirtualMpegFrameDecoder::Sample(static_cast<uint8_t>(decoded / 1152), decoded % 1152, 1))
            << i;
    }
    EXPECT_EQ(all[size_t{c.samples} * 2], 0x7777);
    for (uint32_t offset : {0u, 6u, 1152u * 4 * 9 + 2, (c.samples - 1) * 4}) {
        ASSERT_TRUE(v.stream->Seek(offset)) << offset;
        std::vector<int16_t> tail(all.size(), 0x7777);
        ASSERT_EQ(v.stream->Read(tail.data(), static_cast<uint32_t>(tail.size() * 2)), c.samples * 4 - offset);
        EXPECT_TRUE(std::equal(tail.begin(), tail.begin() + (c.samples * 4 - offset) / 2, all.begin() + offset / 2))
            << offset;
    }
    EXPECT_FALSE(v.stream->Seek(c.samples * 4));
}

INSTANTIATE_TEST_SUITE_P(
    Tags, MpegEncoderGap,
    testing::Values(GapCase{"info_with_lame_tag", "Info", 30, true, 576 + 529, 30 * 1152 - 1576},
                    GapCase{"xing_with_lame_tag", "Xing", 30, true, 576 + 529, 30 * 1152 - 1576},
                    GapCase{"count_not_the_index", "Info", 31, true, 576 + 529, 30 * 1152 - 576 - 529},
                    GapCase{"no_lame_tag", "Info", 30, false, 0, 30 * 1152}),
    [](const testing::TestParamInfo<GapCase>& info) { return std::string(info.param.name); });

// A VBRI tag 32 bytes into the first frame makes it a header frame too; a
// first frame without any tag is audio.
TEST(MpegHeaderFrame, VbriIsLeftOutAndAPlainFrameIsKept) {
    std::vector<uint8_t> vbri(417, 0);
    for (int i = 0; i < 4; ++i) vbri[i] = static_cast<uint8_t>(kLayer3Stereo >> (24 - 8 * i));
    std::memcpy(&vbri[36], "VBRI", 4);
    VirtualStream tagged(kLayer3Stereo, 417, 10, 2, vbri);
    EXPECT_EQ(tagged.file->FrameCount(), 10u);
    EXPECT_EQ(tagged.file->Samples(), 10u * 1152);
    EXPECT_FALSE(tagged.file->Header()->EncoderGap().has_value());
    std::memcpy(&vbri[36], "VBRX", 4);
    VirtualStream plain(kLayer3Stereo, 417, 10, 2, vbri);
    EXPECT_EQ(plain.file->FrameCount(), 11u);
}

}  // namespace
