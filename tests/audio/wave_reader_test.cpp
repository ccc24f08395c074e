/*
 * Tests TWaveReader on WAV files, checking both what each file reports and the exact samples each
 * read returns. Some cases build a file in memory, some have the sox tool write it, and one has
 * the wave writer write it; each file goes into a TempDir that belongs to that test. A reader has
 * to be identified (Identify) before it can be prepared for an output format (Prepare or
 * PrepareNative), and it must be prepared before Read and Seek give anything. Open and OpenNative
 * do both steps in one call. The later tests cover the failure texts, headers with damaged sizes,
 * formats that can't be decoded, a fake compression codec, Seek results, and the Unprepare and
 * Close paths.
 */
#include "audio/wave_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "audio/file_wav.h"
#include "audio/wave_file_writer.h"
#include "support/doubles/acm_fake_codec.h"
#include "support/signals.h"
#include "support/temp_dir.h"
#include "support/wav_image.h"

namespace {

namespace text = wave_reader_text;
using testsig::put_le16;
using testsig::put_le32;
using testsig::riff_wave;

// Little-endian: the bytes {0x34, 0x12} give 0x1234.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Joins two 16-bit halves, low half first, so {1, 0, 0, 0} gives 1 and {0, 0, 1, 0} gives 65536.
uint32_t Le32(const uint8_t* p) { return uint32_t{Le16(p)} | uint32_t{Le16(p + 2)} << 16; }

// Interleaved 16-bit samples whose every value names its frame and channel.
std::vector<uint8_t> Pattern16(size_t frames, int channels) {
    std::vector<uint8_t> bytes;
    // The cast keeps the two's-complement bits of negative samples, and put_le16 writes the low
    // byte first.
    for (int16_t s : testsig::channel_pattern(frames, channels)) put_le16(bytes, static_cast<uint16_t>(s));
    return bytes;
}

// 8-bit data has no sign, so this fills raw bytes instead of using channel_pattern.
std::vector<uint8_t> Pattern8(size_t frames, int channels) {
    std::vector<uint8_t> bytes(frames * channels);
    // i * 37 alone repeats every 256 bytes, so i / 256 adds one for each block of 256 to keep the
    // blocks different; for example, i = 7 gives 259, which is stored as 3.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + i / 256);
    return bytes;
}

// Writes `raw` PCM into a WAV file with sox.
void SoxWav(const std::vector<uint8_t>& raw, const std::string& wav, int rate, int channels, int bits,
            const testsig::TempDir& dir) {
    const std::string in = dir.file("in.raw");
    testsig::write_bytes(in, raw);
    // WAV stores 8-bit samples unsigned and 16-bit samples signed, and -L gives the little-endian
    // order the patterns are written in; -D turns off sox's dither so the samples stay exact.
    const std::string command = "sox -D -t raw -r " + std::to_string(rate) + " -e " +
                                (bits == 8 ? "unsigned-integer" : "signed-integer") + " -b " +
                                std::to_string(bits) + " -c " + std::to_string(channels) + " -L " + in +
                                " " + wav + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Splices extra chunks into a written WAV: a LIST of odd size with its pad
// byte after "fmt ", an odd chunk without a pad byte before "data", and a
// LIST after the data.
std::vector<uint8_t> WithExtraChunks(const std::vector<uint8_t>& wav) {
    // Copies the 12-byte RIFF header unchanged; its size field is rewritten at the end, once the
    // new length is known.
    std::vector<uint8_t> out(wav.begin(), wav.begin() + 12);
    // The size field always holds the unpadded body length; `pad` only decides whether a zero byte
    // follows an odd body.
    const auto chunk = [&](const char* id, const std::vector<uint8_t>& body, bool pad) {
        out.insert(out.end(), id, id + 4);
        put_le32(out, static_cast<uint32_t>(body.size()));
        out.insert(out.end(), body.begin(), body.end());
        if (pad && body.size() % 2) out.push_back(0);
    };
    // A 19-byte LIST body (4 + 4 + 4 + 7), so it is odd and gets a pad byte; its ISFT subchunk
    // declares the 7 bytes that follow it.
    const std::vector<uint8_t> info{'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T', 7, 0, 0, 0, 's', 'o', 'x', ' ', '1', '4', 0};
    size_t at = 12;
    // Walks the chunks of the sox file and stops at any tail too short for an 8-byte chunk header.
    while (at + 8 <= wav.size()) {
        const char* id = reinterpret_cast<const char*>(wav.data() + at);
        const uint32_t size = Le32(wav.data() + at + 4);
        // The padded length is used to step past each chunk: a 5-byte body takes 8 + 6 bytes.
        const uint32_t padded = size + size % 2;
        std::vector<uint8_t> body(wav.begin() + at + 8, wav.begin() + at + 8 + size);
        // The 3-byte junk body gets no pad byte, so "data" starts at an odd offset; the test still
        // expects every frame to be found.
        if (std::memcmp(id, "data", 4) == 0) chunk("junk", {1, 2, 3}, false);
        chunk(std::string(id, 4).c_str(), body, true);
        if (std::memcmp(id, "fmt ", 4) == 0) chunk("LIST", info, true);
        at += 8 + padded;
    }
    // Adds a trailing LIST so that bytes after the data chunk are present but are not audio.
    chunk("LIST", {'a', 'd', 't', 'l'}, true);
    // The RIFF size counts everything after the "RIFF" id and the size field itself.
    const auto riff = static_cast<uint32_t>(out.size() - 8);
    std::memcpy(out.data() + 4, &riff, 4);
    return out;
}

// Needs a prepared reader, because OutputBlockAlign sizes the buffer; it reads `step` frames at a
// time until Read returns 0 and keeps only the n frames each read returned.
std::vector<uint8_t> ReadAllFrames(TWaveReader& reader, uint32_t step) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> buffer(size_t{step} * reader.OutputBlockAlign());
    while (uint32_t n = reader.Read(buffer.data(), step))
        out.insert(out.end(), buffer.begin(), buffer.begin() + size_t{n} * reader.OutputBlockAlign());
    return out;
}

struct SoxCase {
    int rate;
    int channels;
    int bits;
};

// Lets gtest print a case as its three numbers instead of raw bytes.
void PrintTo(const SoxCase& c, std::ostream* os) {
    *os << c.rate << " Hz, " << c.channels << " channels, " << c.bits << " bits";
}

class SoxWavFiles : public testing::TestWithParam<SoxCase> {};

TEST_P(SoxWavFiles, ReadBackSampleExactInTheirOwnFormat) {
    const SoxCase c = GetParam();
    testsig::TempDir dir;
    // 3001 frames does not divide evenly by the step: reads of 1000, 1000, 1000 and 1 frame, then
    // 0.
    const size_t frames = 3001;
    const auto raw = c.bits == 8 ? Pattern8(frames, c.channels) : Pattern16(frames, c.channels);
    const std::string plain = dir.file("plain.wav");
    SoxWav(raw, plain, c.rate, c.channels, c.bits, dir);
    const std::string extra = dir.file("extra.wav");
    // The copy with spliced chunks must give the same values and bytes as the plain file.
    testsig::write_bytes(extra, WithExtraChunks(testsig::read_bytes(plain)));

    for (const std::string& path : {plain, extra}) {
        SCOPED_TRACE(path);
        TWaveReader reader;
        ASSERT_TRUE(reader.OpenNative(path.c_str())) << reader.ErrorText();
        EXPECT_EQ(reader.Kind(), afWave);
        EXPECT_EQ(reader.FileRate(), static_cast<uint32_t>(c.rate));
        EXPECT_EQ(reader.FileChannels(), c.channels);
        EXPECT_EQ(reader.FileBits(), c.bits);
        EXPECT_EQ(reader.Frames(), frames);
        EXPECT_EQ(reader.OutputLength(), frames);
        // For example, 6 channels of 8 bits or 3 channels of 16 bits both give 6 bytes per frame.
        EXPECT_EQ(reader.OutputBlockAlign(), static_cast<uint32_t>(c.channels * c.bits / 8));
        // More than two channels come in the extensible format.
        EXPECT_EQ(reader.WaveFile()->IsCompressed(), c.channels > 2);
        EXPECT_EQ(ReadAllFrames(reader, 1000), raw);
        // After the seek, the tail must start at byte 1234 × block align, which is 4936 for 16-bit
        // stereo; 1767 frames remain, read as 22 steps of 77 and then 73.
        ASSERT_TRUE(reader.Seek(1234));
        const auto tail = ReadAllFrames(reader, 77);
        EXPECT_EQ(tail, std::vector<uint8_t>(raw.begin() + 1234 * reader.OutputBlockAlign(), raw.end()));
    }
}

// Covers 8 and 16 bits, 1 to 6 channels, and rates from 8000 to 96000 Hz.
INSTANTIATE_TEST_SUITE_P(Formats, SoxWavFiles,
                         testing::Values(SoxCase{8000, 1, 8}, SoxCase{8000, 1, 16}, SoxCase{11025, 2, 8},
                                         SoxCase{22050, 1, 16}, SoxCase{44100, 2, 16}, SoxCase{48000, 3, 16},
                                         SoxCase{96000, 2, 16}, SoxCase{32000, 6, 8}, SoxCase{96000, 4, 16}),
                         [](const testing::TestParamInfo<SoxCase>& info) {
                             // Parameter names must be identifiers, so the case becomes, for
                             // example, "44100_2_16".
                             return std::to_string(info.param.rate) + "_" + std::to_string(info.param.channels) +
                                    "_" + std::to_string(info.param.bits);
                         });

// The analysis format from sox-written files, against the averaging the
// chain is to do: groups of g frames of C channels summed in int32, then a
// shift for 2, 4 and 8 samples and a truncating division otherwise.
TEST(WaveReader, ConvertsToTheAnalysisFormatAsTheAveragingRuleSays) {
    struct Case {
        int rate;
        int channels;
        int bits;
    };
    // 66150 Hz is three times 22050, so three frames of three channels give groups of 9 samples,
    // which need the division instead of a shift.
    for (const Case c : {Case{44100, 2, 16}, Case{44100, 1, 16}, Case{66150, 3, 16}, Case{22050, 2, 8}}) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz " + std::to_string(c.channels) + " ch " + std::to_string(c.bits));
        testsig::TempDir dir;
        const size_t frames = 2000;
        const auto raw = c.bits == 8 ? Pattern8(frames, c.channels) : Pattern16(frames, c.channels);
        const std::string path = dir.file("in.wav");
        SoxWav(raw, path, c.rate, c.channels, c.bits, dir);

        std::vector<int32_t> samples;
        // An unsigned 8-bit byte is centred and scaled to 16 bits: 0 gives -32768, 128 gives 0,
        // and 255 gives 32512.
        for (size_t i = 0; i < raw.size() / (c.bits / 8); ++i)
            samples.push_back(c.bits == 8 ? (int32_t{raw[i]} - 128) * 256
                                          : static_cast<int16_t>(Le16(raw.data() + 2 * i)));
        // n is the number of samples averaged into one output sample: 44100 Hz stereo gives 2 × 2
        // = 4, and 44100 Hz mono gives 2.
        const size_t n = static_cast<size_t>(c.channels) * (c.rate / 22050);
        std::vector<uint8_t> expected;
        // A trailing part group is dropped: 2000 frames × 3 channels = 6000 samples make 666
        // groups of 9, and 6 samples are left over.
        for (size_t g = 0; g + n <= samples.size(); g += n) {
            int32_t sum = 0;
            for (size_t k = 0; k < n; ++k) sum += samples[g + k];
            // A shift rounds down and a division truncates toward zero, so the two differ for
            // negative sums: -5 >> 1 is -3, while -5 / 2 is -2.
            const int32_t mean = n == 2 ? sum >> 1 : n == 4 ? sum >> 2 : n == 8 ? sum >> 3
                                 : n == 1 ? sum : sum / static_cast<int32_t>(n);
            put_le16(expected, static_cast<uint16_t>(mean));
        }

        TWaveReader reader;
        // Open identifies and prepares in one call; the output here is 22050 Hz, mono, 16-bit.
        ASSERT_TRUE(reader.Open(path.c_str(), 22050, 1, 16)) << reader.ErrorText();
        EXPECT_EQ(reader.OutputLength(), expected.size() / 2);
        // 22050 frames × 1 channel × 2 bytes.
        EXPECT_EQ(reader.OutputBytesPerSecond(), 44100u);
        // 333 does not divide the output lengths, so the last read is a part read; 44100 Hz stereo
        // gives 1000 output frames.
        EXPECT_EQ(ReadAllFrames(reader, 333), expected);
    }
}

