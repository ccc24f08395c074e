#include "app/tasks/expansion/wave_expansion_task.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kAnalysisRate = 22050;
constexpr uint16_t kAnalysisChannels = 1;
constexpr uint16_t kAnalysisBits = 16;

const char* TextOr(const char* text) { return text ? text : "Unknown Error."; }

}  // namespace

TWaveExpansionTask::TWaveExpansionTask(const hstring& sourceName, bool toAnalysisFormat)
    : TWaveExpansionTask(sourceName, toAnalysisFormat, std::make_unique<TWaveReader>()) {}

TWaveExpansionTask::TWaveExpansionTask(const hstring& sourceName, bool toAnalysisFormat,
                                       std::unique_ptr<TWaveReader> reader)
    : reader_(std::move(reader)), sourceName_(sourceName), toAnalysisFormat_(toAnalysisFormat) {}

// The writer closes its file (writing the header's sizes) before the file
// object that may still own the path is destroyed.
TWaveExpansionTask::~TWaveExpansionTask() {
    writer_.Close();
    temporaryFile_.reset();
}

void TWaveExpansionTask::Execute() {
    const bool opened = toAnalysisFormat_
                            ? reader_->Open(sourceName_.c_str(), kAnalysisRate, kAnalysisChannels, kAnalysisBits)
                            : reader_->OpenNative(sourceName_.c_str());
    if (!opened) throw TextOr(reader_->ErrorText());

    hstring drive, directory, name, extension;
    split_path(sourceName_, drive, directory, name, extension);
    temporaryFile_ = make_temp_file(hstring("w_", name.c_str()), hstring("wav"));

    if (!writer_.Open(temporaryFile_->path().c_str(), reader_->OutputRate(), reader_->OutputChannels(),
                      reader_->OutputBits()))
        throw TextOr(writer_.ErrorText());

    const uint64_t frames = reader_->OutputLength();
    const uint32_t frameBytes = reader_->OutputBlockAlign();
    // Owned, so a cancel or a failure part way frees it; sized in 64 bits.
    std::vector<uint8_t> buffer(static_cast<size_t>(uint64_t{frameBytes} * kChunkFrames));

    uint64_t remaining = frames;
    while (remaining > kChunkFrames) {
        WriteFrames(buffer.data(), reader_->Read(buffer.data(), kChunkFrames), frameBytes);
        remaining -= kChunkFrames;
        percent_.store(static_cast<int32_t>(100 - remaining * 100 / frames));
        LongTaskCheckCancel();
    }
    WriteFrames(buffer.data(), reader_->Read(buffer.data(), static_cast<uint32_t>(remaining)), frameBytes);

    reader_->Unprepare();
    writer_.Close();
    if (writer_.ErrorText()) throw writer_.ErrorText();
}

// Writes the frames a read delivered, no more; a write that takes fewer
// bytes (a full disk, the header's size limit) fails the copy.
void TWaveExpansionTask::WriteFrames(const uint8_t* data, uint32_t frames, uint32_t frameBytes) {
    uint64_t left = uint64_t{frames} * frameBytes;
    while (left > 0) {
        const auto piece = static_cast<uint32_t>(std::min<uint64_t>(left, UINT32_MAX));
        if (writer_.Write(data, piece) != piece) throw wave_file_writer_text::kWriteFailed;
        data += piece;
        left -= piece;
    }
}

void TWaveExpansionTask::Finish() {
    writer_.Close();
    reader_->Close();
    if (failed.load() && !canceled.load()) temporaryFile_.reset();
}
