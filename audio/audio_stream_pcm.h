// The decoded stream of a PCM WAV file: the bytes of its "data" chunk as
// they stand. Borrows the file (and its position) of the TFileWAV.
#pragma once

#include <cstdint>

#include "audio/audio_interfaces.h"
#include "platform/file/file.h"

class TAudioStreamPCM final : public IAudioStream {
public:
    TAudioStreamPCM(IFile& file, uint32_t dataLength, uint32_t dataOffset);

    uint32_t GetSize() override { return dataLength_; }
    // Up to the data length itself; beyond it the stream stands at the end
    // and the result is false.
    bool Seek(uint32_t offset) override;
    uint32_t Read(void* buffer, uint32_t count) override;

private:
    IFile& file_;
    uint32_t dataLength_;
    uint32_t dataOffset_;
    uint32_t position_ = 0;
};