TEST(WaveReader, WrittenFilesRoundTripAndSoxAgrees) {
    testsig::TempDir dir;
    const std::string path = dir.file("written.wav");
    const auto raw = Pattern16(4410, 2);
    TWaveFileWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str(), 44100, 2, 16));
    // 4410 frames × 2 channels × 2 bytes = 17640 bytes, all accepted by Write.
    ASSERT_EQ(writer.Write(raw.data(), static_cast<uint32_t>(raw.size())), raw.size());
    writer.Close();

    TWaveReader reader;
    ASSERT_TRUE(reader.OpenNative(path.c_str())) << reader.ErrorText();
    // The file must be the 17640 data bytes plus 46 bytes of headers.
    EXPECT_EQ(reader.FileSize(), 46u + raw.size());
    EXPECT_EQ(reader.Frames(), 4410u);
    EXPECT_EQ(ReadAllFrames(reader, 500), raw);

    const std::string back = dir.file("back.raw");
    // sox turns the file back into raw data, which has to equal what was written, so an
    // independent reader agrees with the writer.
    ASSERT_EQ(std::system(("sox " + path + " -t raw " + back + " 2>/dev/null").c_str()), 0);
    EXPECT_EQ(testsig::read_bytes(back), raw);
}

TEST(WaveReader, ExtensionsPickTheKindWhateverTheirCase) {
    testsig::TempDir dir;
    const std::string wav = dir.file("tone.WaV");
    testsig::write_bytes(wav, testsig::pcm16_wav(testsig::ramp(100), 1, 8000));
    struct Case {
        std::string path;
        const char* text;
    };
    const Case cases[] = {
        {wav, nullptr},
        {dir.file("no_extension"), text::kUnknownExtension},
        {dir.file("a.wave"), text::kUnknownExtension},
        {dir.file("a.mp4"), text::kUnknownExtension},
        {dir.file("a."), text::kUnknownExtension},
        {dir.file("missing.wav"), text::kOpenFailed},
    };
    for (const Case& c : cases) {
        TWaveReader reader;
        // Only the real file, whose extension is written in mixed case, is identified.
        EXPECT_EQ(reader.Identify(c.path.c_str()), c.text == nullptr) << c.path;
        // These are const char* values, so EXPECT_EQ compares pointers: each failure must return
        // exactly that text constant.
        EXPECT_EQ(reader.ErrorText(), c.text) << c.path;
        EXPECT_EQ(reader.IsIdentified(), c.text == nullptr);
    }
    // The other known kinds, in any case: whatever else goes wrong with
    // these missing files, their extension is not unknown.
    for (const char* name : {"a.Mp3", "a.MPP", "a.mp1", "a.mP2", "a.cda", "A.CDA"}) {
        TWaveReader reader;
        EXPECT_FALSE(reader.Identify(dir.file(name).c_str()));
        EXPECT_NE(reader.ErrorText(), text::kUnknownExtension) << name;
        EXPECT_NE(reader.ErrorText(), nullptr) << name;
    }
    TWaveReader reader;
    // A null path is refused as an unknown extension.
    EXPECT_FALSE(reader.Identify(nullptr));
    EXPECT_EQ(reader.ErrorText(), text::kUnknownExtension);
}

