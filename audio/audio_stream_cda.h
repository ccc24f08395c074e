// The audio of one CD track as an IAudioStream: 16-bit stereo PCM at
// 44100 Hz, read from the drive that the CD library opened, 26 frames of
// 2352 bytes at a time, each read tried up to three times.
//
// A read that fails three times, or gives no frames, ends the stream: Read
// returns what it copied and then 0, until a Seek succeeds. Reads of the
// library that report more frames than asked or frames outside the buffer
// count as failed tries.
//
// Borrows the library's drive: the TFileCDA it was made from must outlive
// it. The buffer is allocated once; reading allocates nothing. One thread
// at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "audio/audio_interfaces.h"
#include "platform/cd/cd_kit.h"

class TAudioStreamCDA final : public IAudioStream {
public:
    // `length` in frames, held to what 32-bit byte counts can hold.
    TAudioStreamCDA(uint32_t start, uint32_t length);
    TAudioStreamCDA(const TAudioStreamCDA&) = delete;
    TAudioStreamCDA& operator=(const TAudioStreamCDA&) = delete;

    uint32_t GetSize() override { return size_; }
    bool Seek(uint32_t offset) override;
    uint32_t Read(void* buffer, uint32_t count) override;

private:
    // Reads the next block from `next_`; false when every try failed or no
    // frame came. On success the block's bytes lie at readAt_..endAt_.
    bool ReadBlock();

    uint32_t start_;
    uint32_t end_;
    uint32_t size_;
    std::unique_ptr<CdReadBuffer> buffer_;
    bool atEnd_;
    // Offsets into the buffer's data of the next byte to copy and of the
    // byte after the block's last.
    size_t readAt_ = 0;
    size_t endAt_ = 0;
    uint32_t next_;
};
