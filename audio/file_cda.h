// A CD track file: the 44-byte RIFF "CDDA" file that names one track of the
// disc in the first CD drive (extension "cda").
//
// The constructor reads the track number from the file's "fmt " chunk,
// takes a use of the CD extraction library (audio/cd_library.h), looks the
// track up in the drive's table of contents and keeps its start address
// and length in frames of 2352 bytes (588 stereo frames of 16 bits at
// 44100 Hz). Without a drive, a readable table or the track in it the file
// stays unresolved. The destructor releases the use; the last one shuts
// the library down.
//
// A stream made by CreateCdaStream reads the drive the library opened and
// must not outlive the file object it was made from. One thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/audio_interfaces.h"
#include "platform/file/file.h"

class TFileCDA {
public:
    // Never throws; a file that cannot be opened leaves IsOpen() false.
    explicit TFileCDA(const char* path);
    // The same over an already opened file (null: not open).
    explicit TFileCDA(std::unique_ptr<IFile> file);
    ~TFileCDA();
    TFileCDA(const TFileCDA&) = delete;
    TFileCDA& operator=(const TFileCDA&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    // No "fmt " chunk of at least 24 bytes.
    bool IsInvalid() const { return format_.empty(); }
    // True until the track was found in the table of contents.
    bool IsUnresolved() const { return unresolved_; }

    // The last "fmt " chunk as stored, empty when none was kept.
    const std::vector<uint8_t>& Format() const { return format_; }
    // Track number as the table of contents numbers it; 0 without a format.
    uint16_t Track() const;
    // File size in bytes, held to the 32-bit range.
    uint32_t FileSize() const { return fileSize_; }
    // Samples per channel: frames x 588.
    uint32_t Samples() const { return samples_; }
    // LBA of the track's first frame.
    uint32_t Start() const { return start_; }
    // Frames of 2352 bytes.
    uint32_t Length() const { return length_; }

private:
    void ReadChunks();
    void Resolve();

    bool unresolved_ = true;
    std::vector<uint8_t> format_;
    uint32_t fileSize_ = 0;
    uint32_t samples_ = 0;
    std::unique_ptr<IFile> file_;
    uint32_t start_ = 0;
    uint32_t length_ = 0;
    bool holdsUse_ = false;
};

// The track's audio as 16-bit stereo PCM at 44100 Hz; null when the track
// is unresolved or memory runs out.
std::unique_ptr<IAudioStream> CreateCdaStream(const TFileCDA& file);
