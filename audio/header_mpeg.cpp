#include "audio/header_mpeg.h"

#include <algorithm>
#include <cstring>

#include "platform/mpeg/mpeg_frame_decoder.h"
#include "platform/mpeg/mpeg_frame_info.h"

namespace {

// The header search reads through a cache so that bytes skipped one by one
// do not cost a file read each.
constexpr uint32_t kCacheBytes = 1u << 16;
// Decoded byte offsets must stay in 32 bits at 4 bytes a frame.
constexpr uint64_t kMostSamples = UINT32_MAX / 4;
constexpr uint32_t kWords = THeaderMPEG::kBodyBytes / 4 + 1;

// Bits of a header that every later header must share with the first one:
// sync, extension bit, version and sampling index.
constexpr uint32_t kPatternBits = 0xFFF80C00u;

uint32_t LayerOf(uint32_t h) { return (4 - ((h >> 17) & 3)) % 4; }
bool IsSingleChannel(uint32_t h) { return ((h >> 6) & 3) == 3; }
uint32_t BigEndian(const uint8_t b[4]) {
    return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
}

// Body bytes of a frame with this header, before the body is read (negative
// for the sizes that end a scan).
int64_t BodySize(uint32_t h) {
    const uint32_t version = (h >> 19) & 1;
    const uint32_t layer = LayerOf(h);
    const int64_t b = MpegBitRate(version, layer, (h >> 12) & 15);
    const int64_t f = MpegSamplingRate((h >> 20) & 1, version, (h >> 10) & 3);
    const int64_t padding = (h >> 9) & 1;
    if (f == 0 || layer == 0) return -4;
    if (layer == 1) return (12 * b / f + padding) * 4 - 4;
    int64_t slots = 144 * b / f;
    if (layer == 3 && version == 0) slots >>= 1;
    return slots + padding - 4;
}

}  // namespace

void MpegCrcAddBits(uint16_t& crc, uint32_t value, uint32_t n) {
    for (uint32_t i = n; i-- > 0;) {
        const bool dataBit = (value >> i) & 1;
        const bool outBit = crc & 0x8000;
        crc = static_cast<uint16_t>(crc << 1);
        if (outBit != dataBit) crc ^= 0x8005;
    }
}

THeaderMPEG::THeaderMPEG(std::unique_ptr<IFile> file, uint32_t start, uint32_t length)
    : file_(std::move(file)), cache_(kCacheBytes) {
    const uint64_t size = file_->Size();
    fileSize_ = static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX));
    windowStart_ = std::min(start, fileSize_);
    windowLength_ = fileSize_ - windowStart_;
    if (length != 0 && length < windowLength_) windowLength_ = length;
    BuildIndex();
}

bool THeaderMPEG::ReadBytesAt(uint32_t offset, uint8_t* out, uint32_t n) {
    if (uint64_t{offset} + n > windowLength_) return false;
    if (offset < cacheStart_ || uint64_t{offset} + n > uint64_t{cacheStart_} + cacheLength_) {
        cacheStart_ = offset;
        cacheLength_ = 0;
        const uint32_t want = std::min<uint32_t>(kCacheBytes, windowLength_ - offset);
        if (!file_->Seek(uint64_t{windowStart_} + offset)) return false;
        cacheLength_ = static_cast<uint32_t>(file_->Read(cache_.data(), want));
        if (cacheLength_ < n) return false;
    }
    std::memcpy(out, cache_.data() + (offset - cacheStart_), n);
    return true;
}

void THeaderMPEG::SkipId3v2Tag() {
    uint8_t tag[10];
    // Some writers put more than one tag in front of the audio.
    while (ReadBytesAt(position_, tag, 10) && std::memcmp(tag, "ID3", 3) == 0 && tag[3] != 0xFF &&
           tag[4] != 0xFF && (tag[6] | tag[7] | tag[8] | tag[9]) < 0x80) {
        uint64_t skip = 10 + (uint64_t{tag[6]} << 21 | uint64_t{tag[7]} << 14 | uint64_t{tag[8]} << 7 | tag[9]);
        if (tag[5] & 0x10) skip += 10;  // footer
        position_ = static_cast<uint32_t>(std::min<uint64_t>(position_ + skip, windowLength_));
    }
}

bool THeaderMPEG::MatchesPattern(uint32_t h) const {
    return (h & kPatternBits) == pattern_ && IsSingleChannel(h) == singleChannel_ && LayerOf(h) != 0;
}

