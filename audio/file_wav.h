// A RIFF/WAVE file opened for reading.
//
// The constructor walks the chunks (audio/riff_chunks.h), keeps the last
// usable "fmt " chunk and the position of the last "data" chunk, and decides
// whether the data can be read: PCM directly, anything else only when the
// compression manager offers a conversion to 8-bit or 16-bit PCM at the
// same rate, and neither below 2000 samples per second, a rate no recording
// has. Rate, channels, bits and frames describe the decoded PCM.
//
// The file object owns the file; the one stream made from it at a time by
// CreatePcmStream borrows the file and its position and must not outlive it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/audio_interfaces.h"
#include "platform/acm/acm.h"
#include "platform/file/file.h"

class TFileWAV {
public:
    // Never throws; a file that cannot be opened leaves IsOpen() false.
    explicit TFileWAV(const char* path);
    // The same over an already opened file (null: not open).
    explicit TFileWAV(std::unique_ptr<IFile> file);
    ~TFileWAV();
    TFileWAV(const TFileWAV&) = delete;
    TFileWAV& operator=(const TFileWAV&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    // No usable "fmt " and "data" pair.
    bool IsInvalid() const { return format_.empty(); }
    // True until the data proved readable.
    bool IsUndecodable() const { return undecodable_; }
    // The data is not PCM and is decoded through the compression manager.
    bool IsCompressed() const { return compressed_; }
    // Marks the data unreadable after all (a conversion that was offered
    // could not be opened).
    void SetUndecodable() { undecodable_ = true; }

    // The kept "fmt " chunk as stored (at least 20 bytes), empty when none.
    const std::vector<uint8_t>& Format() const { return format_; }
    uint16_t FormatTag() const;
    // The kept format as the compression manager takes it.
    AcmWaveFormat SourceFormat() const;

    // File size in bytes, held to the 32-bit range.
    uint32_t FileSize() const { return fileSize_; }
    uint32_t Frames() const { return frames_; }
    uint32_t Rate() const { return rate_; }
    uint16_t Channels() const { return channels_; }
    uint16_t Bits() const { return bits_; }
    uint32_t DataLength() const { return dataLength_; }
    // File offset of the sample data; 0 when there is no "data" chunk.
    uint32_t DataOffset() const { return dataOffset_; }

    IFile& File() { return *file_; }

private:
    void ReadChunks();
    void KeepFormat(uint32_t size);
    bool CheckFormat(uint32_t factFrames);
    void ProbeConversion();

    bool undecodable_ = true;
    bool compressed_ = false;
    std::vector<uint8_t> format_;
    uint32_t formatSize_ = 0;  // bytes of format_ that came from the chunk
    uint32_t fileSize_ = 0;
    uint32_t frames_ = 0;
    uint32_t rate_ = 0;
    uint16_t channels_ = 0;
    uint16_t bits_ = 0;
    std::unique_ptr<IFile> file_;
    uint32_t dataLength_ = 0;
    uint32_t dataOffset_ = 0;
};

// The decoded byte stream over the file's data: a TAudioStreamPCM for PCM,
// a TAudioStreamACM otherwise. Null when the file is not open, invalid or
// undecodable, when memory runs out, or when the conversion cannot be
// opened after all (the file is then marked undecodable).
std::unique_ptr<IAudioStream> CreatePcmStream(TFileWAV& file);