// Users tell the failures apart by the code and show the text; each code
// has its own text, in the order of the texts.
TEST(WaveReader, EveryFailureCodeHasItsOwnText) {
    // Pairs each code with its text constant; wrNone has no text.
    const std::pair<TWaveReaderError, const char*> pairs[] = {
        {wrNone, nullptr},
        {wrAlreadyIdentified, text::kAlreadyIdentified},
        {wrNotIdentified, text::kNotIdentified},
        {wrInvalidRate, text::kInvalidRate},
        {wrInvalidChannels, text::kInvalidChannels},
        {wrInvalidBits, text::kInvalidBits},
        {wrOpenFailed, text::kOpenFailed},
        {wrNoMemory, text::kNoMemory},
        {wrUnknownExtension, text::kUnknownExtension},
        {wrBadFile, text::kBadFile},
        {wrUnsupportedFormat, text::kUnsupportedFormat},
    };
    // int{code} makes gtest print the code as a number in a failure message.
    for (const auto& [code, message] : pairs) EXPECT_EQ(WaveReaderErrorText(code), message) << int{code};

    testsig::TempDir dir;
    const std::string bad = dir.file("bad.wav");
    // A 4-byte file that holds nothing but the RIFF id.
    testsig::write_bytes(bad, {'R', 'I', 'F', 'F'});
    const struct {
        std::string path;
        TWaveReaderError code;
    } cases[] = {
        {dir.file("a.mp4"), wrUnknownExtension},
        {dir.file("missing.wav"), wrOpenFailed},
        {dir.file("missing.mp3"), wrOpenFailed},
        {bad, wrBadFile},
    };
    // Both the code and its text are checked for each case, so the code and the text come from the
    // same failure.
    for (const auto& c : cases) {
        TWaveReader reader;
        EXPECT_FALSE(reader.Identify(c.path.c_str()));
        EXPECT_EQ(reader.ErrorCode(), c.code) << c.path;
        EXPECT_EQ(reader.ErrorText(), WaveReaderErrorText(c.code)) << c.path;
    }
}

