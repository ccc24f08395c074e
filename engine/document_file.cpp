/*
 * Opens only regular files, measures and reads streams without moving the offset further than
 * asked, and closes written files with the result checked.
 */
#include "engine/document_file.h"

#include <unistd.h>

#include <cstring>

#include "engine/hmb.h"
#include "platform/file/file.h"

unique_file open_regular_file(const char* name) {
    const int fd = OpenRegularFileDescriptor(name);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    // fdopen failed, so the descriptor is closed here and the returned unique_file holds null.
    if (!file) ::close(fd);
    return unique_file(file);
}

int64_t bytes_left(std::FILE* stream) {
    const off_t here = ftello(stream);
    if (here < 0 || fseeko(stream, 0, SEEK_END) != 0) return -1;
    const off_t end = ftello(stream);
    if (fseeko(stream, here, SEEK_SET) != 0 || end < here) return -1;
    return static_cast<int64_t>(end - here);
}

bool read_exact(std::FILE* stream, void* bytes, size_t count) {
    return count == 0 || std::fread(bytes, 1, count, stream) == count;
}

int32_t read_versioned_head(std::FILE* stream, uint8_t* head, size_t head_bytes, size_t version_at,
                            const char* version) {
    // The version bytes are compared before the rest of the header is read, so a file of another
    // version reports the wrong version even when it is shorter than this header.
    const size_t through_version = version_at + 4;
    if (!read_exact(stream, head, through_version)) return document_damaged;
    if (std::memcmp(head + version_at, version, 4) != 0) return document_wrong_version;
    if (!read_exact(stream, head + through_version, head_bytes - through_version)) return document_damaged;
    return document_read;
}

int32_t close_written_file(unique_file file) {
    // Released so that the deleter does not close the stream a second time.
    std::FILE* stream = file.release();
    const bool flushed = std::fflush(stream) == 0 && !std::ferror(stream);
    const bool closed = std::fclose(stream) == 0;
    return flushed && closed ? 0 : 1;
}

int32_t record_array_bytes(int32_t n, int32_t record_bytes) {
    // Computed in 64 bits, so that 100000000 records of 64 bytes exceed INT32_MAX instead of
    // wrapping.
    const int64_t bytes = int64_t{n} * record_bytes;
    if (bytes < 0 || bytes > INT32_MAX) hmb_alloc_error(bytes);
    return static_cast<int32_t>(bytes);
}
