/*
 * Keeps the file as a byte vector with one position shared by reads and writes. Seek accepts any
 * offset, and a write past the end grows the vector, zero-filling any gap.
 */
#include "support/doubles/memory_file.h"

#include <algorithm>
#include <cstring>

bool MemoryFile::Seek(uint64_t offset) {
    position_ = offset;
    return true;
}

size_t MemoryFile::Read(void* buffer, size_t count) {
    if (position_ >= bytes_.size() || count == 0) return 0;
    const uint64_t n = std::min<uint64_t>(count, bytes_.size() - position_);
    // The whole read fails rather than returning the part before the limit: with failures from 10,
    // 8 bytes at 5 give 0.
    if (position_ + n > failReadsFrom_) return 0;
    std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return static_cast<size_t>(n);
}

size_t MemoryFile::Write(const void* data, size_t count) {
    if (position_ >= capacity_) return 0;
    const uint64_t n = std::min<uint64_t>(count, capacity_ - position_);
    if (n == 0) return 0;
    const uint64_t end = position_ + n;
    if (end > bytes_.size()) bytes_.resize(static_cast<size_t>(end));
    std::memcpy(bytes_.data() + position_, data, static_cast<size_t>(n));
    position_ = end;
    return static_cast<size_t>(n);
}
