// Growable byte buffers and fixed-size record arrays on them.
//
// Every document of the engine keeps its data in an hmb: writers append at
// pos and advance it, readers set pos to a record and move forward, size counts
// the valid bytes (the highest position ever reached by a write since the last
// reset). A growth gives the needed size rounded up to 4096 bytes, and at
// least twice the capacity before when that much memory can be had; failing
// that, the needed size rounded up alone.
// Sizes are computed in 64 bits; a buffer never grows beyond INT32_MAX bytes.
// Not thread safe: one buffer belongs to one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

// Throws the text "Can't allocate %ld memory bytes." formatted with n. The
// text lives in a per-thread buffer, so it stays readable after the throw
// until this thread reports the next allocation failure.
[[noreturn]] void hmb_alloc_error(int64_t n);

// Every block of every hmb is allocated, grown and shrunk through this
// function (realloc's contract: null block allocates, null result fails and
// leaves the block as it was). Tests install a failing one to reach the
// allocation error; nullptr restores the standard realloc.
using hmb_realloc_function = void* (*)(void* block, size_t bytes);
void hmb_set_realloc(hmb_realloc_function function);

class hmb {
public:
    // capacity 0 gives no block; otherwise a block of exactly that many bytes.
    explicit hmb(int32_t capacity = 0);
    ~hmb();
    hmb(const hmb&) = delete;
    hmb& operator=(const hmb&) = delete;
    hmb(hmb&& other) noexcept;
    hmb& operator=(hmb&& other) noexcept;

    uint8_t* buf() { return buf_; }
    const uint8_t* buf() const { return buf_; }
    int32_t capacity() const { return capacity_; }
    int32_t size() const { return size_; }
    int32_t pos() const { return pos_; }
    void set_pos(int32_t pos) { pos_ = pos; }

    // Makes room for n bytes at pos without moving pos; size becomes
    // max(size, pos + n) once the room exists. A failed growth changes nothing
    // and throws the allocation text with pos + n rounded up to 4096 bytes.
    void reserve(int64_t n);
    // reserve(n), copy n bytes to buf + pos, pos += n.
    void append(const void* bytes, int32_t n);
    // pos = size = 0; n != 0 reallocates the block to exactly n bytes.
    void reset(int32_t n = 0);

    // Writes n bytes from the start of the block (0 = size bytes) as one item.
    // Returns nonzero when the stream's error indicator is set afterwards, or
    // when n lies outside 0..size (nothing is written then).
    int write(FILE* stream, int32_t n = 0) const;
    // Reads n bytes at pos (0 = the rest of the file; any n is cut to that
    // rest) and adds n to pos even when fewer bytes arrived. Returns nonzero
    // when the stream's error indicator is set, when its length cannot be
    // learned, or when n is negative (nothing is read then).
    int read(FILE* stream, int32_t n = 0);

private:
    void release();

    uint8_t* buf_ = nullptr;  // owned; allocated through the realloc seam
    int32_t capacity_ = 0;
    int32_t pos_ = 0;
    int32_t size_ = 0;
};

// An array of fixed-size records of type T stored back to back in an hmb.
// Record i lies at buf() + i * sizeof(T).
template <class T>
class hsmb : public hmb {
    static_assert(std::is_trivially_copyable_v<T>, "records are copied as bytes");

public:
    explicit hsmb(int32_t capacity = 0) : hmb(capacity) {}

    // Number of whole records in use.
    int32_t count() const { return size() / static_cast<int32_t>(sizeof(T)); }
    // Record i, unchecked.
    T& operator[](int32_t i) { return reinterpret_cast<T*>(buf())[i]; }
    const T& operator[](int32_t i) const { return reinterpret_cast<const T*>(buf())[i]; }
    // Appends one record at pos by the growth rule.
    void append(const T& record) { hmb::append(&record, static_cast<int32_t>(sizeof(T))); }
};
