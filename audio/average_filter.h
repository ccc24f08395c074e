// Block-average filters: reduce the rate by an integer factor N, each output
// frame being the per-channel mean of N consecutive input frames. Means of 2,
// 4 and 8 are arithmetic shifts (toward minus infinity); 3 and any other N
// divide, truncating toward zero. No end flag: a Read after the end asks the
// upstream again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/rate_filter.h"

class IAverageFilter : public IFilter {
public:
    bool Seek(uint32_t frame) override;
    uint32_t GetLength() override;

protected:
    IAverageFilter(std::unique_ptr<ISampleStream> upstream, uint32_t n);
    // Sums groups of N frames per channel and writes combine(sum); the end
    // of the data inside a group drops that group.
    template <class Combine>
    uint32_t ReadGroups(int32_t* buffer, uint32_t count, Combine combine);

    const uint32_t N;

private:
    // 64-bit so that no factor can overflow; for factors up to 65536 the
    // result equals a 32-bit sum.
    std::vector<int64_t> sums_;
};

class TFilter_Avrg2 final : public IAverageFilter {
public:
    explicit TFilter_Avrg2(std::unique_ptr<ISampleStream> upstream)
        : IAverageFilter(std::move(upstream), 2) {}
    uint32_t Read(int32_t* buffer, uint32_t count) override;

private:
    std::string Name() const override { return "TFilter_Avrg2"; }
};

class TFilter_Avrg3 final : public IAverageFilter {
public:
    explicit TFilter_Avrg3(std::unique_ptr<ISampleStream> upstream)
        : IAverageFilter(std::move(upstream), 3) {}
    uint32_t Read(int32_t* buffer, uint32_t count) override;

private:
    std::string Name() const override { return "TFilter_Avrg3"; }
};

class TFilter_Avrg4 final : public IAverageFilter {
public:
    explicit TFilter_Avrg4(std::unique_ptr<ISampleStream> upstream)
        : IAverageFilter(std::move(upstream), 4) {}
    uint32_t Read(int32_t* buffer, uint32_t count) override;

private:
    std::string Name() const override { return "TFilter_Avrg4"; }
};

class TFilter_Avrg8 final : public IAverageFilter {
public:
    explicit TFilter_Avrg8(std::unique_ptr<ISampleStream> upstream)
        : IAverageFilter(std::move(upstream), 8) {}
    uint32_t Read(int32_t* buffer, uint32_t count) override;

private:
    std::string Name() const override { return "TFilter_Avrg8"; }
};

class TFilter_AvrgX final : public IAverageFilter {
public:
    TFilter_AvrgX(std::unique_ptr<ISampleStream> upstream, uint32_t n)
        : IAverageFilter(std::move(upstream), n) {}
    uint32_t Read(int32_t* buffer, uint32_t count) override;

private:
    std::string Name() const override;
};

// 2, 3, 4 and 8 give the class of that factor, any other n (at least 2) a
// TFilter_AvrgX. Throws std::bad_alloc when memory runs out.
std::unique_ptr<IFilter> CreateAverageFilter(std::unique_ptr<ISampleStream> upstream, uint32_t n);
