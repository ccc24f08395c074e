// The decoded stream of a compressed WAV file: the compression manager
// decodes the "data" chunk block by block into 8-bit or 16-bit PCM.
//
// Seeking forward decodes up to the byte; seeking backwards (or after the
// stream stopped) restarts the decode from the start of the data. After a
// failed Seek or a decode that stopped, Read gives nothing until a Seek
// succeeds. GetSize is frames x block align of the PCM as the file states it;
// a codec that stops early simply ends the data sooner.
//
// Borrows the file (and its position) of the TFileWAV.
#pragma once

#include <cstdint>
#include <memory>

#include "audio/audio_interfaces.h"
#include "platform/acm/acm.h"
#include "platform/file/file.h"

class TAudioStreamACM final : public IAudioStream {
public:
    TAudioStreamACM(IFile& file, const AcmWaveFormat& format, uint32_t dataLength, uint32_t dataOffset,
                    uint32_t frames, uint32_t rate, uint16_t channels, uint16_t bits);
    ~TAudioStreamACM() override;
    TAudioStreamACM(const TAudioStreamACM&) = delete;
    TAudioStreamACM& operator=(const TAudioStreamACM&) = delete;

    uint32_t GetSize() override { return decodedSize_; }
    bool Seek(uint32_t offset) override;
    uint32_t Read(void* buffer, uint32_t count) override;

    // A conversion stream was opened; without one nothing can be read.
    bool IsOpen() const { return stream_ != nullptr; }
    // The stream could not be opened for want of memory for its buffers.
    bool OutOfMemory() const { return outOfMemory_; }

private:
    void Open(const AcmWaveFormat& format);
    void Close();
    bool DecodeBlock();
    bool DecodeForward(uint64_t target, uint64_t offset);
    void Restart();

    IFile& file_;
    uint32_t dataLength_;
    uint32_t dataOffset_;
    uint32_t sourcePosition_ = 0;
    uint32_t decodedSize_;
    AcmWaveFormat destination_;
    std::unique_ptr<AcmStream> stream_;
    uint32_t sourceBlock_ = 0;
    uint32_t destinationBlock_ = 0;
    std::unique_ptr<uint8_t[]> buffer_;
    AcmStreamHeader header_;
    bool atEnd_ = true;
    bool flushing_ = false;
    bool outOfMemory_ = false;
    // Read position and end of the decoded bytes in the destination part.
    uint32_t readPosition_ = 0;
    uint32_t endPosition_ = 0;
    // Decoded offsets of the destination part's first byte and of the byte
    // past its last.
    uint64_t bufferStart_ = 0;
    uint64_t bufferEnd_ = 0;
};
