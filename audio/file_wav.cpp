#include "audio/file_wav.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "audio/audio_stream_acm.h"
#include "audio/audio_stream_pcm.h"
#include "audio/riff_chunks.h"

namespace {

// The largest "fmt " chunk that means anything: the 18 bytes of the format
// and at most 65535 extra bytes. Bytes beyond are never read.
constexpr uint32_t kLargestFormat = 18 + 65535;
constexpr uint32_t kSmallestFormat = 16;
// Room kept for the format, so the extra-size field always exists.
constexpr uint32_t kFormatCopy = 20;
// No recording is made at fewer samples per second; the note detector's
// own floor. Below it a header's rate is taken for what it is, a damaged
// or hostile one, which would convert a few bytes into hours of audio.
constexpr uint32_t kLowestRate = 2000;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint32_t Saturate32(uint64_t v) { return static_cast<uint32_t>(std::min<uint64_t>(v, UINT32_MAX)); }

uint16_t PcmBlockAlign(uint32_t channels, uint32_t bits) {
    const uint32_t align = channels * (bits == 8 ? 1u : 2u);
    return static_cast<uint16_t>(std::min<uint32_t>(align, UINT16_MAX));
}

}  // namespace

TFileWAV::TFileWAV(const char* path) : TFileWAV(OpenFileForReading(path)) {}

TFileWAV::TFileWAV(std::unique_ptr<IFile> file) : file_(std::move(file)) {
    if (!file_) return;
    try {
        ReadChunks();
    } catch (const std::bad_alloc&) {
        format_.clear();
        file_.reset();
    }
}

TFileWAV::~TFileWAV() = default;

uint16_t TFileWAV::FormatTag() const { return format_.empty() ? 0 : Le16(format_.data()); }

AcmWaveFormat TFileWAV::SourceFormat() const {
    AcmWaveFormat f;
    if (format_.empty()) return f;
    const uint8_t* p = format_.data();
    f.tag = Le16(p);
    f.channels = Le16(p + 2);
    f.rate = Le32(p + 4);
    f.averageBytes = Le32(p + 8);
    f.blockAlign = Le16(p + 12);
    f.bits = Le16(p + 14);
    // Only the extra bytes the chunk really holds.
    const size_t extra = formatSize_ > 18 ? std::min<size_t>(Le16(p + 16), formatSize_ - 18) : 0;
    f.extra.assign(p + 18, p + 18 + extra);
    return f;
}

void TFileWAV::ReadChunks() {
    const uint64_t size = file_->Size();
    fileSize_ = Saturate32(size);
    uint32_t factFrames = 0;
    bool sawData = false;
    WalkRiffWave(*file_, size, [&](const RiffChunk& chunk) {
        if (std::memcmp(chunk.id, "fmt ", 4) == 0) {
            if (chunk.size >= kSmallestFormat && file_->Seek(chunk.dataOffset)) KeepFormat(chunk.size);
        } else if (std::memcmp(chunk.id, "data", 4) == 0) {
            dataOffset_ = chunk.dataOffset;
            dataLength_ = chunk.size;
            sawData = true;
        } else if (std::memcmp(chunk.id, "fact", 4) == 0) {
            uint8_t count[4];
            factFrames = chunk.size >= 4 && file_->Seek(chunk.dataOffset) && file_->Read(count, 4) == 4
                             ? Le32(count)
                             : 0;
        }
        return true;
    });
    if (!sawData || !CheckFormat(factFrames)) {
        format_.clear();
        return;
    }
    const AcmWaveFormat f = SourceFormat();
    rate_ = f.rate;
    channels_ = f.channels;
    bits_ = f.bits;
    if (rate_ < kLowestRate) return;
    if (f.tag == kWaveFormatPcm) {
        undecodable_ = false;
        return;
    }
    ProbeConversion();
}

// Reads a "fmt " chunk of `size` bytes at the file position over a zeroed
// copy, which replaces the format kept so far; a short read drops the copy.
void TFileWAV::KeepFormat(uint32_t size) {
    const uint32_t stored = std::min(size, kLargestFormat);
    std::vector<uint8_t> copy(std::max(stored, kFormatCopy), 0);
    if (file_->Read(copy.data(), stored) != stored) return;
    format_ = std::move(copy);
    formatSize_ = stored;
}

bool TFileWAV::CheckFormat(uint32_t factFrames) {
    if (format_.empty()) return false;
    const AcmWaveFormat f = SourceFormat();
    if (f.tag == kWaveFormatPcm) {
        if (f.rate == 0 || f.channels == 0 || (f.bits != 8 && f.bits != 16)) return false;
        if (uint32_t{f.blockAlign} != uint32_t{f.channels} * (f.bits / 8u)) return false;
        if (uint64_t{f.blockAlign} * f.rate != f.averageBytes) return false;
        frames_ = dataLength_ / f.blockAlign;
        return true;
    }
    if (f.rate == 0 || f.channels == 0 || f.blockAlign == 0 || f.averageBytes == 0) return false;
    frames_ = factFrames ? factFrames : Saturate32(uint64_t{dataLength_} * f.rate / f.averageBytes);
    return true;
}

void TFileWAV::ProbeConversion() {
    const AcmWaveFormat source = SourceFormat();
    AcmWaveFormat pcm;
    pcm.tag = kWaveFormatPcm;
    pcm.rate = source.rate;
    if (AcmFormatSuggest(source, pcm, kAcmSuggestTag | kAcmSuggestRate) != kAcmOk) return;
    if (pcm.tag != kWaveFormatPcm || pcm.rate != source.rate) return;
    if (pcm.channels == 0 || (pcm.bits != 8 && pcm.bits != 16)) return;
    channels_ = pcm.channels;
    bits_ = pcm.bits;
    pcm.blockAlign = PcmBlockAlign(pcm.channels, pcm.bits);
    pcm.averageBytes = Saturate32(uint64_t{pcm.rate} * pcm.blockAlign);
    pcm.extra.clear();
    if (AcmStreamOpen(nullptr, source, pcm, kAcmOpenQuery | kAcmOpenNonRealtime) != kAcmOk) return;
    compressed_ = true;
    undecodable_ = false;
}

std::unique_ptr<IAudioStream> CreatePcmStream(TFileWAV& file) {
    if (!file.IsOpen() || file.IsInvalid() || file.IsUndecodable()) return nullptr;
    try {
        if (file.FormatTag() == kWaveFormatPcm)
            return std::make_unique<TAudioStreamPCM>(file.File(), file.DataLength(), file.DataOffset());
        auto stream = std::make_unique<TAudioStreamACM>(file.File(), file.SourceFormat(), file.DataLength(),
                                                        file.DataOffset(), file.Frames(), file.Rate(),
                                                        file.Channels(), file.Bits());
        if (stream->IsOpen()) return stream;
        if (!stream->OutOfMemory()) file.SetUndecodable();
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
