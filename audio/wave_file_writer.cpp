/*
 * Writes a WAVE file. Open validates the format with Check, and Start writes the RIFF header, an
 * 18-byte fmt chunk and a data chunk header whose size is 0. Write appends sample bytes and counts
 * them in dataBytes_. Close seeks back to patch the RIFF and data sizes, then releases the file.
 * errorText_ holds the text of the last failure, and the destructor calls Close.
 */
#include "audio/wave_file_writer.h"

#include <algorithm>
#include <vector>

namespace text = wave_file_writer_text;

namespace {

// 38 bytes cover "WAVE" (4), the fmt header and body (8 + 18) and the data header (8).
constexpr uint32_t kRiffSizeWhenOpened = 38;
constexpr uint32_t kFormatChunkSize = 18;
constexpr uint64_t kRiffSizeOffset = 4;
// 42 bytes follow from 12 + 8 + 18 + 4: the data size field comes after the RIFF header, the fmt
// chunk and "data".
constexpr uint64_t kDataSizeOffset = 42;

std::vector<uint8_t> Le16(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
std::vector<uint8_t> Le32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

bool WriteAll(IFile& file, const std::vector<uint8_t>& bytes) {
    // A short write counts as failure.
    return file.Write(bytes.data(), bytes.size()) == bytes.size();
}

}  // namespace

TWaveFileWriter::~TWaveFileWriter() { Close(); }

bool TWaveFileWriter::Fail(const char* text) {
    errorText_ = text;
    return false;
}

bool TWaveFileWriter::Check(uint32_t samplesPerSecond, uint16_t channels, uint16_t bits) {
    // A set file_ means a file is already open.
    if (file_) return Fail(text::kAlreadyOpen);
    if (samplesPerSecond == 0) return Fail(text::kInvalidRate);
    if (channels == 0) return Fail(text::kInvalidChannels);
    if (bits != 8 && bits != 16) return Fail(text::kInvalidBits);
    // The block align must fit its 16-bit field.
    if (uint32_t{channels} * (bits / 8u) > UINT16_MAX) return Fail(text::kInvalidChannels);
    return true;
}

bool TWaveFileWriter::Open(const char* path, uint32_t samplesPerSecond, uint16_t channels, uint16_t bits) {
    // The format is checked before the file is created, so invalid parameters create nothing.
    if (!Check(samplesPerSecond, channels, bits)) return false;
    std::unique_ptr<IFile> file = CreateFileForWriting(path);
    if (!file) return Fail(text::kOpenFailed);
    return Start(std::move(file), samplesPerSecond, channels, bits);
}

bool TWaveFileWriter::Open(std::unique_ptr<IFile> file, uint32_t samplesPerSecond, uint16_t channels,
                           uint16_t bits) {
    if (!Check(samplesPerSecond, channels, bits)) return false;
    if (!file) return Fail(text::kOpenFailed);
    return Start(std::move(file), samplesPerSecond, channels, bits);
}

bool TWaveFileWriter::Start(std::unique_ptr<IFile> file, uint32_t samplesPerSecond, uint16_t channels,
                            uint16_t bits) {
    const auto blockAlign = static_cast<uint16_t>(channels * (bits / 8));
    const auto averageBytes =
        static_cast<uint32_t>(std::min<uint64_t>(uint64_t{samplesPerSecond} * blockAlign, UINT32_MAX));
    std::vector<uint8_t> format;
    for (const auto& field : {Le16(1), Le16(channels), Le32(samplesPerSecond), Le32(averageBytes),
                              Le16(blockAlign), Le16(bits), Le16(kFormatChunkSize)})
        format.insert(format.end(), field.begin(), field.end());
    const std::vector<uint8_t> headerFields[] = {
        {'R', 'I', 'F', 'F'}, Le32(kRiffSizeWhenOpened), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '},
        Le32(kFormatChunkSize), format, {'d', 'a', 't', 'a'}, Le32(0)};
    for (const auto& step : headerFields)
        if (!WriteAll(*file, step)) return Fail(text::kWriteFailed);
    errorText_ = nullptr;
    dataBytes_ = 0;
    file_ = std::move(file);
    open_ = true;
    return true;
}

uint32_t TWaveFileWriter::Write(const void* data, uint32_t bytes) {
    if (!file_) return 0;
    // dataBytes_ never exceeds kMaxDataBytes, and once it is reached every further Write returns
    // 0.
    const uint32_t room = kMaxDataBytes - dataBytes_;
    const auto written = static_cast<uint32_t>(file_->Write(data, std::min(bytes, room)));
    dataBytes_ += written;
    return written;
}

void TWaveFileWriter::Close() {
    if (file_) {
        errorText_ = nullptr;
        // The RIFF size is the data bytes plus 38, so 1000 data bytes give 1038.
        const bool riff = file_->Seek(kRiffSizeOffset) && WriteAll(*file_, Le32(dataBytes_ + kRiffSizeWhenOpened));
        const bool data = file_->Seek(kDataSizeOffset) && WriteAll(*file_, Le32(dataBytes_));
        // errorText_ was cleared first, so it reports only the failures of this Close.
        if (!riff || !data) errorText_ = text::kWriteFailed;
        // The file is released even when patching failed.
        file_.reset();
    }
    open_ = false;
}

void TWaveFileWriter::Reset() {
    Close();
    // Unlike Close, Reset also zeroes the byte count.
    dataBytes_ = 0;
}
