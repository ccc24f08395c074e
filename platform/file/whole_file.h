// Reading a small file whole into memory, within a bound that no real file of
// its kind reaches, so that a huge file, an endless device or a named pipe
// named in its place is refused at once instead of filling memory or waiting
// for a writer.
//
// Only a regular file is read (a link is followed to one); the open never
// waits. Any thread; nothing is shared.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

enum class WholeFileStatus {
    read,         // the text holds the whole file
    missing,      // no file by that name (ENOENT)
    not_regular,  // a folder, a device, a pipe or a socket
    too_large,    // more bytes than the bound
    failed,       // the open or a read failed; the error says why
};

struct WholeFile {
    WholeFileStatus status = WholeFileStatus::failed;
    int error = 0;  // errno of an open or read that failed
    std::string text;
};

// The file at path, whole when it is a regular file of at most limit bytes
// (any bound up to UINT64_MAX). A file that grows while it is read is read
// no further than one byte past the bound.
WholeFile ReadWholeFile(const char* path, uint64_t limit);

// Every read of the file goes through this function (read(2)'s contract).
// Tests install one that makes the file grow while it is read; nullptr
// restores read(2).
using whole_file_read_function = ssize_t (*)(int fd, void* bytes, size_t count);
void SetWholeFileRead(whole_file_read_function function);
