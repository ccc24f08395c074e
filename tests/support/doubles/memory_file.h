// An IFile held in memory: the stand-in for real files in tests and fuzz
// targets. Reads can be made to fail from a given offset and writes to stop
// at a capacity, to exercise the callers' handling of short transfers.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/file/file.h"

class MemoryFile final : public IFile {
public:
    MemoryFile() = default;
    explicit MemoryFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    uint64_t Size() override { return bytes_.size(); }
    bool Seek(uint64_t offset) override;
    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* data, size_t count) override;

    // Every read that would touch a byte at or past `offset` fails (returns 0).
    void FailReadsFrom(uint64_t offset) { failReadsFrom_ = offset; }
    // Writes stop at `bytes` bytes of file: a write that would pass it writes
    // what fits and reports that much.
    void LimitSize(uint64_t bytes) { capacity_ = bytes; }

    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    uint64_t position_ = 0;
    uint64_t failReadsFrom_ = UINT64_MAX;
    uint64_t capacity_ = UINT64_MAX;
};