TEST(WaveReader, HostileHeadersGiveTheirTexts) {
    const auto fmt = testsig::pcm_format(1, 8000, 16);
    std::vector<uint8_t> hugeData = riff_wave({{"fmt ", fmt}, {"data", std::vector<uint8_t>(10)}});
    // With a 16-byte fmt body, the data chunk's size field sits at byte 40; the 5 frames expected
    // below come from the 10 bytes actually present.
    std::memset(hugeData.data() + 40, 0xFF, 4);  // data size 0xFFFFFFFF
    std::vector<uint8_t> hugeFmt = riff_wave({{"fmt ", fmt}, {"data", {1, 2}}});
    // Byte 16 is the size field of the fmt chunk.
    std::memset(hugeFmt.data() + 16, 0xFF, 4);  // fmt size 0xFFFFFFFF swallows the rest
    std::vector<uint8_t> hugeRiff = riff_wave({{"fmt ", fmt}, {"data", {1, 2}}}, 0xFFFFFFFF);
    auto truncated = riff_wave({{"fmt ", fmt}, {"data", std::vector<uint8_t>(100)}});
    // After this, the RIFF size field no longer matches the file and is rewritten below.
    std::vector<uint8_t> manyChunks = riff_wave({{"fmt ", fmt}});
    // 20000 empty junk chunks of 8 bytes each lie before the data chunk, so every one of them has
    // to be walked past.
    for (int i = 0; i < 20000; ++i) manyChunks.insert(manyChunks.end(), {'j', 'u', 'n', 'k', 0, 0, 0, 0});
    manyChunks.insert(manyChunks.end(), {'d', 'a', 't', 'a', 2, 0, 0, 0, 5, 6});
    const uint32_t manySize = static_cast<uint32_t>(manyChunks.size() - 8);
    std::memcpy(manyChunks.data() + 4, &manySize, 4);

    struct Case {
        const char* name;
        std::vector<uint8_t> image;
        const char* identify;  // null: identified
        uint32_t frames;
    };
    const std::vector<Case> cases = {
        {"empty", {}, text::kBadFile, 0},
        {"garbage", std::vector<uint8_t>(1000, 0x5A), text::kBadFile, 0},
        {"RIFF only", {'R', 'I', 'F', 'F'}, text::kBadFile, 0},
        {"header cut inside fmt", std::vector<uint8_t>(truncated.begin(), truncated.begin() + 30), text::kBadFile, 0},
        {"header cut before data", std::vector<uint8_t>(truncated.begin(), truncated.begin() + 38), text::kBadFile, 0},
        {"data cut", std::vector<uint8_t>(truncated.begin(), truncated.begin() + 64), nullptr, 10},
        {"0-byte data", riff_wave({{"fmt ", fmt}, {"data", {}}}), nullptr, 0},
        {"huge data size", hugeData, nullptr, 5},
        {"huge fmt size", hugeFmt, text::kBadFile, 0},
        {"huge RIFF size", hugeRiff, nullptr, 1},
        {"many chunks", manyChunks, nullptr, 1},
        {"24-bit", riff_wave({{"fmt ", testsig::pcm_format(2, 8000, 24)}, {"data", {1, 2, 3}}}), text::kBadFile, 0},
    };
    testsig::TempDir dir;
    const std::string path = dir.file("hostile.wav");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsig::write_bytes(path, c.image);
        TWaveReader reader;
        ASSERT_EQ(reader.Identify(path.c_str()), c.identify == nullptr);
        EXPECT_EQ(reader.ErrorText(), c.identify);
        if (c.identify) continue;
        EXPECT_EQ(reader.Frames(), c.frames);
        // Every identified case must also prepare, converting the 8000 Hz mono header to 22050 Hz.
        ASSERT_TRUE(reader.Prepare(22050, 1, 16)) << reader.ErrorText();
        // 176400 bytes, twice the 88200 bytes a read of 44100 two-byte frames fills.
        std::vector<uint8_t> out(4 * 44100);
        uint32_t total = 0;
        while (uint32_t n = reader.Read(out.data(), 44100)) total += n;
        // However damaged the header, the frames read must add up to the length the reader
        // reported.
        EXPECT_EQ(total, reader.OutputLength());
    }
}

