/*
 * Serves the data chunk's bytes from the borrowed file, seeking it to dataOffset_ + position_ and
 * tracking position_ so that reads never pass dataLength_.
 */
#include "audio/audio_stream_pcm.h"

#include <algorithm>

TAudioStreamPCM::TAudioStreamPCM(IFile& file, uint32_t dataLength, uint32_t dataOffset)
    : file_(file), dataLength_(dataLength), dataOffset_(dataOffset) {
    file_.Seek(dataOffset_);
}

bool TAudioStreamPCM::Seek(uint32_t offset) {
    const bool inside = offset <= dataLength_;
    position_ = inside ? offset : dataLength_;
    file_.Seek(uint64_t{dataOffset_} + position_);
    return inside;
}

uint32_t TAudioStreamPCM::Read(void* buffer, uint32_t count) {
    const uint32_t want = std::min(count, dataLength_ - position_);
    if (want == 0) return 0;
    // A short read advances position_ only by the bytes it got.
    const auto got = static_cast<uint32_t>(file_.Read(buffer, want));
    position_ += got;
    return got;
}
