#include "engine/hmb.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdlib>
#include <limits>
#include <sys/types.h>
#include <utility>

namespace {

// The installed allocation seam; null for the standard realloc.
std::atomic<hmb_realloc_function>& realloc_function() {
    static std::atomic<hmb_realloc_function> installed{nullptr};
    return installed;
}

void* reallocate(void* block, size_t bytes) {
    hmb_realloc_function f = realloc_function().load(std::memory_order_relaxed);
    return f ? f(block, bytes) : std::realloc(block, bytes);
}

constexpr int64_t growth_step = 4096;
constexpr int64_t largest_block = std::numeric_limits<int32_t>::max();

int64_t rounded_to_steps(int64_t bytes) { return (bytes + growth_step - 1) / growth_step * growth_step; }

// The capacity a growth to need bytes gives: need in whole steps, and at
// least twice the capacity before, so that filling a large buffer copies
// each byte a bounded number of times (a growth by one step would copy the
// whole block each time; realloc cannot always remap it). Past the largest
// block the doubling stops short; need itself is checked by the caller, who
// falls back to need in whole steps when the doubled block cannot be had.
int64_t grown_capacity(int64_t need, int64_t capacity) {
    constexpr int64_t largest_in_steps = largest_block / growth_step * growth_step;
    return std::max(rounded_to_steps(need), std::min(rounded_to_steps(2 * capacity), largest_in_steps));
}

}  // namespace

void hmb_alloc_error(int64_t n) {
    thread_local char text[64];
    std::snprintf(text, sizeof text, "Can't allocate %ld memory bytes.", static_cast<long>(n));
    throw static_cast<const char*>(text);
}

void hmb_set_realloc(hmb_realloc_function function) {
    realloc_function().store(function, std::memory_order_relaxed);
}

hmb::hmb(int32_t capacity) {
    if (capacity < 0) hmb_alloc_error(capacity);
    if (capacity == 0) return;
    buf_ = static_cast<uint8_t*>(reallocate(nullptr, static_cast<size_t>(capacity)));
    if (!buf_) hmb_alloc_error(capacity);
    capacity_ = capacity;
}

hmb::~hmb() { release(); }

hmb::hmb(hmb&& other) noexcept
    : buf_(std::exchange(other.buf_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)),
      pos_(std::exchange(other.pos_, 0)),
      size_(std::exchange(other.size_, 0)) {}

hmb& hmb::operator=(hmb&& other) noexcept {
    if (this != &other) {
        release();
        buf_ = std::exchange(other.buf_, nullptr);
        capacity_ = std::exchange(other.capacity_, 0);
        pos_ = std::exchange(other.pos_, 0);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void hmb::release() {
    std::free(buf_);
    buf_ = nullptr;
}

void hmb::reserve(int64_t n) {
    // A request no block can hold is refused before any sum below could
    // pass 64 bits (a stream that claims the largest length, say).
    if (n > largest_block) hmb_alloc_error(n);
    const int64_t need = static_cast<int64_t>(pos_) + n;
    if (need <= size_) return;
    if (need > capacity_) {
        const int64_t needed = rounded_to_steps(need);
        if (needed > largest_block) hmb_alloc_error(needed);
        int64_t grown = grown_capacity(need, capacity_);
        auto* block = static_cast<uint8_t*>(reallocate(buf_, static_cast<size_t>(grown)));
        // Short of memory for the doubling, the need alone may still fit: a
        // buffer then fills what memory there is rather than two thirds of it.
        if (!block && grown > needed) {
            grown = needed;
            block = static_cast<uint8_t*>(reallocate(buf_, static_cast<size_t>(grown)));
        }
        if (!block) hmb_alloc_error(needed);
        buf_ = block;
        capacity_ = static_cast<int32_t>(grown);
    }
    size_ = static_cast<int32_t>(need);
}

void hmb::append(const void* bytes, int32_t n) {
    if (n <= 0) return;
    reserve(n);
    std::memcpy(buf_ + pos_, bytes, static_cast<size_t>(n));
    pos_ += n;
}

void hmb::reset(int32_t n) {
    if (n < 0) hmb_alloc_error(n);
    if (n != 0) {
        auto* block = static_cast<uint8_t*>(reallocate(buf_, static_cast<size_t>(n)));
        if (!block) hmb_alloc_error(n);
        buf_ = block;
        capacity_ = n;
    }
    pos_ = 0;
    size_ = 0;
}

int hmb::write(FILE* stream, int32_t n) const {
    if (n == 0) n = size_;
    if (n < 0 || n > size_) return 1;
    if (n > 0) std::fwrite(buf_, static_cast<size_t>(n), 1, stream);
    return std::ferror(stream) != 0;
}

int hmb::read(FILE* stream, int32_t n) {
    if (n < 0 || pos_ < 0) return 1;
    const off_t here = ftello(stream);
    if (here < 0 || fseeko(stream, 0, SEEK_END) != 0) return 1;
    const off_t end = ftello(stream);
    if (end < 0 || fseeko(stream, here, SEEK_SET) != 0) return 1;
    const int64_t rest = end > here ? static_cast<int64_t>(end - here) : 0;
    const int64_t count = (n == 0 || n > rest) ? rest : n;
    if (count > 0) {
        reserve(count);
        // A short read is not reported; only the error indicator is.
        [[maybe_unused]] const size_t items = std::fread(buf_ + pos_, static_cast<size_t>(count), 1, stream);
        pos_ += static_cast<int32_t>(count);
    }
    return std::ferror(stream) != 0;
}