TEST(WaveReader, UndecodableDataIsIdentifiedButNotPrepared) {
    // Fields in order: tag, 1 channel, 8000 Hz, 4096 bytes per second, block align 256, 4 bits.
    std::vector<uint8_t> unknown;  // a compressed format that no codec decodes
    put_le16(unknown, 0x7FFF);
    put_le16(unknown, 1);
    put_le32(unknown, 8000);
    put_le32(unknown, 4096);
    put_le16(unknown, 256);
    put_le16(unknown, 4);
    testsig::TempDir dir;
    const std::string path = dir.file("unknown.wav");
    testsig::write_bytes(path, riff_wave({{"fmt ", unknown}, {"data", std::vector<uint8_t>(512)}}));
    TWaveReader reader;
    ASSERT_TRUE(reader.Identify(path.c_str()));
    EXPECT_EQ(reader.FileBits(), 4);
    // The frame count comes from the byte rate: 512 bytes / 4096 bytes per second × 8000 Hz =
    // 1000, not 512 × 8 / 4 = 1024.
    EXPECT_EQ(reader.Frames(), 1000u);
    // No codec takes this tag, so the file is not reported as compressed.
    EXPECT_FALSE(reader.WaveFile()->IsCompressed());
    // A failed Prepare does not undo the identification.
    EXPECT_FALSE(reader.Prepare(22050, 1, 16));
    EXPECT_EQ(reader.ErrorText(), text::kUnsupportedFormat);
    EXPECT_TRUE(reader.IsIdentified());
}

