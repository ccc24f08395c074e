/*
 * Decodes the frames the header walks through into samples_, one at a time, and serves their PCM
 * bytes. Read copies from samples_, and when a frame is drained it advances the header and decodes
 * the next one. bytesLeft_ stops Read at the trimmed length. Land positions the stream by
 * restarting the header and decoder some frames early. The constructor lands past the leading
 * samples, and Seek resets the decoder and lands at the offset plus them.
 */
#include "audio/audio_stream_mpeg.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "audio/mpeg_crc_check.h"

namespace {

constexpr uint32_t kSynthesisCycle = 16 * 32;

}  // namespace

// samples_ is copied byte for byte, which gives little-endian bytes only on such a host.
static_assert(std::endian::native == std::endian::little, "PCM bytes are delivered little-endian");

TAudioStreamMPEG::TAudioStreamMPEG(THeaderMPEG& header, std::unique_ptr<IMpegFrameDecoder> decoder)
    : header_(header),
      decoder_(std::move(decoder)),
      totalSamples_(header.SourceSamples()),
      skipSamples_(header.LeadingSamples()) {
    bytesLeft_ = GetSize();
    // A failed landing leaves atEnd_ true, so Read returns 0.
    atEnd_ = !Land(skipSamples_ * BytesPerFrame());
}

uint32_t TAudioStreamMPEG::GetSize() { return totalSamples_ * BytesPerFrame(); }

void TAudioStreamMPEG::DecodeFrame() {
    // The cap keeps n samples of up to two channels inside samples_; 1152 stereo samples give 2304
    // values, which is 4608 bytes.
    const uint32_t n = std::min<uint32_t>(header_.GetSamplesPerFrame(), 1152);
    const uint32_t values = n * decoder_->OutputChannels();
    readPosition_ = 0;
    endPosition_ = values * 2;
    const bool checked = header_.Layer() != 3 && header_.Protection() == 0;
    if (checked && !MpegProtectedBitsMatch(header_)) {
        std::fill(samples_, samples_ + values, int16_t{0});
        return;
    }
    const uint32_t bytes = header_.CopyFrame(frame_);
    decoder_->Decode(frame_, bytes, n, samples_);
}

uint32_t TAudioStreamMPEG::Read(void* buffer, uint32_t count) {
    if (atEnd_) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    // Bytes past the trimmed size are never delivered, so decoded samples beyond it stay out.
    count = std::min(count, bytesLeft_);
    uint32_t copied = 0;
    while (copied < count) {
        if (readPosition_ >= endPosition_) {
            if (!header_.ReadHeader()) {
                atEnd_ = true;
                break;
            }
            DecodeFrame();
        }
        const uint32_t n = std::min(count - copied, endPosition_ - readPosition_);
        std::memcpy(out + copied, reinterpret_cast<const uint8_t*>(samples_) + readPosition_, n);
        readPosition_ += n;
        copied += n;
    }
    bytesLeft_ -= copied;
    return copied;
}

bool TAudioStreamMPEG::Seek(uint32_t offset) {
    const uint32_t perFrame = BytesPerFrame();
    atEnd_ = true;
    // atEnd_ is set first, so every failed seek leaves the stream ended.
    if (offset / perFrame >= totalSamples_) return false;
    decoder_->Reset();
    if (!Land(offset + skipSamples_ * perFrame)) return false;
    bytesLeft_ = GetSize() - offset;
    atEnd_ = false;
    return true;
}

bool TAudioStreamMPEG::Land(uint32_t decoded) {
    const uint32_t perFrame = BytesPerFrame();
    const std::vector<uint32_t>& starts = header_.FrameStartSamples();
    if (starts.empty()) return false;
    const uint32_t sample = decoded / perFrame;
    const uint32_t k = static_cast<uint32_t>(std::upper_bound(starts.begin(), starts.end(), sample) - starts.begin()) - 1;
    // With 1152-sample frames starting at 1152·i, k = 41 gives s = 25. Its start, 28800, is no
    // multiple of 512, so s backs off to 24, whose start is 27648 = 54·512.
    uint32_t s = k > kSeekLeadFrames ? k - kSeekLeadFrames : 0;
    // The decoder's synthesis runs through a cycle of 16 blocks of 32
    // samples and rounds differently in each phase; a restart on a frame
    // that begins where the cycle begins meets frame k in the same phase as
    // a decode from the start does.
    while (s > 0 && starts[s] % kSynthesisCycle != 0) --s;
    if (!header_.SeekFrame(s)) return false;
    for (uint32_t f = s; f < k; ++f) {
        DecodeFrame();
        if (!header_.ReadHeader()) return false;
    }
    DecodeFrame();
    // DecodeFrame resets readPosition_ to 0, so this must follow it. Stereo byte 4·(47232+100), in
    // a frame starting at sample 47232, gives position 400.
    readPosition_ = decoded - starts[k] * perFrame;
    return true;
}

std::unique_ptr<IAudioStream> CreateMpegStream(TFileMPEG& file, uint8_t choice, float scale) {
    THeaderMPEG* header = file.Header();
    if (!header || file.IsEmpty() || choice > mcMix) return nullptr;
    try {
        std::unique_ptr<IMpegFrameDecoder> decoder =
            CreateMpegFrameDecoder(header->Channels(), static_cast<TMpegChannelChoice>(choice), scale);
        if (!decoder) return nullptr;
        return std::make_unique<TAudioStreamMPEG>(*header, std::move(decoder));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
