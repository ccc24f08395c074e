// Readers that group the samples of an ILongStream into interleaved frames.
// They read straight into the caller's buffer and own their source. A
// trailing partial frame at the end of the data is consumed but not counted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/sample_stream.h"

class TMonoReader final : public ISampleStream {
public:
    explicit TMonoReader(std::unique_ptr<ILongStream> source);
    bool Seek(uint32_t frame) override;
    uint32_t GetLength() override;
    uint32_t Read(int32_t* buffer, uint32_t frames) override;
    std::string Describe() const override;

private:
    std::unique_ptr<ILongStream> source_;
};

class TStereoReader final : public ISampleStream {
public:
    explicit TStereoReader(std::unique_ptr<ILongStream> source);
    bool Seek(uint32_t frame) override;
    uint32_t GetLength() override;
    uint32_t Read(int32_t* buffer, uint32_t frames) override;
    std::string Describe() const override;

private:
    std::unique_ptr<ILongStream> source_;
};

class TMultiChannelReader final : public ISampleStream {
public:
    TMultiChannelReader(std::unique_ptr<ILongStream> source, uint32_t channels);
    bool Seek(uint32_t frame) override;
    uint32_t GetLength() override;
    uint32_t Read(int32_t* buffer, uint32_t frames) override;
    std::string Describe() const override;

private:
    std::unique_ptr<ILongStream> source_;
};

// 1 gives a TMonoReader, 2 a TStereoReader, any other count (at least 1) a
// TMultiChannelReader. Throws std::bad_alloc when memory runs out.
std::unique_ptr<ISampleStream> CreateChannelReader(std::unique_ptr<ILongStream> source,
                                                   uint32_t channels);
