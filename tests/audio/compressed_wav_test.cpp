// Compressed WAV files written by sox (IMA ADPCM, Microsoft ADPCM, A-law,
// mu-law) read through the wave reader exactly as sox itself decodes them,
// whole and after seeks.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "audio/file_wav.h"
#include "audio/wave_reader.h"
#include "platform/user_alert/user_alert.h"
#include "support/doubles/acm_fake_codec.h"
#include "support/encoder_tools.h"
#include "support/temp_dir.h"
#include "support/wav_image.h"

namespace {

struct SoxCase {
    const char* name;
    const char* encoding;  // sox's -e
    int bits;
    int rate;
    int channels;
};

const SoxCase kCases[] = {
    {"ima_mono", "ima-adpcm", 4, 22050, 1},  {"ima_stereo", "ima-adpcm", 4, 44100, 2},
    {"ms_mono", "ms-adpcm", 4, 8000, 1},     {"ms_stereo", "ms-adpcm", 4, 44100, 2},
    {"alaw_stereo", "a-law", 8, 8000, 2},    {"ulaw_mono", "u-law", 8, 11025, 1},
};

class SoxWav : public testing::TestWithParam<SoxCase> {};

TEST_P(SoxWav, DecodesExactlyAsSoxDoes) {
    if (!testsig::have_tool("sox")) GTEST_SKIP() << "sox is not installed";
    const SoxCase& c = GetParam();
    testsig::TempDir dir;
    const std::string raw = dir.file("in.raw");
    // 1.3 s: the data does not end on a block boundary.
    testsig::write_bytes(raw, testsig::le16_bytes(testsig::stereo_tone(1.3, c.rate, c.channels)));
    const std::string wav = dir.file(std::string(c.name) + ".wav");
    const std::string format = " -r " + std::to_string(c.rate) + " -c " + std::to_string(c.channels) + " ";
    ASSERT_TRUE(testsig::run_quietly("sox -D -t raw -e signed -b 16 -L" + format + raw + " -e " + c.encoding +
                                     " -b " + std::to_string(c.bits) + " " + wav));
    const std::string decoded = dir.file("sox.raw");
    ASSERT_TRUE(testsig::run_quietly("sox -D " + wav + " -t raw -e signed -b 16 -L " + decoded));
    const testsig::Samples reference = testsig::le16_samples(testsig::read_bytes(decoded));
    ASSERT_FALSE(reference.empty());

    TWaveReader reader;
    ASSERT_TRUE(reader.Identify(wav.c_str()));
    EXPECT_EQ(reader.Kind(), afWave);
    ASSERT_TRUE(reader.WaveFile()->IsCompressed());
    EXPECT_EQ(reader.FileBits(), 16);
    EXPECT_EQ(reader.FileChannels(), c.channels);
    ASSERT_TRUE(reader.PrepareNative()) << reader.ErrorText();
    // The file's "fact" count ends the audio; sox also plays the padding of
    // the last ADPCM block, at most one block (2036 frames in these files).
    const size_t values = size_t{reader.OutputLength()} * c.channels;
    ASSERT_LE(values, reference.size());
    ASSERT_LT(reference.size() - values, size_t{2036} * c.channels);
    testsig::Samples got(values);
    ASSERT_EQ(reader.Read(got.data(), reader.OutputLength()), reader.OutputLength());
    EXPECT_TRUE(std::equal(got.begin(), got.end(), reference.begin()));

    std::mt19937 random(static_cast<uint32_t>(c.rate));
    for (int i = 0; i < 8; ++i) {
        const uint32_t frame = random() % reader.OutputLength();
        ASSERT_TRUE(reader.Seek(frame));
        testsig::Samples part(std::min<size_t>(777, reader.OutputLength() - frame) * c.channels);
        ASSERT_EQ(reader.Read(part.data(), static_cast<uint32_t>(part.size() / c.channels)), part.size() / c.channels);
        EXPECT_TRUE(std::equal(part.begin(), part.end(), reference.begin() + size_t{frame} * c.channels)) << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, SoxWav, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SoxCase>& info) { return std::string(info.param.name); });

std::vector<std::string> alerts;
void KeepAlert(const char* text) { alerts.emplace_back(text); }

// A codec that offers a conversion and then cannot open it: the user is
// told once, through the host's hook, and the file is not prepared.
TEST(CompressedWav, ConversionThatCannotOpenAlertsTheUser) {
    FakeAcmOptions options;
    options.openFails = true;
    ScopedAcmCodec codec(std::make_unique<FakeAcmCodec>(options));
    std::vector<uint8_t> format;
    testsig::put_le16(format, kFakeAcmTag);
    testsig::put_le16(format, 1);
    testsig::put_le32(format, 8000);
    testsig::put_le32(format, 8000);
    testsig::put_le16(format, 1);
    testsig::put_le16(format, 8);
    testsig::TempDir dir;
    const std::string path = dir.file("busy.wav");
    testsig::write_bytes(path, testsig::riff_wave({{"fmt ", format}, {"data", std::vector<uint8_t>(800, 0x80)}}));

    alerts.clear();
    SetUserAlertHook(KeepAlert);
    TWaveReader reader;
    ASSERT_TRUE(reader.Identify(path.c_str()));
    EXPECT_FALSE(reader.PrepareNative());
    SetUserAlertHook(nullptr);
    EXPECT_STREQ(reader.ErrorText(), wave_reader_text::kUnsupportedFormat);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], kAcmDriverBusyAlert);
}

