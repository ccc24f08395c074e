/*
 * Streams a track's frames from the library's drive. ReadBlock fetches up to kBlockFrames frames
 * from next_ into the one buffer. Read copies bytes out of that buffer and fetches the next block
 * whenever readAt_ reaches endAt_. Seek points next_ at the frame that holds an offset.
 */
#include "audio/audio_stream_cda.h"

#include <algorithm>
#include <cstring>

#include "audio/cd_library.h"

namespace {

constexpr uint32_t kBlockFrames = 26;
constexpr int kTries = 3;

}  // namespace

// The length is capped before the addition, and the sum at UINT32_MAX, so the frame count times
// the frame size fits size_. readAt_ and endAt_ both start at 0, so the first Read fetches a
// block.
TAudioStreamCDA::TAudioStreamCDA(uint32_t start, uint32_t length)
    : start_(start),
      end_(static_cast<uint32_t>(
          std::min<uint64_t>(uint64_t{start} + std::min(length, UINT32_MAX / kCdFrameBytes), UINT32_MAX))),
      size_((end_ - start_) * kCdFrameBytes),
      buffer_(NewCdReadBuffer(kBlockFrames)),
      atEnd_(buffer_ == nullptr),
      next_(start) {}

bool TAudioStreamCDA::ReadBlock() {
    const uint32_t frames = std::min(end_ - next_, kBlockFrames);
    CdReadBuffer& b = *buffer_;
    for (int i = 0; i < kTries; ++i) {
        b.startAddress = next_;
        b.frameCount = frames;
        b.dataOffset = 0;
        b.bytesRead = 0;
        if (CdKitReadAudio(CdDriveHandle(), b) != 1) continue;
        const uint64_t bytes = uint64_t{b.frameCount} * kCdFrameBytes;
        // A reply with more frames than asked, or with bytes past the smaller of capacity and data
        // size, is retried; this keeps Read's copy inside the data.
        if (b.frameCount > frames || b.dataOffset < 0 ||
            uint64_t(b.dataOffset) + bytes > std::min<uint64_t>(b.capacity, b.data.size()))
            continue;
        if (b.frameCount == 0) return false;
        // The drive may return fewer frames than asked, and the next block starts after those it
        // gave.
        next_ += b.frameCount;
        readAt_ = static_cast<size_t>(b.dataOffset);
        endAt_ = readAt_ + static_cast<size_t>(bytes);
        return true;
    }
    return false;
}

bool TAudioStreamCDA::Seek(uint32_t offset) {
    if (!buffer_ || offset >= size_) {
        atEnd_ = true;
        return false;
    }
    next_ = start_ + offset / kCdFrameBytes;
    if (!ReadBlock()) {
        atEnd_ = true;
        return false;
    }
    // Offset 5000 lands in frame start_ + 2 and skips 296 of its 2352 bytes.
    readAt_ += offset % kCdFrameBytes;
    atEnd_ = false;
    return true;
}

uint32_t TAudioStreamCDA::Read(void* buffer, uint32_t count) {
    if (atEnd_) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t copied = 0;
    while (copied < count) {
        if (readAt_ == endAt_) {
            if (next_ >= end_ || !ReadBlock()) {
                atEnd_ = true;
                break;
            }
        }
        const auto n = static_cast<uint32_t>(std::min<size_t>(count - copied, endAt_ - readAt_));
        std::memcpy(out + copied, buffer_->data.data() + readAt_, n);
        readAt_ += n;
        copied += n;
    }
    return copied;
}
