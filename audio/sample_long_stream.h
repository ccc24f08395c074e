// Adapters from PCM bytes to chain samples (int32 on the 16-bit scale).
//
// TLongStream__8bits reads unsigned 8-bit samples: byte b becomes
// (b - 128) x 256. TLongStream_16bits reads signed 16-bit little-endian
// samples unchanged; the last byte of an odd byte count never becomes a
// sample. Both widen in place in the caller's buffer and borrow the stream.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/audio_interfaces.h"
#include "audio/sample_stream.h"

class TLongStream__8bits final : public ILongStream {
public:
    explicit TLongStream__8bits(IAudioStream& stream) : stream_(stream) {}
    uint32_t GetLength() override;
    bool Seek(uint32_t sample) override;
    uint32_t Read(int32_t* buffer, uint32_t n) override;
    std::string Describe() const override { return "TLongStream__8bits"; }

private:
    IAudioStream& stream_;
};

class TLongStream_16bits final : public ILongStream {
public:
    explicit TLongStream_16bits(IAudioStream& stream) : stream_(stream) {}
    uint32_t GetLength() override;
    bool Seek(uint32_t sample) override;
    uint32_t Read(int32_t* buffer, uint32_t n) override;
    std::string Describe() const override { return "TLongStream_16bits"; }

private:
    IAudioStream& stream_;
};

// 8 bits give the 8-bit kind, any other value the 16-bit kind. Throws
// std::bad_alloc when memory runs out.
std::unique_ptr<ILongStream> CreateLongStream(IAudioStream& stream, uint16_t bits);
