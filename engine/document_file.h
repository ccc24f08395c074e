// File plumbing shared by the readers and writers of the program's formats.
//
// Readers return 0 (read), 1 (cannot open), 2 (wrong version) or 3 (damaged:
// a count, a step or a record that cannot be right, or a file shorter than
// its header promises). Writers return 0 only when every byte reached the
// file: close_written_file flushes, checks the stream and counts a failing
// close.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/hmb.h"

// Records and parameter blocks are stored exactly as held in memory.
static_assert(std::endian::native == std::endian::little, "the file formats are little-endian");

enum : int32_t {
    document_read = 0,
    document_cannot_open = 1,
    document_wrong_version = 2,
    document_damaged = 3,
};

struct file_closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
// Closes the file on every way out, unless released to close_written_file.
using unique_file = std::unique_ptr<std::FILE, file_closer>;

// Opens `name` for reading when it is a regular file; null otherwise. A
// folder, a device or a named pipe (whose open would wait for a writer)
// holds none of the program's files.
unique_file open_regular_file(const char* name);

// Opens the file `name` for reading and hands it to document.load(stream).
template <class Document>
int32_t load_document(Document& document, const char* name) {
    unique_file file(open_regular_file(name));
    if (!file) return document_cannot_open;
    return document.load(file.get());
}

// Bytes from the stream's current offset to its end, or -1 when that cannot
// be learned. The offset is left where it was.
int64_t bytes_left(std::FILE* stream);

// Reads exactly count bytes; false on a short read or an error.
bool read_exact(std::FILE* stream, void* bytes, size_t count);

// Reads a header of head_bytes whose four version bytes stand at version_at:
// document_wrong_version as soon as they differ, document_damaged when the
// header is cut short.
int32_t read_versioned_head(std::FILE* stream, uint8_t* head, size_t head_bytes, size_t version_at,
                            const char* version);

// A 32-bit field of a header or record, at any alignment.
inline void put_i32(uint8_t* at, int32_t value) { std::memcpy(at, &value, 4); }
inline int32_t get_i32(const uint8_t* at) {
    int32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

// Capacity in bytes of an array of n records, or the allocation error when it
// is negative or larger than a buffer can be.
int32_t record_array_bytes(int32_t n, int32_t record_bytes);

// A frame array sized for `n` records; with `fill`, frame i starts at
// i x step and lasts one step (the grid both documents are made on).
template <class Frame>
std::unique_ptr<hsmb<Frame>> make_frame_array(int32_t n, int32_t record_bytes, int32_t step, bool fill) {
    auto frames = std::make_unique<hsmb<Frame>>(record_array_bytes(n, record_bytes));
    if (fill) {
        Frame frame;
        for (int32_t i = 0; i < n; ++i) {
            frame.start = static_cast<int32_t>(int64_t{i} * step);
            frame.length = step;
            frames->append(frame);
        }
    }
    return frames;
}

// Flushes and closes a file that was written: 0 when every byte reached it,
// 1 otherwise (the file is closed either way).
int32_t close_written_file(unique_file file);
