// The wave reader on MPEG files and on WAV files that hold MPEG audio.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/file_mpeg.h"
#include "audio/file_wav.h"
#include "audio/wave_reader.h"
#include "support/encoder_tools.h"
#include "support/mpeg_wave.h"
#include "support/temp_dir.h"

namespace {

namespace text = wave_reader_text;

// 2 seconds of the test tone encoded by lame at `rate`; empty on failure.
std::string Lame(const testsig::TempDir& dir, const std::string& name, int rate, int channels, const char* options) {
    const std::string raw = dir.file(name + ".raw");
    testsig::write_bytes(raw, testsig::le16_bytes(testsig::stereo_tone(2.0, rate, channels)));
    const std::string out = dir.file(name);
    const std::string r = std::to_string(rate / 1000.0);
    const std::string command = "lame --quiet -r -s " + r + " --resample " + r +
                                " --bitwidth 16 --signed --little-endian " + (channels == 1 ? "-m m " : "") +
                                options + " " + raw + " " + out;
    return testsig::run_quietly(command) ? out : std::string();
}

std::vector<int16_t> ReadAll(TWaveReader& reader) {
    std::vector<int16_t> samples(size_t{reader.OutputLength()} * reader.OutputChannels() + 8, 0x5A5A);
    const uint32_t got = reader.Read(samples.data(), reader.OutputLength() + 4);
    EXPECT_EQ(got, reader.OutputLength());
    samples.resize(size_t{got} * reader.OutputChannels());
    return samples;
}

class WaveReaderMpeg : public testing::Test {
protected:
    void SetUp() override {
        if (!testsig::have_tool("lame")) GTEST_SKIP() << "lame is not installed";
    }
    testsig::TempDir dir_;
};

TEST_F(WaveReaderMpeg, ExtensionsInAnyCaseOpenAsMpeg) {
    const std::string mp3 = Lame(dir_, "tone.mp3", 44100, 2, "-b 128");
    ASSERT_FALSE(mp3.empty());
    for (const char* name : {"a.Mp3", "b.MPP", "c.mp1", "d.MP2"}) {
        const std::string path = dir_.file(name);
        testsig::write_bytes(path, testsig::read_bytes(mp3));
        TWaveReader reader;
        ASSERT_TRUE(reader.Identify(path.c_str())) << name;
        EXPECT_EQ(reader.Kind(), afMPEG);
        EXPECT_EQ(reader.FileRate(), 44100u);
        EXPECT_EQ(reader.FileChannels(), 2);
        EXPECT_EQ(reader.FileBits(), 16);
        EXPECT_EQ(reader.FileSize(), testsig::read_bytes(mp3).size());
        // lame's header frame and its delay and padding are not audio: the
        // length is the two seconds lame was given.
        EXPECT_EQ(reader.Frames(), 88200u);
    }
}

// The mono mix from the stream and the stereo file's own channels mixed by
// the chain's averaging are one signal; both read to the end.
TEST_F(WaveReaderMpeg, PreparesMonoAndStereo) {
    const std::string mp3 = Lame(dir_, "tone.mp3", 44100, 2, "-b 128");
    ASSERT_FALSE(mp3.empty());
    TWaveReader reader;
    ASSERT_TRUE(reader.OpenNative(mp3.c_str()));
    EXPECT_EQ(reader.OutputChannels(), 2);
    const std::vector<int16_t> stereo = ReadAll(reader);
    ASSERT_TRUE(reader.Open(mp3.c_str(), 44100, 1, 16));
    const std::vector<int16_t> mono = ReadAll(reader);
    ASSERT_EQ(mono.size() * 2, stereo.size());
    for (size_t i = 0; i < mono.size(); ++i) ASSERT_EQ(mono[i], (stereo[2 * i] + stereo[2 * i + 1]) >> 1) << i;
    ASSERT_TRUE(reader.Open(mp3.c_str(), 22050, 1, 16));
    EXPECT_EQ(ReadAll(reader).size(), reader.OutputLength());
}

TEST_F(WaveReaderMpeg, LowRateIdentifiesButIsNotPrepared) {
    const std::string mp3 = Lame(dir_, "low.mp3", 8000, 1, "-b 8");
    ASSERT_FALSE(mp3.empty());
    TWaveReader reader;
    ASSERT_TRUE(reader.Identify(mp3.c_str()));
    EXPECT_EQ(reader.FileRate(), 8000u);
    EXPECT_FALSE(reader.PrepareNative());
    EXPECT_STREQ(reader.ErrorText(), text::kUnsupportedFormat);
    EXPECT_TRUE(reader.IsIdentified());
}

TEST_F(WaveReaderMpeg, FilesWithoutFramesAreBad) {
    const std::string garbage = dir_.file("garbage.mp3");
    std::vector<uint8_t> bytes(4000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 131 + 7);
    testsig::write_bytes(garbage, bytes);
    TWaveReader reader;
    EXPECT_FALSE(reader.Identify(garbage.c_str()));
    EXPECT_STREQ(reader.ErrorText(), text::kBadFile);
    EXPECT_FALSE(reader.Identify(dir_.file("missing.mp3").c_str()));
    EXPECT_STREQ(reader.ErrorText(), text::kOpenFailed);
    const std::string empty = dir_.file("empty.mp2");
    testsig::write_bytes(empty, {});
    EXPECT_FALSE(reader.Identify(empty.c_str()));
    EXPECT_STREQ(reader.ErrorText(), text::kBadFile);
}

// Reads a WAV that holds MPEG audio at its own format and checks it against
// the mpg123 program's decode of the same frames: whole, then after seeks.
void ExpectMpegWavLikeReference(const std::string& wav, const std::vector<int16_t>& reference, int channels,
                                TAudioFileKind kind) {
    const uint32_t frames = static_cast<uint32_t>(reference.size() / channels);
    TWaveReader reader;
    ASSERT_TRUE(reader.Identify(wav.c_str())) << reader.ErrorText();
    EXPECT_EQ(reader.Kind(), kind);
    if (kind == afWave) {
        EXPECT_TRUE(reader.WaveFile()->IsCompressed());
    }
    ASSERT_TRUE(reader.PrepareNative()) << reader.ErrorText();
    const std::vector<int16_t> got = ReadAll(reader);
    ASSERT_EQ(got.size(), reference.size());
    size_t worse = 0;
    for (size_t i = 0; i < got.size(); ++i) worse += std::abs(got[i] - reference[i]) > 1;
    EXPECT_EQ(worse, 0u);
    // Seeking back and forth gives the same samples.
    for (uint32_t frame : {frames / 2, 17u, frames - 100}) {
        ASSERT_TRUE(reader.Seek(frame));
        std::vector<int16_t> part(100 * channels);
        ASSERT_EQ(reader.Read(part.data(), 100), 100u);
        EXPECT_TRUE(std::equal(part.begin(), part.end(), got.begin() + size_t{frame} * channels)) << frame;
    }
}

struct MpegWavCase {
    int rate;
    int channels;
    const char* options;
    TAudioFileKind kind;
};

// At 44100 and 11025 Hz the MPEG frames are read as MPEG; at 8000 Hz the
// file is a compressed WAV that the compression manager's MPEG codec decodes.
const MpegWavCase kMpegWavCases[] = {
    {44100, 2, "-t -b 128", afMPEG}, {8000, 1, "-t -b 16", afWave}, {11025, 2, "-t -b 32", afMPEG}};

// A WAV of tag 0x55 built here around lame's frames.
TEST_F(WaveReaderMpeg, MpegInsideWav) {
    if (!testsig::have_tool("mpg123")) GTEST_SKIP() << "mpg123 is not installed";
    for (const MpegWavCase& c : kMpegWavCases) {
        SCOPED_TRACE(c.rate);
        const std::string mp3 = Lame(dir_, "in.mp3", c.rate, c.channels, c.options);
        ASSERT_FALSE(mp3.empty());
        const std::vector<int16_t> reference = testsig::mpg123_decode(mp3);
        const uint32_t frames = static_cast<uint32_t>(reference.size() / c.channels);
        const std::string wav = dir_.file("in.wav");
        testsig::write_bytes(wav, testsig::mpeg_layer3_wav(testsig::read_bytes(mp3), c.channels, c.rate, frames));
        ExpectMpegWavLikeReference(wav, reference, c.channels, c.kind);
    }
}

// The same frames put into a WAV by ffmpeg, an independent writer: its own
// format extra bytes, "fact" count and LIST chunk.
TEST_F(WaveReaderMpeg, MpegInsideWavWrittenByFfmpeg) {
    for (const char* tool : {"mpg123", "ffmpeg"})
        if (!testsig::have_tool(tool)) GTEST_SKIP() << tool << " is not installed";
    for (const MpegWavCase& c : kMpegWavCases) {
        SCOPED_TRACE(c.rate);
        const std::string mp3 = Lame(dir_, "in.mp3", c.rate, c.channels, c.options);
        ASSERT_FALSE(mp3.empty());
        const std::string wav = dir_.file("ffmpeg.wav");
        ASSERT_TRUE(testsig::run_quietly("ffmpeg -nostdin -y -loglevel error -i " + mp3 + " -c:a copy -f wav " + wav));
        ExpectMpegWavLikeReference(wav, testsig::mpg123_decode(mp3), c.channels, c.kind);
    }
}

// Frames that follow a WAV's data chunk belong to another chunk, and only
// those inside it are audio: a cut after frame 10, also in the middle of
// frame 10 or 20, leaves 10 or 20 frames of 1152 samples.
TEST_F(WaveReaderMpeg, TheDataChunkBoundsTheFramesOfMpegInsideWav) {
    const std::string mp3 = Lame(dir_, "in.mp3", 44100, 2, "-t -b 128");
    ASSERT_FALSE(mp3.empty());
    const std::vector<uint8_t> frames = testsig::read_bytes(mp3);
    TFileMPEG whole(mp3.c_str(), 0, 0);
    ASSERT_GT(whole.FrameCount(), 21u);
    const std::vector<uint32_t>& offsets = whole.Header()->FrameOffsets();
    struct Cut {
        uint32_t dataBytes;
        uint32_t framesKept;
    };
    for (const Cut& c : {Cut{offsets[10], 10}, Cut{offsets[10] + 200, 10}, Cut{offsets[20] + 1, 20}}) {
        SCOPED_TRACE(c.dataBytes);
        const std::vector<uint8_t> data(frames.begin(), frames.begin() + c.dataBytes);
        const std::vector<uint8_t> rest(frames.begin() + c.dataBytes, frames.end());
        const std::string wav = dir_.file("cut.wav");
        testsig::write_bytes(wav, testsig::mpeg_layer3_wav(data, 2, 44100, 0, {{"LIST", rest}}));
        TWaveReader reader;
        ASSERT_TRUE(reader.Identify(wav.c_str())) << reader.ErrorText();
        EXPECT_EQ(reader.Kind(), afMPEG);
        EXPECT_EQ(reader.Frames(), c.framesKept * 1152);
        ASSERT_TRUE(reader.PrepareNative()) << reader.ErrorText();
        EXPECT_EQ(ReadAll(reader).size(), size_t{c.framesKept} * 1152 * 2);
    }
}

// A data chunk of no bytes holds no audio, MPEG or PCM, whatever the chunk
// after it holds.
TEST_F(WaveReaderMpeg, AnEmptyDataChunkHoldsNoAudioWhateverFollowsIt) {
    const std::string mp3 = Lame(dir_, "in.mp3", 44100, 2, "-t -b 128");
    ASSERT_FALSE(mp3.empty());
    const std::vector<uint8_t> pcm = testsig::le16_bytes(testsig::stereo_tone(2.0, 44100, 2));
    struct Empty {
        const char* label;
        std::vector<uint8_t> image;
    };
    const Empty cases[] = {
        {"mpeg", testsig::mpeg_layer3_wav({}, 2, 44100, 0, {{"LIST", testsig::read_bytes(mp3)}})},
        {"pcm", testsig::riff_wave({{"fmt ", testsig::pcm_format(2, 44100, 16)}, {"data", {}}, {"LIST", pcm}})},
    };
    for (const Empty& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string wav = dir_.file("empty.wav");
        testsig::write_bytes(wav, c.image);
        TWaveReader reader;
        ASSERT_TRUE(reader.Identify(wav.c_str())) << reader.ErrorText();
        EXPECT_EQ(reader.Kind(), afWave);
        EXPECT_EQ(reader.Frames(), 0u);
        ASSERT_TRUE(reader.PrepareNative()) << reader.ErrorText();
        EXPECT_EQ(reader.OutputLength(), 0u);
    }
}

}  // namespace
