// Averaging readers: each output sample is the combined sum of N consecutive
// samples of an ILongStream. Over interleaved input a group of N = C x g
// samples is g whole frames of C channels, so one reader mixes down to mono
// and reduces the rate by g in one pass. Means of 2, 4 and 8 are arithmetic
// shifts (toward minus infinity); 3 and any other N divide, truncating toward
// zero. Output is mono; each reader owns its source and keeps a buffer of
// 8192 samples of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/sample_stage_buffer.h"
#include "audio/sample_stream.h"

class IAverageReader : public ISampleStream {
public:
    bool Seek(uint32_t frame) override;
    uint32_t GetLength() override;
    std::string Describe() const override;

protected:
    IAverageReader(std::unique_ptr<ILongStream> source, uint32_t n);
    virtual std::string Name() const = 0;
    // Sums groups of N samples in `Sum` and writes combine(sum) per group;
    // the end of the data inside a group drops that group.
    template <class Sum, class Combine>
    uint32_t ReadGroups(int32_t* buffer, uint32_t count, Combine combine);

    const uint32_t N;

private:
    std::unique_ptr<ILongStream> source_;
    SampleStageBuffer buffer_;
};

class TAverageReader_Avrg2 final : public IAverageReader {
public:
    explicit TAverageReader_Avrg2(std::unique_ptr<ILongStream> source)
        : IAverageReader(std::move(source), 2) {}
    uint32_t Read(int32_t* buffer, uint32_t count) override;

private:
    std::string Name() const override { return "TAverageReader_Avrg2"; }
};

class TAverageReader_Avrg3 final : public IAverageReader {
public:
    explicit TAverageReader_Avrg3(std::unique_ptr<ILongStream> source)
        : IAverageReader(std::move(source), 3) {}
    uint32_t Read(int32_t* buffer, uint32_t count) override;

private:
    std::string Name() const override { return "TAverageReader_Avrg3"; }
};

class TAverageReader_Avrg4 final : public IAverageReader {
public:
    explicit TAverageReader_Avrg4(std::unique_ptr<ILongStream> source)
        : IAverageReader(std::move(source), 4) {}
    uint32_t Read(int32_t* buffer, uint32_t count) override;

private:
    std::string Name() const override { return "TAverageReader_Avrg4"; }
};

class TAverageReader_Avrg8 final : public IAverageReader {
public:
    explicit TAverageReader_Avrg8(std::unique_ptr<ILongStream> source)
        : IAverageReader(std::move(source), 8) {}
    uint32_t Read(int32_t* buffer, uint32_t count) override;

private:
    std::string Name() const override { return "TAverageReader_Avrg8"; }
};

// Any other group size; sums are 64-bit so that no group size can overflow.
class TAverageReader_AvrgX final : public IAverageReader {
public:
    TAverageReader_AvrgX(std::unique_ptr<ILongStream> source, uint32_t n)
        : IAverageReader(std::move(source), n) {}
    uint32_t Read(int32_t* buffer, uint32_t count) override;

private:
    std::string Name() const override;
};

// 2, 3, 4 and 8 give the class of that size, any other n (at least 2) a
// TAverageReader_AvrgX. Throws std::bad_alloc when memory runs out.
std::unique_ptr<ISampleStream> CreateAverageReader(std::unique_ptr<ILongStream> source, uint32_t n);