std::vector<uint8_t> FormatChunk(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t align, uint16_t bits,
                                 uint16_t extraSize, const std::vector<uint16_t>& extra) {
    std::vector<uint8_t> f;
    testsig::put_le16(f, tag);
    testsig::put_le16(f, channels);
    testsig::put_le32(f, rate);
    testsig::put_le32(f, rate / 2 + 1);
    testsig::put_le16(f, align);
    testsig::put_le16(f, bits);
    testsig::put_le16(f, extraSize);
    for (uint16_t v : extra) testsig::put_le16(f, v);
    return f;
}

std::vector<uint8_t> Fact(uint32_t frames) {
    std::vector<uint8_t> out;
    testsig::put_le32(out, frames);
    return out;
}

struct HostileCase {
    const char* name;
    std::vector<testsig::WavChunk> chunks;
    const char* identifyError;  // null: identified
    const char* prepareError;   // null: prepared, and then read to the end
};

// Formats a codec cannot honour are refused with the reader's texts; data
// that ends early or holds garbage reads short, never past its buffers.
TEST(CompressedWav, HostileFilesGiveTheirTextsOrReadShort) {
    std::vector<uint8_t> garbage(3000);
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 77 + (i >> 3));
    const HostileCase cases[] = {
        // The extra size promises the coefficients, the chunk ends before them.
        {"ms_coefficients_not_held", {{"fmt ", FormatChunk(2, 1, 8000, 256, 4, 32, {500, 7})}, {"data", garbage}},
         nullptr, wave_reader_text::kUnsupportedFormat},
        {"ms_coefficient_count_absurd",
         {{"fmt ", FormatChunk(2, 1, 8000, 256, 4, 8, {500, 65535, 256, 0})}, {"data", garbage}}, nullptr,
         wave_reader_text::kUnsupportedFormat},
        {"ima_block_align_absurd", {{"fmt ", FormatChunk(0x11, 2, 44100, 65535, 4, 2, {65535})}, {"data", garbage}},
         nullptr, wave_reader_text::kUnsupportedFormat},
        {"ima_samples_per_block_wrong", {{"fmt ", FormatChunk(0x11, 1, 22050, 512, 4, 2, {4})}, {"data", garbage}},
         nullptr, wave_reader_text::kUnsupportedFormat},
        {"alaw_no_channels", {{"fmt ", FormatChunk(6, 0, 8000, 1, 8, 0, {})}, {"data", garbage}},
         wave_reader_text::kBadFile, nullptr},
        // Far fewer bytes than the "fact" count says: the decode ends early.
        {"ima_short_data",
         {{"fmt ", FormatChunk(0x11, 1, 22050, 512, 4, 2, {1017})}, {"fact", Fact(1000000)},
          {"data", std::vector<uint8_t>(garbage.begin(), garbage.begin() + 1500)}},
         nullptr, nullptr},
        {"ms_garbage_blocks",
         {{"fmt ", FormatChunk(2, 2, 8000, 64, 4, 32, {52, 7, 256, 0, 512, 65280, 0, 0, 192, 64, 240, 0, 460, 65328,
                                                       392, 65304})},
          {"data", garbage}},
         nullptr, nullptr},
        // MPEG audio tag without frames: a compressed WAV whose decode finds nothing.
        {"mpeg_without_frames", {{"fmt ", FormatChunk(0x55, 2, 44100, 1, 0, 0, {})}, {"fact", Fact(44100)}, {"data", garbage}},
         nullptr, nullptr},
    };
    testsig::TempDir dir;
    for (const HostileCase& c : cases) {
        const std::string path = dir.file(std::string(c.name) + ".wav");
        testsig::write_bytes(path, testsig::riff_wave(c.chunks));
        TWaveReader reader;
        const bool identified = reader.Identify(path.c_str());
        EXPECT_EQ(identified, c.identifyError == nullptr) << c.name;
        if (!identified) {
            EXPECT_STREQ(reader.ErrorText(), c.identifyError) << c.name;
            continue;
        }
        const bool prepared = reader.Prepare(22050, 1, 16);
        EXPECT_EQ(prepared, c.prepareError == nullptr) << c.name;
        if (!prepared) {
            EXPECT_STREQ(reader.ErrorText(), c.prepareError) << c.name;
            continue;
        }
        std::vector<int16_t> buffer(4096);
        uint64_t total = 0;
        while (const uint32_t n = reader.Read(buffer.data(), 4096)) total += n;
        EXPECT_LE(total, reader.OutputLength()) << c.name;
        reader.Seek(reader.OutputLength() / 2);
        reader.Read(buffer.data(), 4096);
    }
}

}  // namespace
