// An IFile of any size that stores only its head: the given bytes, then
// zeros up to the size. For files larger than 4 GiB without the disk.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/file/file.h"

namespace testsig {

class SparseFile final : public IFile {
public:
    SparseFile(std::vector<uint8_t> head, uint64_t size) : head_(std::move(head)), size_(size) {}
    uint64_t Size() override { return size_; }
    bool Seek(uint64_t offset) override {
        position_ = offset;
        return true;
    }
    size_t Read(void* buffer, size_t count) override {
        if (position_ >= size_) return 0;
        const auto n = static_cast<size_t>(std::min<uint64_t>(count, size_ - position_));
        auto* out = static_cast<uint8_t*>(buffer);
        for (size_t i = 0; i < n; ++i) out[i] = position_ + i < head_.size() ? head_[position_ + i] : 0;
        position_ += n;
        return n;
    }
    size_t Write(const void*, size_t) override { return 0; }

private:
    std::vector<uint8_t> head_;
    uint64_t size_;
    uint64_t position_ = 0;
};

}  // namespace testsig
