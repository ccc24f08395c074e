// The probe of an MPEG audio file (or of the data chunk of a WAV file that
// holds MPEG audio): opens the file, indexes its frames and reports rate,
// channels and length. The stream over it (CreateMpegStream) borrows the
// frame index, so the file object outlives the stream.
#pragma once

#include <cstdint>
#include <memory>

#include "audio/header_mpeg.h"
#include "platform/file/file.h"

class TFileMPEG {
public:
    // The window of `length` bytes from `start` (length 0: to the end of the
    // file). Never throws; a file that cannot be opened leaves IsOpen() false.
    TFileMPEG(const char* path, uint32_t start, uint32_t length);
    // The same over an already opened file (null: not open).
    TFileMPEG(std::unique_ptr<IFile> file, uint32_t start, uint32_t length);
    TFileMPEG(const TFileMPEG&) = delete;
    TFileMPEG& operator=(const TFileMPEG&) = delete;

    bool IsOpen() const { return header_ != nullptr; }
    // No frame was found.
    bool IsEmpty() const { return frameCount_ == 0; }

    uint32_t FileSize() const { return fileSize_; }
    uint32_t FrameCount() const { return frameCount_; }
    // Samples per channel of all frames, less the encoder's delay and
    // padding where its header frame gives them.
    uint32_t Samples() const { return samples_; }
    uint8_t Version() const { return version_; }
    const char* VersionText() const { return versionText_; }
    uint32_t Rate() const { return rate_; }
    uint16_t Channels() const { return channels_; }

    // Null when the file is not open.
    THeaderMPEG* Header() { return header_.get(); }

private:
    void Take(std::unique_ptr<IFile> file, uint32_t start, uint32_t length);

    uint32_t fileSize_ = 0;
    uint32_t frameCount_ = 0;
    uint32_t samples_ = 0;
    uint8_t version_ = 0;
    const char* versionText_ = nullptr;
    uint32_t rate_ = 0;
    uint16_t channels_ = 0;
    std::unique_ptr<THeaderMPEG> header_;
};
