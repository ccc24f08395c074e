// Reading a small file whole into memory, within a bound that no real file of
// its kind reaches, so that a huge file, an endless device or a named pipe
// named in its place is refused at once instead of filling memory or waiting
// for a writer.
//
// Only a regular file is read (a link is followed to one); the open never
// waits. Any thread; nothing is shared.
#pragma once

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

// The file at path, whole when it is a regular file of at most limit bytes.
WholeFile ReadWholeFile(const char* path, uint64_t limit);