// A header claiming a rate no recording has (below 2000 Hz) is identified
// at that rate and refused by Prepare before anything is decoded, PCM and
// compressed alike; 2000 Hz is read.
TEST(WaveReader, RefusesARateNoRecordingHas) {
    testsig::TempDir dir;
    const std::string path = dir.file("rate.wav");
    // Tag 1 is PCM, and tag 6 is a compressed tag that the test expects to be decoded at 2000 Hz.
    for (uint16_t tag : {uint16_t{1}, uint16_t{6}}) {
        for (uint32_t rate : {1u, 3u, 1999u, 2000u}) {
            SCOPED_TRACE(testing::Message() << "tag " << tag << " rate " << rate);
            testsig::write_bytes(path, testsig::wav_at_rate(rate, tag));
            TWaveReader reader;
            ASSERT_TRUE(reader.Identify(path.c_str()));
            EXPECT_EQ(reader.FileRate(), rate);
            const bool read = reader.Prepare(22050, 1, 16);
            EXPECT_EQ(read, rate == 2000u);
            if (!read) {
                EXPECT_EQ(reader.ErrorText(), text::kUnsupportedFormat);
                EXPECT_TRUE(reader.IsIdentified());
                continue;
            }
            EXPECT_EQ(reader.WaveFile()->IsCompressed(), tag != 1);
            std::vector<int16_t> out(1000);
            // At 2000 Hz the file must yield more than 300 of the 1000 requested output frames.
            EXPECT_GT(reader.Read(out.data(), 1000), 300u);
        }
    }
}

