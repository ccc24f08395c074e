/*
 * Opens an MPEG file or takes an opened one, then builds a THeaderMPEG over the byte window and
 * copies its size, version, rate, channels, frame count and samples into fields.
 */
#include "audio/file_mpeg.h"

#include <new>

TFileMPEG::TFileMPEG(const char* path, uint32_t start, uint32_t length) {
    std::unique_ptr<IFile> file;
    try {
        file = OpenFileForReading(path);
    } catch (const std::bad_alloc&) {
        // Out of memory while opening leaves the object unopened, as a null file does.
        return;
    }
    Take(std::move(file), start, length);
}

TFileMPEG::TFileMPEG(std::unique_ptr<IFile> file, uint32_t start, uint32_t length) {
    Take(std::move(file), start, length);
}

void TFileMPEG::Take(std::unique_ptr<IFile> file, uint32_t start, uint32_t length) {
    if (!file) return;
    try {
        header_ = std::make_unique<THeaderMPEG>(std::move(file), start, length);
    } catch (const std::bad_alloc&) {
        return;
    }
    fileSize_ = header_->GetFileSize();
    version_ = header_->Version();
    versionText_ = header_->GetVersionText();
    rate_ = header_->Rate();
    channels_ = header_->Channels();
    frameCount_ = header_->FrameCount();
    samples_ = header_->SourceSamples();
}
