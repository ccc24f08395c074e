/*
 * Recognises an encoder's header frame by a tag at the offset its side information sets, and reads
 * from a Xing or Info tag the frame count and, when a LAME tag follows, the delay and padding.
 */
#include "audio/mpeg_info_frame.h"

#include <cstring>

namespace {

constexpr uint32_t kXingFrames = 1;
constexpr uint32_t kXingBytes = 2;
constexpr uint32_t kXingToc = 4;
constexpr uint32_t kXingQuality = 8;
// The VBRI tag stands after 32 bytes of side information whatever the mode.
constexpr uint32_t kVbriOffset = 4 + 32;
// In the LAME tag: the encoder's name, then the 3 bytes of delay and
// padding (12 bits each) 21 bytes in.
constexpr uint32_t kLameGapOffset = 21;

uint32_t BigEndian(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

bool Holds(const uint8_t* frame, uint32_t bytes, uint32_t offset, const char* text) {
    // The sum is 64-bit so an offset near the top of uint32_t cannot wrap past the bounds check.
    return uint64_t{offset} + 4 <= bytes && std::memcmp(frame + offset, text, 4) == 0;
}

// The names LAME and the encoders sharing its tag write first in it.
bool IsLameTag(const uint8_t* tag) {
    return std::memcmp(tag, "LAME", 4) == 0 || std::memcmp(tag, "Lavc", 4) == 0 || std::memcmp(tag, "Lavf", 4) == 0;
}

void ReadXing(const uint8_t* frame, uint32_t bytes, uint32_t offset, TMpegInfoFrame& info) {
    uint64_t at = uint64_t{offset} + 4;
    if (at + 4 > bytes) return;
    const uint32_t flags = BigEndian(frame + at);
    at += 4;
    // Optional fields follow the flags in this order, each present only with its bit; the LAME tag
    // begins after the last.
    if (flags & kXingFrames) {
        if (at + 4 > bytes) return;
        info.frameCount = BigEndian(frame + at);
        info.frameCountKnown = true;
        at += 4;
    }
    if (flags & kXingBytes) at += 4;
    if (flags & kXingToc) at += 100;
    if (flags & kXingQuality) at += 4;
    if (at + kLameGapOffset + 3 > bytes || !IsLameTag(frame + at)) return;
    const uint8_t* gap = frame + at + kLameGapOffset;
    // Two 12-bit values in 3 bytes: 0x24 0x00 0x5A give delay 576 and padding 90.
    info.encoderDelay = uint32_t{gap[0]} << 4 | gap[1] >> 4;
    info.encoderPadding = uint32_t{gap[1] & 0x0Fu} << 8 | gap[2];
    info.gapKnown = true;
}

}  // namespace

bool ReadMpegInfoFrame(const uint8_t* frame, uint32_t bytes, TMpegInfoFrame& info) {
    info = TMpegInfoFrame{};
    if (bytes < 4) return false;
    const uint32_t h = BigEndian(frame);
    const bool layer3 = ((h >> 17) & 3) == 1;
    if (!layer3) return false;
    const bool mpeg1 = (h >> 19) & 1;
    const bool mono = ((h >> 6) & 3) == 3;
    const bool protectedFrame = ((h >> 16) & 1) == 0;
    // For MPEG-1 stereo without CRC the tag sits at 4 + 32 = 36.
    const uint32_t side = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    const uint32_t xing = 4 + (protectedFrame ? 2 : 0) + side;
    if (Holds(frame, bytes, xing, "Xing") || Holds(frame, bytes, xing, "Info")) {
        ReadXing(frame, bytes, xing, info);
        return true;
    }
    // A VBRI frame counts as a header frame but leaves info at its defaults.
    return Holds(frame, bytes, kVbriOffset, "VBRI");
}
