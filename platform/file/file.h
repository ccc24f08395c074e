// Files as the audio classes use them: one open file with a current
// position, read or written in bytes, sizes and offsets in 64 bits.
//
// OpenFileForReading and CreateFileForWriting are the real backend (POSIX);
// MemoryFile (tests/support/doubles/memory_file.h) is the stand-in for
// tests. An IFile is used by one thread at a time; the object owns its file
// and closes it when it is destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class IFile {
public:
    virtual ~IFile() = default;
    // Current size in bytes.
    virtual uint64_t Size() = 0;
    // Moves the position to `offset` bytes from the start; false on failure.
    virtual bool Seek(uint64_t offset) = 0;
    // Reads up to `count` bytes at the position and advances it past them;
    // fewer only at the end of the file or on a failure.
    virtual size_t Read(void* buffer, size_t count) = 0;
    // Writes `count` bytes at the position and advances it; returns the
    // bytes written, fewer on a failure.
    virtual size_t Write(const void* data, size_t count) = 0;
};

// The descriptor of an existing regular file opened for reading, or -1. The
// open never waits: a named pipe is refused at once instead of holding the
// caller until a writer appears.
int OpenRegularFileDescriptor(const char* path);
// An existing regular file opened for reading; null when it cannot be opened.
std::unique_ptr<IFile> OpenFileForReading(const char* path);
// A file created anew for writing (an existing one is truncated); null when
// it cannot be created.
std::unique_ptr<IFile> CreateFileForWriting(const char* path);
