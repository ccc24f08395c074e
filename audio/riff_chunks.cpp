/*
 * Walks the chunks of a RIFF file through an IFile. WalkRiff checks the 12-byte header, then reads
 * each 8-byte chunk header in turn, fills a RiffChunk, hands it to the visitor and moves on by the
 * stored size. Le32 decodes the little-endian size fields. IsPlausibleChunkId decides whether a
 * header after an odd-sized chunk is taken one byte later.
 */
#include "audio/riff_chunks.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t Le32(const unsigned char* p) {
    // Byte 0 is the least significant, so the bytes 0x24 0x00 0x00 0x00 give 36.
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

bool ReadAt(IFile& file, uint64_t offset, unsigned char* out, size_t count) {
    // Read is not tried when Seek fails, and a short read counts as failure.
    return file.Seek(offset) && file.Read(out, count) == count;
}

// Four printable ASCII characters, as every chunk id is.
bool IsPlausibleChunkId(const char id[4]) {
    return std::all_of(id, id + 4, [](char c) { return c >= 0x20 && c <= 0x7E; });
}

}  // namespace

bool WalkRiff(IFile& file, uint64_t fileSize, const char formType[4],
              const std::function<bool(const RiffChunk&)>& visit) {
    unsigned char head[12];
    if (!ReadAt(file, 0, head, sizeof head)) return false;
    const uint32_t riffSize = Le32(head + 4);
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, formType, 4) != 0 || riffSize < 4)
        return false;

    // For example, a RIFF size of 100 gives 108, but a 90-byte file clamps the walk to 90.
    const uint64_t end = std::min({uint64_t{riffSize} + 8, fileSize, kRiffWalkLimit});
    uint64_t offset = 12;
    bool oddBefore = false;
    while (offset < end) {
        unsigned char header[8];
        if (!ReadAt(file, offset, header, sizeof header)) break;
        // When the byte after the chunk is implausible as well, the header at the unpadded offset
        // is kept.
        if (oddBefore && !IsPlausibleChunkId(reinterpret_cast<const char*>(header))) {
            unsigned char padded[8];
            if (ReadAt(file, offset + 1, padded, sizeof padded) &&
                IsPlausibleChunkId(reinterpret_cast<const char*>(padded))) {
                std::memcpy(header, padded, sizeof header);
                ++offset;
            }
        }

        RiffChunk chunk;
        std::memcpy(chunk.id, header, 4);
        chunk.storedSize = Le32(header + 4);
        const uint64_t dataStart = offset + 8;
        const uint64_t dataEnd = dataStart + chunk.storedSize;
        // Example: with offset 100, storedSize 50 and end 120, dataStart is 108 and dataEnd is
        // 158, which is past 120, so size becomes 12 and the walk stops after this chunk.
        const bool last = dataEnd > end;
        // A header that straddles end gives dataOffset = end and size 0, so the subtraction cannot
        // wrap.
        chunk.dataOffset = static_cast<uint32_t>(std::min(dataStart, end));
        chunk.size = static_cast<uint32_t>(last ? end - chunk.dataOffset : chunk.storedSize);
        if (!visit(chunk) || last) break;
        offset = dataEnd;
        oddBefore = chunk.storedSize % 2 != 0;
    }
    // True once the header matched, even when a later chunk header could not be read.
    return true;
}
