// Writes PCM audio into a new RIFF/WAVE file: a fixed 46-byte header at
// Open (an 18-byte "fmt " chunk whose extra-size field holds 18), the
// caller's sample bytes as they come, and the two size fields at Close.
//
// Failures return false and leave one of the texts below as ErrorText();
// a failed Write is seen only in its smaller count. The 32-bit sizes of the
// header bound the data: Write takes no byte beyond 4 GiB - 39 of data.
// One thread at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/file/file.h"

namespace wave_file_writer_text {
inline constexpr char kAlreadyOpen[] = "File is already opened.";
inline constexpr char kInvalidRate[] = "Invalid samples per second.";
inline constexpr char kInvalidChannels[] = "Invalid channel count.";
inline constexpr char kInvalidBits[] = "Invalid bits per sample.";
inline constexpr char kOpenFailed[] = "Could not open file.";
inline constexpr char kWriteFailed[] = "Could not write file.";
}  // namespace wave_file_writer_text

class TWaveFileWriter {
public:
    // Bytes of the header before the samples.
    static constexpr uint32_t kHeaderBytes = 46;
    // The most data bytes the header's RIFF size (data + 38) can count.
    static constexpr uint32_t kMaxDataBytes = UINT32_MAX - 38;

    TWaveFileWriter() = default;
    ~TWaveFileWriter();
    TWaveFileWriter(const TWaveFileWriter&) = delete;
    TWaveFileWriter& operator=(const TWaveFileWriter&) = delete;

    // Creates `path` anew (an existing file is replaced) and writes the header.
    bool Open(const char* path, uint32_t samplesPerSecond, uint16_t channels, uint16_t bits);
    // The same onto a file the caller created.
    bool Open(std::unique_ptr<IFile> file, uint32_t samplesPerSecond, uint16_t channels, uint16_t bits);
    // Appends sample bytes; returns how many were written (0 with no file).
    uint32_t Write(const void* data, uint32_t bytes);
    // Patches the sizes and closes the file; DataBytes() stays readable.
    void Close();
    // Close, then forget the data byte count.
    void Reset();

    bool IsOpen() const { return open_; }
    const char* ErrorText() const { return errorText_; }
    // Bytes written since Open.
    uint32_t DataBytes() const { return dataBytes_; }

private:
    bool Check(uint32_t samplesPerSecond, uint16_t channels, uint16_t bits);
    bool Start(std::unique_ptr<IFile> file, uint32_t samplesPerSecond, uint16_t channels, uint16_t bits);
    bool Fail(const char* text);

    bool open_ = false;
    const char* errorText_ = nullptr;
    uint32_t dataBytes_ = 0;
    std::unique_ptr<IFile> file_;
};