bool THeaderMPEG::IsFirstHeader(const uint8_t bytes[4]) {
    if (bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) return false;
    const uint32_t h = BigEndian(bytes);
    const uint32_t bitrateIndex = (h >> 12) & 15;
    if (LayerOf(h) == 0 || bitrateIndex == 0 || bitrateIndex == 15 || ((h >> 10) & 3) == 3) return false;
    const int64_t body = BodySize(h);
    if (body < 0 || body > kBodyBytes) return false;
    // The next frame's header must follow, unless the window ends with this frame.
    const uint64_t next = uint64_t{position_} + body;
    if (next > windowLength_) return false;
    if (next + 4 > windowLength_) return true;
    uint8_t following[4];
    if (!ReadBytesAt(static_cast<uint32_t>(next), following, 4)) return false;
    const uint32_t n = BigEndian(following);
    return (n & kPatternBits) == (h & kPatternBits) && IsSingleChannel(n) == IsSingleChannel(h) &&
           LayerOf(n) != 0;
}

bool THeaderMPEG::FindSync() {
    uint8_t bytes[4];
    while (uint64_t{position_} + 4 <= windowLength_) {
        if (!ReadBytesAt(position_, bytes, 4)) return false;
        position_ += 4;
        const bool found = patternSet_ ? MatchesPattern(BigEndian(bytes)) : IsFirstHeader(bytes);
        if (found) {
            header_ = BigEndian(bytes);
            ++frameNumber_;
            return true;
        }
        position_ -= 3;
    }
    return false;
}

bool THeaderMPEG::ReadHeader() {
    if (!FindSync()) return false;
    const uint32_t h = header_;
    mode_ = static_cast<uint8_t>((h >> 6) & 3);
    if (!patternSet_) {
        version_ = static_cast<uint8_t>((h >> 19) & 1);
        samplingIndex_ = static_cast<uint8_t>((h >> 10) & 3);
        extensionBit_ = (h >> 20) & 1;
        channels_ = mode_ == 3 ? 1 : 2;
        pattern_ = h & kPatternBits;
        singleChannel_ = mode_ == 3;
        patternSet_ = true;
    }
    layer_ = LayerOf(h);
    protection_ = (h >> 16) & 1;
    bitrateIndex_ = (h >> 12) & 15;
    padding_ = (h >> 9) & 1;
    modeExtension_ = (h >> 4) & 3;
    intensityBound_ = mode_ == 1 ? modeExtension_ * 4 + 4 : 0;
    flagBits_ = static_cast<uint8_t>((h >> 2) & 3);

    if (layer_ == 1) {
        subbandCount_ = 32;
    } else if (version_ == 0) {
        subbandCount_ = 30;
    } else {
        // The allocation table of Layer II by bit rate per channel; indices
        // below 4 wrap around and match none of the small values.
        const uint32_t p = mode_ == 3 ? bitrateIndex_ : (bitrateIndex_ == 4 ? 1 : bitrateIndex_ - 4);
        if (p == 1 || p == 2) subbandCount_ = samplingIndex_ == 2 ? 12 : 8;
        else if (samplingIndex_ == 1 || p == 3 || p == 4 || p == 5) subbandCount_ = 27;
        else subbandCount_ = 30;
    }
    intensityBound_ = std::min(intensityBound_, subbandCount_);

    CalcFrameSize();
    if (!ReadFrame()) return false;
    if (protection_ == 0) {
        storedCrc_ = static_cast<uint16_t>(GetBits(16));
        crc_ = 0xFFFF;
        MpegCrcAddBits(crc_, h & 0xFFFF, 16);
    }
    return true;
}

void THeaderMPEG::CalcFrameSize() {
    const int64_t b = MpegBitRate(version_, layer_, bitrateIndex_);
    const int64_t f = MpegSamplingRate(extensionBit_, version_, samplingIndex_);
    mainDataSize_ = 0;
    if (layer_ == 1) {
        frameSize_ = static_cast<int32_t>((12 * b / f + padding_) * 4 - 4);
        return;
    }
    int64_t slots = 144 * b / f;
    if (layer_ == 3 && version_ == 0) slots >>= 1;
    frameSize_ = static_cast<int32_t>(slots + padding_ - 4);
    if (layer_ == 3) {
        const int64_t side = version_ == 1 ? (mode_ == 3 ? 17 : 32) : (mode_ == 3 ? 9 : 17);
        mainDataSize_ = static_cast<int32_t>(slots + padding_ - side - (protection_ == 0 ? 2 : 0) - 4);
    }
}

