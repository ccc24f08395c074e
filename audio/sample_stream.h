// The two inner interfaces of the sample conversion chain.
//
// Inside the chain every sample is an int32 on the 16-bit scale
// (-32768..32767). ILongStream delivers single samples widened from the PCM
// bytes of an IAudioStream; ISampleStream delivers interleaved frames of
// `Channels` samples, channel 0 first. Every stage owns the stage it reads
// from, except that the IAudioStream at the bottom is only borrowed.
//
// No locks: a chain is used by one thread at a time.
#pragma once

#include <cstdint>
#include <string>

// Source of samples (not frames) over a borrowed IAudioStream.
class ILongStream {
public:
    // Length in samples.
    virtual uint32_t GetLength() = 0;
    // Result of the byte stream's Seek to that sample.
    virtual bool Seek(uint32_t sample) = 0;
    // Fills `buffer` (room for n int32) with up to n samples; fewer only at
    // the end of the data or when the byte stream fails.
    virtual uint32_t Read(int32_t* buffer, uint32_t n) = 0;
    // Names this stage (tests pin the shape of built chains with it).
    virtual std::string Describe() const = 0;
    // Stages are deleted through this interface.
    virtual ~ILongStream() = default;
};

// Source of interleaved frames of int32 samples.
class ISampleStream {
public:
    explicit ISampleStream(uint32_t channels) : Channels(channels) {}
    ISampleStream(const ISampleStream&) = delete;
    ISampleStream& operator=(const ISampleStream&) = delete;
    virtual ~ISampleStream() = default;

    // True when the next Read starts at output frame `frame`.
    virtual bool Seek(uint32_t frame) = 0;
    // Length in frames.
    virtual uint32_t GetLength() = 0;
    // Fills `buffer` (room for frames x Channels int32) with up to `frames`
    // frames; fewer only at the end of the data.
    virtual uint32_t Read(int32_t* buffer, uint32_t frames) = 0;
    // This stage and every stage above it, source first, joined by " -> ".
    virtual std::string Describe() const = 0;

    // Samples per frame this stage delivers; the stage reading from it sizes
    // its own buffer from it.
    const uint32_t Channels;
};
