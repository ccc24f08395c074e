// The three interfaces that carry audio between the parts of the system.
//
// IAudioStream   decoded PCM of one audio file as a flat run of bytes
//                (interleaved little-endian frames, 8-bit unsigned or
//                16-bit signed, channel 0 first).
// IAudioReader   the same audio converted to a requested rate, channel count
//                and sample width, counted in output frames.
// IWaveProcessor a consumer of PCM buffers as they are captured or decoded.
//
// Whoever makes an object deletes it through its interface. The interfaces
// carry no locks: one object is used by one thread at a time.
#pragma once

#include <cstdint>

class IAudioStream {
public:
    // Total number of decoded PCM bytes; fixed when the stream is made.
    virtual uint32_t GetSize() = 0;
    // True when the next Read starts at `offset`. After a false Seek the PCM
    // kind stands at the end; the decoding kinds refuse every Read until a
    // later Seek succeeds.
    virtual bool Seek(uint32_t offset) = 0;
    // Copies up to `count` bytes; fewer only at the end or on a failure.
    virtual uint32_t Read(void* buffer, uint32_t count) = 0;
    virtual ~IAudioStream() = default;
};

class IAudioReader {
public:
    // Length of the converted audio in output frames.
    virtual uint32_t GetLength() = 0;
    // True when the next Read starts at output frame `frame`.
    virtual bool Seek(uint32_t frame) = 0;
    // Writes up to `count` interleaved frames in the output format (8-bit
    // unsigned, 16-bit signed or 32-bit signed samples).
    virtual uint32_t Read(void* buffer, uint32_t count) = 0;
    virtual ~IAudioReader() = default;
};

class IWaveProcessor {
public:
    // One buffer in the producer's current format; the pointer is not kept.
    virtual void Process(const void* data, uint32_t bytes) = 0;
    virtual ~IWaveProcessor() = default;
};