bool THeaderMPEG::ReadFrame() {
    const uint32_t size = static_cast<uint32_t>(frameSize_);
    if (size > kBodyBytes || uint64_t{position_} + size > windowLength_) return false;
    uint8_t body[kBodyBytes + 4] = {};
    const bool whole = size == 0 || ReadBytesAt(position_, body, size);
    if (!whole) return false;
    position_ += size;
    // Each group of 4 body bytes becomes one big-endian word; the tail past
    // the body stays zero, so the bit reader runs into zeros, never into an
    // earlier frame.
    for (uint32_t w = 0; w + 1 < kWords; ++w) words_[w] = BigEndian(body + 4 * w);
    word_ = 0;
    bit_ = 0;
    return true;
}

uint32_t THeaderMPEG::GetBits(uint32_t n) {
    if (n == 0 || n > 32 || word_ >= kWords - 1) return 0;
    const uint64_t pair = uint64_t{words_[word_]} << 32 | words_[word_ + 1];
    const uint32_t value = static_cast<uint32_t>((pair >> (64 - bit_ - n)) & ((uint64_t{1} << n) - 1));
    bit_ += n;
    if (bit_ >= 32) {
        ++word_;
        bit_ -= 32;
    }
    return value;
}

uint32_t THeaderMPEG::GetSamplesPerFrame() const {
    if (layer_ == 1) return 384;
    if (layer_ == 2 || version_ == 1) return 1152;
    return 576;
}

const char* THeaderMPEG::GetVersionText() const { return version_ ? "MPEG-1" : "MPEG-2 LSF"; }

uint32_t THeaderMPEG::Rate() const { return MpegSamplingRate(extensionBit_, version_, samplingIndex_); }

uint32_t THeaderMPEG::CopyFrame(uint8_t* out) const {
    const uint32_t size = std::min<uint32_t>(static_cast<uint32_t>(std::max(frameSize_, 0)), kBodyBytes);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(header_ >> (24 - 8 * i));
    for (uint32_t i = 0; i < size; ++i) out[4 + i] = static_cast<uint8_t>(words_[i / 4] >> (24 - 8 * (i % 4)));
    return 4 + size;
}

bool THeaderMPEG::SeekFrame(uint32_t n) {
    if (n >= frameCount_) return false;
    position_ = offsets_[n];
    frameNumber_ = static_cast<int32_t>(n) - 1;
    return ReadHeader();
}

bool THeaderMPEG::IsHeaderFrame(TMpegInfoFrame& info) const {
    uint8_t frame[4 + kBodyBytes];
    const uint32_t bytes = CopyFrame(frame);
    return ReadMpegInfoFrame(frame, bytes, info);
}

void THeaderMPEG::KeepGap(const TMpegInfoFrame& info) {
    if (!info.gapKnown) return;
    TMpegEncoderGap gap{info.encoderDelay, 0};
    if (info.frameCountKnown && info.frameCount == frameCount_) gap.padding = info.encoderPadding;
    if (uint64_t{gap.delay} + gap.padding >= totalSamples_) return;
    gap_ = gap;
    // Where the decoder's delay outlasts the padding, the source's last
    // samples were never encoded: it ends with the frames.
    leadingSamples_ = std::min(gap.delay + kMpegLayer3DecoderDelay, totalSamples_);
    sourceSamples_ = std::min(totalSamples_ - gap.delay - gap.padding, totalSamples_ - leadingSamples_);
}

void THeaderMPEG::BuildIndex() {
    SkipId3v2Tag();
    offsets_.push_back(position_);
    uint64_t total = 0;
    TMpegInfoFrame info;
    bool headerFrame = false;
    while (ReadHeader()) {
        if (startSamples_.empty()) {
            // The encoder's header frame in first place holds no sound.
            if (frameNumber_ == 0 && IsHeaderFrame(info)) {
                headerFrame = true;
                continue;
            }
            // The search for frame 0 starts at its header: bytes before it may
            // match the pattern without having passed the first-header check.
            offsets_[0] = position_ - static_cast<uint32_t>(frameSize_) - 4;
        }
        const uint32_t samples = GetSamplesPerFrame();
        if (total + samples > kMostSamples) break;
        startSamples_.push_back(static_cast<uint32_t>(total));
        total += samples;
        offsets_.push_back(position_);
    }
    frameCount_ = static_cast<uint32_t>(startSamples_.size());
    totalSamples_ = static_cast<uint32_t>(total);
    offsets_.resize(frameCount_ + 1);
    sourceSamples_ = totalSamples_;
    if (headerFrame) KeepGap(info);
    if (frameCount_ > 0) SeekFrame(0);
}
