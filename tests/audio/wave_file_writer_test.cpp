/*
 * Tests TWaveFileWriter: Open checks the format and writes a 46-byte header with an 18-byte fmt
 * chunk, Write appends data and adds to DataBytes, and Close seeks back to patch the RIFF and data
 * sizes. Real files in a temporary directory cover creation, replacement and failures. In-memory
 * IFile doubles reach cases a disk cannot easily produce: a size limit, data near 4 GiB, and a
 * size patch that fails. Errors are compared by pointer against the wave_file_writer_text
 * constants, and null means no error.
 */
#include "audio/wave_file_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "support/doubles/memory_file.h"
#include "support/temp_dir.h"

namespace {

namespace text = wave_file_writer_text;

// The header of 16-bit stereo at 44100 Hz after 1000 data bytes.
const std::vector<uint8_t> kStereoHeader = {
    'R', 'I', 'F', 'F', 0x0E, 0x04, 0x00, 0x00,  // 1038
    'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
    0x12, 0x00, 0x00, 0x00,                       // fmt size 18
    0x01, 0x00, 0x02, 0x00,                       // PCM, 2 channels
    0x44, 0xAC, 0x00, 0x00,                       // 44100
    0x10, 0xB1, 0x02, 0x00,                       // 176400
    0x04, 0x00, 0x10, 0x00,                       // align 4, 16 bits
    0x12, 0x00,                                   // extra size 18
    'd', 'a', 't', 'a', 0xE8, 0x03, 0x00, 0x00};  // 1000

// Mono 8-bit at 8000 Hz with no data: the RIFF size is 38 (46 − 8), the rate and the byte rate are
// both 0x1F40 = 8000 × 1 × 1, the block align is 1, and the data size is 0.
TEST(WaveFileWriter, AnEmptyFileIsTheBareHeader) {
    testsig::TempDir dir;
    const std::string path = dir.file("empty.wav");
    TWaveFileWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str(), 8000, 1, 8));
    EXPECT_TRUE(writer.IsOpen());
    writer.Close();
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(writer.ErrorText(), nullptr);
    EXPECT_EQ(testsig::read_bytes(path),
              (std::vector<uint8_t>{'R', 'I', 'F', 'F', 38, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                    18, 0, 0, 0, 1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0,
                                    1, 0, 8, 0, 18, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0}));
}

// Two writes of 999 and 1 bytes count as 1000. The file is 46 + 1000 = 1046 bytes with a RIFF size
// of 1038, and DataBytes still reads 1000 after Close.
TEST(WaveFileWriter, HeaderAndDataAreByteExact) {
    testsig::TempDir dir;
    const std::string path = dir.file("stereo.wav");
    std::vector<uint8_t> data(1000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13);
    TWaveFileWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str(), 44100, 2, 16));
    EXPECT_EQ(writer.Write(data.data(), 999), 999u);
    EXPECT_EQ(writer.Write(data.data() + 999, 1), 1u);
    EXPECT_EQ(writer.DataBytes(), 1000u);
    writer.Close();
    EXPECT_EQ(writer.DataBytes(), 1000u);
    const auto bytes = testsig::read_bytes(path);
    ASSERT_EQ(bytes.size(), 1046u);  // no pad byte either way
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 46), kStereoHeader);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 46, bytes.end()), data);
}

// The first row has both rate and channels at 0 but reports the rate, so the rate is checked
// before the channels. 24, 0 and 32 bits are refused, as are 40000 channels, and no file is left
// behind.
TEST(WaveFileWriter, OpenChecksItsArgumentsInOrderAndCreatesNoFileOnFailure) {
    struct Case {
        uint32_t rate;
        uint16_t channels;
        uint16_t bits;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, 24, text::kInvalidRate},       {8000, 0, 24, text::kInvalidChannels},
        {8000, 1, 24, text::kInvalidBits},    {8000, 1, 0, text::kInvalidBits},
        {8000, 1, 32, text::kInvalidBits},    {8000, 40000, 16, text::kInvalidChannels},
    };
    testsig::TempDir dir;
    const std::string path = dir.file("never.wav");
    for (const Case& c : cases) {
        TWaveFileWriter writer;
        EXPECT_FALSE(writer.Open(path.c_str(), c.rate, c.channels, c.bits));
        EXPECT_EQ(writer.ErrorText(), c.text);
        EXPECT_FALSE(writer.IsOpen());
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

// The failed second Open leaves the first file writable; a.wav ends with 46 + 3 = 49 bytes.
TEST(WaveFileWriter, OpenWhileOpenKeepsTheOpenFile) {
    testsig::TempDir dir;
    TWaveFileWriter writer;
    ASSERT_TRUE(writer.Open(dir.file("a.wav").c_str(), 8000, 1, 8));
    ASSERT_EQ(writer.Write("xy", 2), 2u);
    EXPECT_FALSE(writer.Open(dir.file("b.wav").c_str(), 8000, 1, 8));
    EXPECT_EQ(writer.ErrorText(), text::kAlreadyOpen);
    EXPECT_TRUE(writer.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(dir.file("b.wav")));
    EXPECT_EQ(writer.Write("z", 1), 1u);
    writer.Close();
    EXPECT_EQ(testsig::read_bytes(dir.file("a.wav")).size(), 49u);
}

// A path in a missing directory fails at creation; /dev/full opens but rejects the header write,
// so that case reports kWriteFailed instead.
TEST(WaveFileWriter, FilesThatCannotBeCreatedOrWrittenFailToOpenWithTheirTexts) {
    testsig::TempDir dir;
    TWaveFileWriter writer;
    EXPECT_FALSE(writer.Open(dir.file("no/such/dir.wav").c_str(), 8000, 1, 8));
    EXPECT_EQ(writer.ErrorText(), text::kOpenFailed);
    EXPECT_FALSE(writer.Open("/dev/full", 8000, 1, 8));
    EXPECT_EQ(writer.ErrorText(), text::kWriteFailed);
    EXPECT_FALSE(writer.IsOpen());
    // After a failed Open nothing is open, so Write accepts no bytes.
    EXPECT_EQ(writer.Write("x", 1), 0u);
}

// A 5000-byte file at the path is replaced and ends at 46 + 4 = 50 bytes. A second Close does
// nothing harmful, DataBytes survives Close, and only Reset clears it.
TEST(WaveFileWriter, ReplacesAFileAndSurvivesASecondCloseAndAReset) {
    testsig::TempDir dir;
    const std::string path = dir.file("again.wav");
    testsig::write_bytes(path, std::vector<uint8_t>(5000, 0x55));
    TWaveFileWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str(), 22050, 1, 16));
    ASSERT_EQ(writer.Write("abcd", 4), 4u);
    writer.Close();
    writer.Close();
    EXPECT_EQ(writer.DataBytes(), 4u);
    EXPECT_EQ(testsig::read_bytes(path).size(), 50u);
    writer.Reset();
    EXPECT_EQ(writer.DataBytes(), 0u);
    EXPECT_EQ(writer.Write("abcd", 4), 0u);
}

