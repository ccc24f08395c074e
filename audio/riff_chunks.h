// The chunk walk of a RIFF/WAVE file.
//
// The walk covers the file from offset 12 up to E, the smaller of the RIFF
// size + 8 and the file size (held to the 32-bit range, so that a larger
// file is clamped, never wrapped); all of it is computed in 64 bits. A chunk
// whose data would reach past E is cut to end there and is the last one.
// After an odd-sized chunk the next header is looked for right after the
// chunk's last byte; when no plausible chunk id stands there but one stands
// a byte further (the pad byte that most writers add), that one is taken.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/file/file.h"

struct RiffChunk {
    char id[4];
    uint32_t storedSize;  // as the chunk header says
    uint32_t dataOffset;  // file offset of the chunk's data
    uint32_t size;        // bytes of data inside the walk (storedSize unless cut)
};

// Offsets never pass this, so they fit the 32-bit fields of the WAV reader.
inline constexpr uint64_t kRiffWalkLimit = 0xFFFFFFFFu;

// Calls `visit` for every chunk in file order; `visit` may move the file
// position and returns false to stop the walk. Returns false, visiting
// nothing, when the file does not start with a RIFF header of the form type
// `formType` (12 bytes: "RIFF", a RIFF size of at least 4, the form type).
bool WalkRiff(IFile& file, uint64_t fileSize, const char formType[4],
              const std::function<bool(const RiffChunk&)>& visit);

// The walk of a WAV file (form type "WAVE").
inline bool WalkRiffWave(IFile& file, uint64_t fileSize, const std::function<bool(const RiffChunk&)>& visit) {
    return WalkRiff(file, fileSize, "WAVE", visit);
}