// Fields in order: the fake codec's tag, 1 channel, 22050 Hz, 22050 bytes per second, block align
// 64, 8 bits; one byte per frame makes the frame count equal the byte count.
std::vector<uint8_t> FakeCompressedWav(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> fmt;
    put_le16(fmt, kFakeAcmTag);
    put_le16(fmt, 1);
    put_le32(fmt, 22050);
    put_le32(fmt, 22050);
    put_le16(fmt, 64);
    put_le16(fmt, 8);
    return riff_wave({{"fmt ", fmt}, {"data", data}});
}

TEST(WaveReader, CompressedDataIsReadThroughTheCompressionManager) {
    // ScopedAcmCodec installs the fake codec for this test only.
    ScopedAcmCodec codec(std::make_unique<FakeAcmCodec>(FakeAcmOptions{.consumeOneBlock = true}));
    testsig::TempDir dir;
    const std::string path = dir.file("fake.wav");
    std::vector<uint8_t> data(50000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 11);
    testsig::write_bytes(path, FakeCompressedWav(data));
    TWaveReader reader;
    ASSERT_TRUE(reader.OpenNative(path.c_str())) << reader.ErrorText();
    EXPECT_TRUE(reader.WaveFile()->IsCompressed());
    // The fmt chunk says 8 bits, but the reader reports the 16 bits the codec decodes to.
    EXPECT_EQ(reader.FileBits(), 16);
    std::vector<uint8_t> expected;
    // Each stored byte b must read back as the 16-bit sample (b − 128) × 256.
    for (uint8_t b : data) put_le16(expected, static_cast<uint16_t>((b - 128) * 256));
    EXPECT_EQ(ReadAllFrames(reader, 4321), expected);
    ASSERT_TRUE(reader.Seek(100));
    ASSERT_TRUE(reader.Seek(49999));
    // There are 50000 frames: 49999 is the last one, and seeking to 50000 fails.
    ASSERT_FALSE(reader.Seek(50000));
    ASSERT_TRUE(reader.Seek(25000));
    // Frame 25000 starts at byte 50000 of the 16-bit mono output.
    EXPECT_EQ(ReadAllFrames(reader, 999), std::vector<uint8_t>(expected.begin() + 50000, expected.end()));
}

TEST(WaveReader, AConversionThatCannotBeOpenedFailsPrepare) {
    // The fake codec refuses to open a conversion, so identification works but every Prepare
    // fails.
    ScopedAcmCodec codec(std::make_unique<FakeAcmCodec>(FakeAcmOptions{.openFails = true}));
    testsig::TempDir dir;
    const std::string path = dir.file("busy.wav");
    testsig::write_bytes(path, FakeCompressedWav(std::vector<uint8_t>(1000, 7)));
    TWaveReader reader;
    ASSERT_TRUE(reader.Identify(path.c_str()));
    EXPECT_TRUE(reader.WaveFile()->IsCompressed());
    EXPECT_FALSE(reader.Prepare(22050, 1, 16));
    EXPECT_EQ(reader.ErrorText(), text::kUnsupportedFormat);
    EXPECT_FALSE(reader.IsPrepared());
    // PrepareNative fails the same way as Prepare.
    EXPECT_FALSE(reader.PrepareNative());
    EXPECT_EQ(reader.ErrorText(), text::kUnsupportedFormat);
}

class PreparedReader : public testing::Test {
protected:
    void SetUp() override {
        path_ = dir_.file("ramp.wav");
        // A 1000-sample ramp at 22050 Hz mono, opened in its own format, so sample i reads back as
        // i.
        testsig::write_bytes(path_, testsig::pcm16_wav(testsig::ramp(1000), 1, 22050));
        ASSERT_TRUE(reader_.Open(path_.c_str(), 22050, 1, 16));
    }
    testsig::TempDir dir_;
    std::string path_;
    TWaveReader reader_;
};

