#include "audio/file_cda.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "audio/audio_stream_cda.h"
#include "audio/cd_library.h"
#include "audio/riff_chunks.h"

namespace {

constexpr uint32_t kSmallestFormat = 24;
// The gap that precedes a data track written after a disc's audio tracks:
// 2 minutes 30 seconds at 75 frames a second.
constexpr uint32_t kDataTrackGap = 11250;
// The stream counts its bytes in 32 bits.
constexpr uint32_t kLongestTrack = UINT32_MAX / kCdFrameBytes;

uint32_t Le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

bool IsTrackFile(IFile& file) {
    uint8_t head[12];
    return file.Seek(0) && file.Read(head, sizeof head) == sizeof head && std::memcmp(head, "RIFF", 4) == 0 &&
           Le32(head + 4) >= 4 && std::memcmp(head + 8, "CDDA", 4) == 0;
}

const uint8_t* Descriptor(const CdToc& toc, size_t index) {
    return toc + kCdTocHeadBytes + index * kCdTocDescriptorBytes;
}

// Start and length of `track` from a table of contents. The track number
// comes from the file and the table from the drive: both descriptors read
// must lie inside the table, and the next start must not lie before this
// one, nor so far after it that the track's bytes overflow.
bool FindTrack(const CdToc& toc, uint16_t track, uint32_t& start, uint32_t& length) {
    const uint8_t first = toc[2];
    const uint8_t last = toc[3];
    if (track < first || track > last) return false;
    const size_t i = track - first;
    if (kCdTocHeadBytes + (i + 2) * kCdTocDescriptorBytes > kCdTocBytes) return false;
    const uint8_t* here = Descriptor(toc, i);
    const uint8_t* next = Descriptor(toc, i + 1);
    const uint32_t from = GetBigEndian32(here + 4);
    const uint32_t to = GetBigEndian32(next + 4);
    if (to < from) return false;
    uint32_t frames = to - from;
    if ((next[1] & kCdControlDataTrack) && frames > kDataTrackGap) frames -= kDataTrackGap;
    if (frames > kLongestTrack) return false;
    start = from;
    length = frames;
    return true;
}

}  // namespace

TFileCDA::TFileCDA(const char* path) : TFileCDA(OpenFileForReading(path)) {}

TFileCDA::TFileCDA(std::unique_ptr<IFile> file) : file_(std::move(file)) {
    if (!file_) return;
    try {
        ReadChunks();
    } catch (const std::bad_alloc&) {
        format_.clear();
        file_.reset();
        return;
    }
    if (IsInvalid()) return;
    CdTakeUse();
    holdsUse_ = true;
    Resolve();
}

TFileCDA::~TFileCDA() {
    if (holdsUse_) CdReleaseUse();
}

uint16_t TFileCDA::Track() const {
    return format_.empty() ? 0 : static_cast<uint16_t>(format_[2] | format_[3] << 8);
}

void TFileCDA::ReadChunks() {
    const uint64_t size = file_->Size();
    fileSize_ = static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX));
    if (!IsTrackFile(*file_)) return;
    WalkRiff(*file_, size, "CDDA", [&](const RiffChunk& chunk) {
        if (std::memcmp(chunk.id, "fmt ", 4) != 0) return true;
        format_.clear();
        if (chunk.size < kSmallestFormat) return true;
        format_.resize(chunk.size);
        if (!file_->Seek(chunk.dataOffset) || file_->Read(format_.data(), chunk.size) != chunk.size)
            format_.clear();
        return true;
    });
}

void TFileCDA::Resolve() {
    const CdHandle drive = CdDriveHandle();
    if (drive == 0) return;
    CdToc toc = {};
    CdKitSetParam(drive, kCdParamTocAddressing, 0);
    if (CdKitReadToc(drive, toc) != 1) return;
    if (!FindTrack(toc, Track(), start_, length_)) return;
    samples_ = length_ * kCdSamplesPerFrame;
    unresolved_ = false;
}

std::unique_ptr<IAudioStream> CreateCdaStream(const TFileCDA& file) {
    if (file.IsUnresolved()) return nullptr;
    try {
        return std::make_unique<TAudioStreamCDA>(file.Start(), file.Length());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