// A 50-byte limit leaves 4 bytes after the 46-byte header, so a 6-byte write reports 4. The
// shortfall appears only in the count; ErrorText stays null.
TEST(WaveFileWriter, AShortWriteIsSeenOnlyInTheCount) {
    auto file = std::make_unique<MemoryFile>();
    file->LimitSize(50);
    TWaveFileWriter writer;
    ASSERT_TRUE(writer.Open(std::move(file), 8000, 1, 8));
    EXPECT_EQ(writer.Write("abcdef", 6), 4u);
    EXPECT_EQ(writer.DataBytes(), 4u);
    writer.Close();
    EXPECT_EQ(writer.ErrorText(), nullptr);
}

// Keeps the header, counts the rest without storing it.
class HeaderOnlyFile final : public IFile {
public:
    // Bytes below offset 46 go into the caller's vector; later bytes are counted but dropped, so
    // gigabytes of data cost no memory. The first Seek, which is the writer going back to patch
    // sizes, makes every later write fail when failPatches is set.
    explicit HeaderOnlyFile(std::vector<uint8_t>* header, bool failPatches = false)
        : header_(header), failPatches_(failPatches) {}
    uint64_t Size() override { return size_; }
    bool Seek(uint64_t offset) override {
        position_ = offset;
        patching_ = true;
        return true;
    }
    size_t Read(void*, size_t) override { return 0; }
    size_t Write(const void* data, size_t count) override {
        if (patching_ && failPatches_) return 0;
        const auto* in = static_cast<const uint8_t*>(data);
        // Only the part of a write that falls below offset 46 is stored, and the vector grows to
        // fit it.
        for (size_t i = 0; i < count && position_ + i < 46; ++i) {
            if (header_->size() < position_ + i + 1) header_->resize(position_ + i + 1);
            (*header_)[position_ + i] = in[i];
        }
        // The position advances by the full count even for dropped bytes, so the patch offsets and
        // Size match a real file.
        position_ += count;
        size_ = std::max(size_, position_);
        return count;
    }

private:
    std::vector<uint8_t>* header_;
    bool failPatches_;
    bool patching_ = false;
    uint64_t position_ = 0;
    uint64_t size_ = 0;
};

// Writes 16 MiB blocks until the writer accepts none. The data stops at 0xFFFFFFD9 bytes, which
// makes the RIFF size 0xFFFFFFD9 + 38 = 0xFFFFFFFF, the largest that fits in 32 bits; bytes 4–7
// and 42–45 of the header hold the two sizes.
TEST(WaveFileWriter, DataBeyondWhatTheSizesCanHoldIsRefused) {
    std::vector<uint8_t> header;
    TWaveFileWriter writer;
    ASSERT_TRUE(writer.Open(std::make_unique<HeaderOnlyFile>(&header), 48000, 2, 16));
    const std::vector<uint8_t> block(1u << 24);
    uint64_t total = 0;
    while (uint32_t n = writer.Write(block.data(), static_cast<uint32_t>(block.size()))) total += n;
    EXPECT_EQ(total, TWaveFileWriter::kMaxDataBytes);
    EXPECT_EQ(writer.DataBytes(), 0xFFFFFFD9u);
    writer.Close();
    ASSERT_EQ(header.size(), 46u);
    EXPECT_EQ(std::vector<uint8_t>(header.begin() + 4, header.begin() + 8),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(std::vector<uint8_t>(header.begin() + 42, header.end()),
              (std::vector<uint8_t>{0xD9, 0xFF, 0xFF, 0xFF}));
}

// The header written at Open goes through because no seek has happened yet; only the size patch at
// Close fails, and the writer still ends up closed.
TEST(WaveFileWriter, AFailedSizePatchIsReportedAtClose) {
    std::vector<uint8_t> header;
    TWaveFileWriter writer;
    ASSERT_TRUE(writer.Open(std::make_unique<HeaderOnlyFile>(&header, true), 8000, 1, 8));
    writer.Close();
    EXPECT_EQ(writer.ErrorText(), text::kWriteFailed);
    EXPECT_FALSE(writer.IsOpen());
}

}  // namespace