TEST_F(PreparedReader, PrepareChecksTheOutputFormatAndKeepsTheFileIdentified) {
    struct Case {
        uint32_t rate;
        uint16_t channels;
        uint16_t bits;
        const char* text;
    };
    // The first case has all three values invalid and reports the rate, so the checks run rate,
    // then channels, then bits; 0 and 24 bits are refused.
    for (const Case& c : {Case{0, 0, 24, text::kInvalidRate}, Case{8000, 0, 24, text::kInvalidChannels},
                          Case{8000, 1, 24, text::kInvalidBits}, Case{8000, 1, 0, text::kInvalidBits}}) {
        EXPECT_FALSE(reader_.Prepare(c.rate, c.channels, c.bits));
        EXPECT_EQ(reader_.ErrorText(), c.text);
        EXPECT_FALSE(reader_.IsPrepared());
        EXPECT_TRUE(reader_.IsIdentified());
        // After a failed Prepare, the output fields read 0.
        EXPECT_EQ(reader_.OutputRate(), 0u);
        EXPECT_EQ(reader_.OutputBlockAlign(), 0u);
    }
    ASSERT_TRUE(reader_.Prepare(11025, 2, 32));
    EXPECT_EQ(reader_.ErrorCode(), wrNone);
    EXPECT_EQ(reader_.ErrorText(), nullptr);
    // 2 channels × 4 bytes = 8; 11025 × 8 = 88200 bytes per second; 1000 frames at half the rate
    // give 500 frames.
    EXPECT_EQ(reader_.OutputBlockAlign(), 8u);
    EXPECT_EQ(reader_.OutputBytesPerSecond(), 88200u);
    EXPECT_EQ(reader_.OutputLength(), 500u);
}

TEST_F(PreparedReader, SeekResultGatesReadsAndIsRememberedForTheSamePosition) {
    int16_t s = 0;
    ASSERT_TRUE(reader_.Seek(10));
    ASSERT_EQ(reader_.Read(&s, 1), 1u);
    EXPECT_EQ(s, 10);
    EXPECT_EQ(reader_.Position(), 11u);
    // A seek past the end fails, turns off reads, and still sets the position to 5000.
    EXPECT_FALSE(reader_.Seek(5000));
    EXPECT_FALSE(reader_.ReadEnabled());
    EXPECT_EQ(reader_.Position(), 5000u);
    EXPECT_EQ(reader_.Read(&s, 1), 0u);
    EXPECT_FALSE(reader_.Seek(5000));  // the same position: the stored result
    ASSERT_TRUE(reader_.Seek(999));
    ASSERT_EQ(reader_.Read(&s, 1), 1u);
    EXPECT_EQ(s, 999);
    // Seeking exactly to the end, frame 1000, succeeds, but a read there returns 0 frames.
    EXPECT_TRUE(reader_.Seek(1000));
    EXPECT_EQ(reader_.Read(&s, 1), 0u);
}

TEST_F(PreparedReader, LifecycleOfIdentifyPrepareUnprepareClose) {
    // A second Identify fails and leaves the prepared state as it was.
    EXPECT_FALSE(reader_.Identify(path_.c_str()));
    EXPECT_EQ(reader_.ErrorText(), text::kAlreadyIdentified);
    EXPECT_TRUE(reader_.IsPrepared());

    // Unprepare drops the output format and keeps the file identified, so PrepareNative below
    // works with no new Identify.
    reader_.Unprepare();
    int16_t s;
    EXPECT_EQ(reader_.Read(&s, 1), 0u);
    EXPECT_FALSE(reader_.Seek(3));
    EXPECT_TRUE(reader_.IsIdentified());
    EXPECT_EQ(reader_.OutputLength(), 0u);
    ASSERT_TRUE(reader_.PrepareNative());
    EXPECT_EQ(reader_.OutputLength(), 1000u);

    // Close clears the identification along with the kind, the WAV object and the file rate, so
    // both Prepare calls then fail with the not-identified text.
    reader_.Close();
    EXPECT_FALSE(reader_.IsIdentified());
    EXPECT_EQ(reader_.Kind(), afNone);
    EXPECT_EQ(reader_.WaveFile(), nullptr);
    EXPECT_EQ(reader_.FileRate(), 0u);
    EXPECT_FALSE(reader_.Prepare(22050, 1, 16));
    EXPECT_EQ(reader_.ErrorText(), text::kNotIdentified);
    EXPECT_FALSE(reader_.PrepareNative());
    EXPECT_EQ(reader_.ErrorText(), text::kNotIdentified);

    ASSERT_TRUE(reader_.OpenNative(path_.c_str()));
    // Open is expected to succeed on a reader that OpenNative has already opened, switching it to
    // 8000 Hz, mono, 8-bit.
    ASSERT_TRUE(reader_.Open(path_.c_str(), 8000, 1, 8));
    EXPECT_EQ(reader_.OutputRate(), 8000u);
}

}  // namespace
